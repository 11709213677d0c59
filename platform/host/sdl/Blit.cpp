#include "Blit.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "common/Workers.h"
#include "common/pixelformat.h"

namespace blit {
namespace {

// Beyond any display; a larger size is a caller's mistake and must not become a huge buffer.
constexpr int kMaxSide = 16384;

int BytesPerPixel(host::PixelFormat f) { return f == host::PixelFormat::R5G6B5 ? 2 : 4; }

bool Valid(const void* pixels, int width, int height, int pitch, int bytesPerPixel) {
  return pixels && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         pitch >= width * bytesPerPixel;
}

// One source row as the target stores it, all `count` pixels.
void ConvertRow(const uint8_t* src, host::PixelFormat format, uint8_t* dst, Target target, int count) {
  if (format == host::PixelFormat::R5G6B5) {
    if (target == Target::RGB565) {
      memcpy(dst, src, size_t(count) * 2);
    } else {
      // The source rows are only 2-byte aligned in theory; memcpy keeps it legal.
      std::vector<uint16_t> tmp;
      const uint16_t* s = reinterpret_cast<const uint16_t*>(src);
      if (reinterpret_cast<uintptr_t>(src) % 2) {
        tmp.resize(static_cast<size_t>(count));
        memcpy(tmp.data(), src, size_t(count) * 2);
        s = tmp.data();
      }
      Widen565Row(s, reinterpret_cast<uint32_t*>(dst), count);
    }
  } else if (target == Target::XRGB8888) {
    memcpy(dst, src, size_t(count) * 4);
  } else {
    for (int x = 0; x < count; ++x) {
      uint32_t c;
      memcpy(&c, src + 4 * x, 4);
      uint16_t v = pixel::ArgbTo565(c);
      memcpy(dst + 2 * x, &v, 2);
    }
  }
}

// A frame the window's size goes over the worker threads in bands of rows: on one thread a
// 1920x1080 frame takes close to two milliseconds.
constexpr int kBandRows = 16;

struct SameSizeJob {
  const host::Frame* frame;
  uint8_t* out;
  int dstPitch;
  Target target;
};

void ConvertBand(void* ctx, uint32_t band) {
  const SameSizeJob& j = *static_cast<SameSizeJob*>(ctx);
  const host::Frame& f = *j.frame;
  const uint8_t* src = static_cast<const uint8_t*>(f.pixels);
  const int end = std::min(f.height, int(band + 1) * kBandRows);
  for (int y = int(band) * kBandRows; y < end; ++y)
    ConvertRow(src + size_t(y) * size_t(f.pitch), f.format, j.out + size_t(y) * size_t(j.dstPitch),
               j.target, f.width);
}

}  // namespace

// Exact for every input: (v * 527 + 23) >> 6 == round(v * 255 / 31) for v in 0..31 and
// (v * 259 + 33) >> 6 == round(v * 255 / 63) for v in 0..63. Branch-free, so the compiler
// vectorises the loop; host_bench measures it a little ahead of a 64K-entry table (about 1.3 ms
// against 1.6 ms a 1280x1024 frame) without taking 256 KB of cache from the rasteriser.
void Widen565Row(const uint16_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t v = src[i];
    uint32_t r = ((v >> 11) * 527 + 23) >> 6;
    uint32_t g = (((v >> 5) & 63) * 259 + 33) >> 6;
    uint32_t b = ((v & 31) * 527 + 23) >> 6;
    dst[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

bool Blit(const host::Frame& frame, void* dst, int dstPitch, int dstWidth, int dstHeight, Target target) {
  const int srcBpp = BytesPerPixel(frame.format);
  const int dstBpp = target == Target::RGB565 ? 2 : 4;
  if (!Valid(frame.pixels, frame.width, frame.height, frame.pitch, srcBpp)) return false;
  if (!Valid(dst, dstWidth, dstHeight, dstPitch, dstBpp)) return false;
  const uint8_t* src = static_cast<const uint8_t*>(frame.pixels);
  uint8_t* out = static_cast<uint8_t*>(dst);

  if (frame.width == dstWidth && frame.height == dstHeight) {
    SameSizeJob job{&frame, out, dstPitch, target};
    workers::ParallelFor(uint32_t((dstHeight + kBandRows - 1) / kBandRows), workers::WorkerCount(),
                         ConvertBand, &job);
    return true;
  }

  // Scaled: each source row is converted once into `row`, then sampled at the pixel centres.
  std::vector<int> columns(static_cast<size_t>(dstWidth));
  for (int x = 0; x < dstWidth; ++x)
    columns[size_t(x)] = int((int64_t(2 * x + 1) * frame.width) / (2 * int64_t(dstWidth)));
  std::vector<uint8_t> row(static_cast<size_t>(frame.width) * static_cast<size_t>(dstBpp));
  int convertedRow = -1;
  const uint8_t* previous = nullptr;
  for (int y = 0; y < dstHeight; ++y) {
    int sy = int((int64_t(2 * y + 1) * frame.height) / (2 * int64_t(dstHeight)));
    uint8_t* d = out + size_t(y) * size_t(dstPitch);
    if (sy == convertedRow && previous) {
      memcpy(d, previous, size_t(dstWidth) * size_t(dstBpp));
      continue;
    }
    ConvertRow(src + size_t(sy) * size_t(frame.pitch), frame.format, row.data(), target, frame.width);
    convertedRow = sy;
    if (dstBpp == 4) {
      const uint32_t* r = reinterpret_cast<const uint32_t*>(row.data());
      for (int x = 0; x < dstWidth; ++x) memcpy(d + 4 * x, &r[columns[size_t(x)]], 4);
    } else {
      for (int x = 0; x < dstWidth; ++x) memcpy(d + 2 * x, row.data() + 2 * columns[size_t(x)], 2);
    }
    previous = d;
  }
  return true;
}

}  // namespace blit
