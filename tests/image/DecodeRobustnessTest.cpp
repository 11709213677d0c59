// Damaged files: every mutation of a few small valid files either decodes to a well-formed
// chain or is refused; none may crash, hang or read outside the bytes (run under the
// sanitizer build to see the last).
#include <gtest/gtest.h>

#include <vector>

#include "ImageFixtures.h"
#include "common/pixelformat.h"
#include "d3dx9/image/ImageDecode.h"

namespace {

std::vector<std::vector<uint8_t>> Seeds() {
  using namespace fixtures;
  std::vector<uint32_t> px(15);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0x80102030u * uint32_t(i + 1);
  DdsFields dxt;
  dxt.width = dxt.height = 8;
  dxt.mipCount = 4;
  dxt.fourCC = FourCC("DXT5");
  DdsFields rgb;
  rgb.pfFlags = 0x41;
  rgb.bitCount = 16;
  rgb.masks[0] = 0xF00;
  rgb.masks[1] = 0xF0;
  rgb.masks[2] = 0xF;
  rgb.masks[3] = 0xF000;
  return {
      MakeBmp(5, 3, px, BmpKind::kRgb24),
      MakeBmp(3, 5, px, BmpKind::kBitfieldsAlpha32),
      MakePng(3, 5, 6, std::vector<uint8_t>(60, 0x55)),
      MakePng(5, 3, 3, std::vector<uint8_t>(15, 1), {1, 2, 3, 4, 5, 6}, {9}),
      MakeTga(5, 3, 32, px),
      MakeDds(dxt, std::vector<uint8_t>(4 * 16 + 3 * 16, 0x5A)),
      MakeDds(rgb, std::vector<uint8_t>(32 + 8 + 2, 0xA5)),
  };
}

void ExpectWellFormed(const image::Texture& tex) {
  ASSERT_FALSE(tex.levels.empty());
  int w = tex.levels[0].width, h = tex.levels[0].height;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(w & (w - 1), 0);
  EXPECT_EQ(h & (h - 1), 0);
  for (const image::Level& l : tex.levels) {
    EXPECT_EQ(l.width, w);
    EXPECT_EQ(l.height, h);
    uint64_t bytes = 0;
    ASSERT_TRUE(pixel::SurfaceSize(tex.format, uint32_t(w), uint32_t(h), &bytes));
    EXPECT_EQ(l.bytes.size(), bytes);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  EXPECT_EQ(tex.levels.back().width, 1);
  EXPECT_EQ(tex.levels.back().height, 1);
}

TEST(DecodeRobustness, MutatedFilesDecodeCleanlyOrAreRefused) {
  uint32_t state = 0x1234567u;
  auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
  image::Limits limits;
  limits.maxBytes = 16u << 20;  // damaged sizes must not turn into big allocations
  for (const std::vector<uint8_t>& seed : Seeds()) {
    image::Texture tex;
    ASSERT_TRUE(image::DecodeTexture(seed.data(), seed.size(), &tex)) << "seed " << seed.size();
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> file = seed;
      const uint32_t edits = 1 + next() % 4;
      for (uint32_t e = 0; e < edits; ++e) {
        // Mostly the header, where sizes and formats live.
        const size_t at = (next() % 2) ? next() % (file.size() < 160 ? file.size() : 160) : next() % file.size();
        file[at] = uint8_t(next());
      }
      if (next() % 4 == 0) file.resize(next() % file.size());
      image::Info info;
      image::GetImageInfo(file.data(), file.size(), &info);
      if (image::DecodeTexture(file.data(), file.size(), &tex, limits)) {
        ExpectWellFormed(tex);
      } else {
        EXPECT_TRUE(tex.levels.empty());
      }
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
