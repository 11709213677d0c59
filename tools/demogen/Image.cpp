/*
 * Quantises float colours into RGB bytes and serialises the finished image as a 24-bit BMP held in
 * memory. Pixels go in through set; encodeBmp24 then writes a 54-byte header followed by the rows,
 * with the put helpers emitting each field low byte first.
 */
#include "Image.h"

namespace demogen {

static uint8_t toByte(float v) {
    // Written as a negated test so that NaN also lands on 0 instead of reaching the cast.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

void Image::set(int x, int y, float r, float g, float b) {
    // The index is unchecked: x must be in [0, width) and y in [0, height).
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    rgb[i] = toByte(r);
    rgb[i + 1] = toByte(g);
    rgb[i + 2] = toByte(b);
}

static void put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
static void put32(std::vector<uint8_t>& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

std::vector<uint8_t> encodeBmp24(const Image& img) {
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16.
    const uint32_t rowBytes = (uint32_t(img.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * uint32_t(img.height);
    std::vector<uint8_t> o;
    o.reserve(54 + dataBytes);
    o.push_back('B');
    o.push_back('M');
    put32(o, 54 + dataBytes);
    put32(o, 0);
    put32(o, 54);
    put32(o, 40);
    put32(o, uint32_t(img.width));
    put32(o, uint32_t(img.height));  // positive: bottom-up, the common form every loader reads
    put16(o, 1);
    put16(o, 24);
    put32(o, 0);  // BI_RGB
    put32(o, dataBytes);
    put32(o, 2835);  // 72 dpi
    put32(o, 2835);
    put32(o, 0);
    put32(o, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        const uint8_t* row = &img.rgb[size_t(y) * size_t(img.width) * 3];
        for (int x = 0; x < img.width; ++x) {
            // BMP stores each pixel as blue, green, red.
            o.push_back(row[x * 3 + 2]);
            o.push_back(row[x * 3 + 1]);
            o.push_back(row[x * 3 + 0]);
        }
        for (uint32_t p = uint32_t(img.width) * 3; p < rowBytes; ++p) o.push_back(0);
    }
    return o;
}

}  // namespace demogen
