// Frames as the headless host keeps them: copied out of the device's buffer at Present, widened
// to 0xAARRGGBB so tests compare colours whatever the back buffer format, and written as PNG.
#include "Capture.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "common/Workers.h"
#include "common/pixelformat.h"

// Static, so no other user of stb_image_write in the same program can clash with ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace headless {
namespace {

// Frames are widened in bands of rows over the worker threads: on one thread a 1920x1080 frame
// takes a millisecond and a half, a third of a small scene's whole frame.
constexpr int kBandRows = 16;

struct CopyJob {
  const host::Frame* frame;
  uint32_t* argb;
};

void CopyBand(void* ctx, uint32_t band) {
  const CopyJob& j = *static_cast<CopyJob*>(ctx);
  const host::Frame& f = *j.frame;
  const int end = std::min(f.height, int(band + 1) * kBandRows);
  for (int y = int(band) * kBandRows; y < end; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch);
    uint32_t* dst = j.argb + size_t(y) * size_t(f.width);
    if (f.format == host::PixelFormat::R5G6B5) {
      pixel::DecodeRow(pixel::kFmtR5G6B5, row, dst, uint32_t(f.width));
    } else {
      memcpy(dst, row, size_t(f.width) * 4);
      // The X byte of X8R8G8B8 carries nothing; what the screen shows is opaque.
      for (int x = 0; x < f.width; ++x) dst[x] |= 0xFF000000u;
    }
  }
}

}  // namespace

bool CopyFrame(const host::Frame& frame, CapturedFrame* out) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
  if (frame.width > kMaxFrameSide || frame.height > kMaxFrameSide) return false;
  const int bytesPerPixel = frame.format == host::PixelFormat::R5G6B5 ? 2 : 4;
  if (frame.pitch < frame.width * bytesPerPixel) return false;

  out->format = frame.format;
  out->width = frame.width;
  out->height = frame.height;
  out->argb.resize(size_t(frame.width) * size_t(frame.height));
  CopyJob job{&frame, out->argb.data()};
  workers::ParallelFor(uint32_t((frame.height + kBandRows - 1) / kBandRows), workers::WorkerCount(),
                       CopyBand, &job);
  return true;
}

bool WritePng(const std::string& path, const CapturedFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.argb.size() != size_t(frame.width) * size_t(frame.height)) {
    fprintf(stderr, "headless: no picture to write to %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> rgb(frame.argb.size() * 3);
  for (size_t i = 0; i < frame.argb.size(); ++i) {
    uint32_t c = frame.argb[i];
    rgb[3 * i + 0] = uint8_t(c >> 16);
    rgb[3 * i + 1] = uint8_t(c >> 8);
    rgb[3 * i + 2] = uint8_t(c);
  }
  if (!stbi_write_png(path.c_str(), frame.width, frame.height, 3, rgb.data(), frame.width * 3)) {
    fprintf(stderr, "headless: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace headless
