// The program's ANSI code page, Windows-1251 (Cyrillic), to UTF-8. Bytes below 0x80 are ASCII;
// the upper half comes from the table. 0x98 has no character in this code page; it passes
// through as U+0098, as the system's own conversion does.
#include <string>

#include "Win32Internal.h"
#include "WindowState.h"

namespace win32 {
namespace {

// 0x80..0xBF; the letters 0xC0..0xFF follow the alphabet and are computed.
const uint16_t kUpperHalf[64] = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// 0xC0..0xFF are U+0410..U+044F, in order.
uint16_t CodePoint(unsigned char c) {
  if (c < 0x80) return c;
  if (c >= 0xC0) return uint16_t(0x0410 + (c - 0xC0));
  return kUpperHalf[c - 0x80];
}

// One character's UTF-8 bytes into buf; returns the count (1..3: all of 1251 is in the BMP).
int Encode(uint16_t cp, char* buf) {
  if (cp < 0x80) {
    buf[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    buf[0] = char(0xC0 | (cp >> 6));
    buf[1] = char(0x80 | (cp & 0x3F));
    return 2;
  }
  buf[0] = char(0xE0 | (cp >> 12));
  buf[1] = char(0x80 | ((cp >> 6) & 0x3F));
  buf[2] = char(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace

std::string AnsiToUtf8(const char* ansi) {
  std::string out;
  if (!ansi) return out;
  char buf[3];
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ansi); *p; ++p)
    out.append(buf, size_t(Encode(CodePoint(*p), buf)));
  return out;
}

void AnsiToUtf8(const char* ansi, char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  size_t used = 0;
  char buf[3];
  if (ansi) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ansi); *p; ++p) {
      int n = Encode(CodePoint(*p), buf);
      // Only whole characters, and room for the terminator.
      if (used + size_t(n) + 1 > outSize) break;
      for (int i = 0; i < n; ++i) out[used++] = buf[i];
    }
  }
  out[used] = '\0';
}

}  // namespace win32
