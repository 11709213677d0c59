// An RGB image, rows top to bottom (row 0 is texture coordinate v = 0), and its BMP writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demogen {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3, row 0 first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
    void set(int x, int y, float r, float g, float b);
};

// 24-bit uncompressed BMP (BITMAPINFOHEADER, bottom-up rows padded to 4 bytes).
std::vector<uint8_t> encodeBmp24(const Image& img);

}  // namespace demogen
