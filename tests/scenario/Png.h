// Reads a captured frame back for pixel checks.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
  uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

bool ReadPng(const std::string& path, Picture* picture);
