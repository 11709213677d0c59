/*
 * Compresses ARGB pictures into DXT blocks, one 4x4 tile at a time. EncodeDxt gathers the tile,
 * then writes an 8-byte colour half, preceded for DXT3 and DXT5 by an 8-byte alpha half. The
 * colour half fits two endpoints, orders them to select the block mode, and has the shared decoder
 * expand them, so texels are matched against the palette a reader will get. Nothing is carried
 * from one block to the next.
 */
#include "DxtEncode.h"

#include <string.h>

#include "common/pixelformat.h"

namespace image {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb ToRgb(uint32_t c) { return {float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)}; }

float Distance2(const Rgb& a, const Rgb& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// DXT stores its endpoints low byte first; writing bytes keeps that independent of the host.
void Store16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Endpoints for the texels flagged in `use` (all when null): the extremes along the principal
// axis of their colours, found by a few power iterations on the covariance.
void FitEndpoints(const uint32_t texels[16], const bool use[16], uint16_t* e0, uint16_t* e1) {
  Rgb px[16];
  int n = 0;
  for (int i = 0; i < 16; ++i) {
    if (!use || use[i]) px[n++] = ToRgb(texels[i]);
  }
  // Happens when every texel of a DXT1 block is transparent. Equal endpoints satisfy 3-colour
  // mode, and all indices become 3.
  if (n == 0) {
    *e0 = *e1 = 0;
    return;
  }
  Rgb mean = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    mean.r += px[i].r;
    mean.g += px[i].g;
    mean.b += px[i].b;
  }
  mean.r /= n;
  mean.g /= n;
  mean.b /= n;
  // The matrix is symmetric, so six sums suffice. They are not divided by n, as only the direction
  // of the axis matters.
  float c[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
  for (int i = 0; i < n; ++i) {
    const float r = px[i].r - mean.r, g = px[i].g - mean.g, b = px[i].b - mean.b;
    c[0] += r * r;
    c[1] += r * g;
    c[2] += r * b;
    c[3] += g * g;
    c[4] += g * b;
    c[5] += b * b;
  }
  Rgb axis = {1, 1, 1};
  for (int it = 0; it < 8; ++it) {
    const Rgb next = {c[0] * axis.r + c[1] * axis.g + c[2] * axis.b,
                      c[1] * axis.r + c[3] * axis.g + c[4] * axis.b,
                      c[2] * axis.r + c[4] * axis.g + c[5] * axis.b};
    // m becomes the largest absolute component, and dividing by it keeps the axis within -1..1.
    // Without that, a half black, half white block would grow the axis 780300-fold per step and
    // overflow float within the eight steps.
    float m = next.r > next.g ? next.r : next.g;
    if (-next.r > m) m = -next.r;
    if (-next.g > m) m = -next.g;
    if (next.b > m) m = next.b;
    if (-next.b > m) m = -next.b;
    if (m <= 0.0f) break;  // all texels equal: any axis will do
    axis = {next.r / m, next.g / m, next.b / m};
  }
  int lo = 0, hi = 0;
  float dlo = 0, dhi = 0;
  for (int i = 0; i < n; ++i) {
    // Signed position along the axis, measured from the mean. The smallest and largest pick actual
    // texels, so the endpoints are colours of the block before 565 rounding.
    const float d = (px[i].r - mean.r) * axis.r + (px[i].g - mean.g) * axis.g + (px[i].b - mean.b) * axis.b;
    if (i == 0 || d < dlo) {
      dlo = d;
      lo = i;
    }
    if (i == 0 || d > dhi) {
      dhi = d;
      hi = i;
    }
  }
  auto to565 = [](const Rgb& p) {
    return pixel::ArgbTo565(0xFF000000u | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b));
  };
  *e0 = to565(px[hi]);
  *e1 = to565(px[lo]);
}

// Colour half of a block. `threeColour` asks for DXT1's mode with transparent index 3, used for
// the texels not flagged in `opaque`.
void EncodeColour(const uint32_t texels[16], bool threeColour, const bool opaque[16], uint8_t* out) {
  uint16_t e0, e1;
  FitEndpoints(texels, threeColour ? opaque : nullptr, &e0, &e1);
  // 4-colour mode needs e0 > e1, 3-colour mode e0 <= e1.
  if (threeColour ? (e0 > e1) : (e0 < e1)) {
    // The order of the endpoints is the only mode switch in the format. Swapping them is harmless
    // because the indices are chosen afterwards.
    const uint16_t t = e0;
    e0 = e1;
    e1 = t;
  }
  uint8_t block[8];
  Store16(block, e0);
  Store16(block + 2, e1);
  // Indices 0, 1, 2, 3 on the first four texels: decoding that gives the palette exactly as a
  // reader will see it.
  block[4] = 0xE4;
  // Only the first four decoded texels are used, so the other rows can hold any index.
  block[5] = block[6] = block[7] = 0;
  uint32_t decoded[16], pal[4];
  pixel::DecodeBlock(pixel::kFmtDxt1, block, decoded);
  memcpy(pal, decoded, sizeof(pal));
  uint32_t bits = 0;
  // In 3-colour mode entry 3 is transparent black; letting an opaque dark texel match it would
  // punch a hole.
  const int entries = threeColour ? 3 : 4;
  for (int i = 0; i < 16; ++i) {
    uint32_t best = 0;
    if (threeColour && !opaque[i]) {
      // With equal endpoints the index stays 0, which gives the endpoint in either mode. Index 3
      // would decode as transparent in DXT1.
      best = 3;
    } else if (e0 != e1) {
      const Rgb p = ToRgb(texels[i]);
      float bestD = Distance2(p, ToRgb(pal[0]));
      for (int k = 1; k < entries; ++k) {
        const float d = Distance2(p, ToRgb(pal[k]));
        if (d < bestD) {
          bestD = d;
          best = uint32_t(k);
        }
      }
    }
    bits |= best << (2 * i);
  }
  memcpy(out, block, 4);
  out[4] = uint8_t(bits);
  out[5] = uint8_t(bits >> 8);
  out[6] = uint8_t(bits >> 16);
  out[7] = uint8_t(bits >> 24);
}

void EncodeAlphaDxt3(const uint32_t texels[16], uint8_t* out) {
  memset(out, 0, 8);
  for (int i = 0; i < 16; ++i) {
    // Rounds to the nearest of 16 steps: 8 gives 0, 9 gives 1, 128 gives 8.
    const uint32_t a4 = ((texels[i] >> 24) * 15 + 127) / 255;
    // Even texels take the low nibble and odd ones the high nibble, ORed together, hence the
    // clearing above.
    out[i / 2] |= uint8_t(a4 << ((i & 1) * 4));
  }
}

void EncodeAlphaDxt5(const uint32_t texels[16], uint8_t* out) {
  uint32_t amin = 255, amax = 0;
  for (int i = 0; i < 16; ++i) {
    const uint32_t a = texels[i] >> 24;
    if (a < amin) amin = a;
    if (a > amax) amax = a;
  }
  out[0] = uint8_t(amax);
  out[1] = uint8_t(amin);
  uint32_t pal[8] = {amax, amin, 0, 0, 0, 0, 0, 0};
  // Six steps between the ends, rounded: for 255 and 0 the first is (6 * 255 + 3) / 7 = 219.
  for (uint32_t i = 1; i < 7; ++i) pal[i + 1] = ((7 - i) * amax + i * amin + 3) / 7;
  uint64_t bits = 0;
  // A first endpoint above the second selects the 8-value palette. When they are equal, index 0
  // still means amax, so zero bits are right.
  if (amax > amin) {
    for (int i = 0; i < 16; ++i) {
      const uint32_t a = texels[i] >> 24;
      uint32_t best = 0, bestD = 256;
      for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t d = a > pal[k] ? a - pal[k] : pal[k] - a;
        if (d < bestD) {
          bestD = d;
          best = k;
        }
      }
      bits |= uint64_t(best) << (3 * i);
    }
  }
  // Sixteen 3-bit indices make 48 bits, stored lowest byte first.
  for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(bits >> (8 * i));
}

}  // namespace

bool EncodeDxt(uint32_t format, const ArgbImage& src, uint8_t* dst) {
  const uint32_t bpb = pixel::BytesPerBlock(format);
  if (bpb == 0 || src.width == 0 || src.height == 0) return false;
  const uint32_t bw = (src.width + 3) / 4, bh = (src.height + 3) / 4;
  uint32_t texels[16];
  bool opaque[16];
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      bool anyTransparent = false;
      for (uint32_t y = 0; y < 4; ++y) {
        uint32_t sy = by * 4 + y;
        // In a 6-texel-wide picture the second block asks for columns 4 to 7, and 6 and 7 read
        // column 5.
        if (sy >= src.height) sy = src.height - 1;
        for (uint32_t x = 0; x < 4; ++x) {
          uint32_t sx = bx * 4 + x;
          if (sx >= src.width) sx = src.width - 1;
          const uint32_t c = src.texels[size_t(sy) * src.width + sx];
          texels[y * 4 + x] = c;
          opaque[y * 4 + x] = (c >> 24) >= 128;
          anyTransparent |= !opaque[y * 4 + x];
        }
      }
      uint8_t* out = dst + (size_t(by) * bw + bx) * bpb;
      if (format == pixel::kFmtDxt1) {
        EncodeColour(texels, anyTransparent, opaque, out);
      } else {
        if (format == pixel::kFmtDxt3) EncodeAlphaDxt3(texels, out);
        else EncodeAlphaDxt5(texels, out);
        // DXT3 and DXT5 carry alpha separately, so their colour half uses four colours and ignores
        // the opaque flags.
        EncodeColour(texels, false, opaque, out + 8);
      }
    }
  }
  return true;
}

}  // namespace image
