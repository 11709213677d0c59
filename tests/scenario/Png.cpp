/*
 * Decodes a PNG file into packed 0x00RRGGBB pixels; when decoding fails, the caller's picture
 * stays as it was.
 */
#include "Png.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

bool ReadPng(const std::string& path, Picture* picture) {
  int w = 0, h = 0, n = 0;
  // Asking for three channels fixes the stride at 3 bytes, whatever the file holds.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!data) return false;
  picture->width = w;
  picture->height = h;
  picture->pixels.resize((size_t)w * h);
  for (size_t i = 0; i < picture->pixels.size(); i++)
    picture->pixels[i] = (uint32_t)data[3 * i] << 16 | (uint32_t)data[3 * i + 1] << 8 | data[3 * i + 2];
  stbi_image_free(data);
  return true;
}
