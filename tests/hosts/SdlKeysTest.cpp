// The key table of the SDL host. SDL scancodes are the USB HID usage numbers, written out here
// so the test needs no SDL header.
#include <gtest/gtest.h>

#include <set>

#include "host/sdl/SdlKeys.h"

namespace {

TEST(SdlKeys, CommonKeys) {
  const struct {
    int scancode;
    uint32_t vk, dik;
  } cases[] = {
      {41, 0x1B, 0x01},   // Escape
      {4, 'A', 0x1E},     // A
      {26, 'W', 0x11},    // W
      {30, '1', 0x02},    // 1
      {39, '0', 0x0B},    // 0
      {40, 0x0D, 0x1C},   // Return
      {44, 0x20, 0x39},   // Space
      {58, 0x70, 0x3B},   // F1
      {61, 0x73, 0x3E},   // F4
      {69, 0x7B, 0x58},   // F12
      {82, 0x26, 0xC8},   // Up: extended
      {80, 0x25, 0xCB},   // Left
      {75, 0x21, 0xC9},   // Page Up
      {78, 0x22, 0xD1},   // Page Down
      {87, 0x6B, 0x4E},   // keypad +
      {86, 0x6D, 0x4A},   // keypad -
      {88, 0x0D, 0x9C},   // keypad Enter: extended Return
      {224, 0x11, 0x1D},  // left Ctrl
      {228, 0x11, 0x9D},  // right Ctrl: same VK, extended scan code
      {225, 0x10, 0x2A},  // left Shift
      {229, 0x10, 0x36},  // right Shift is not extended
      {226, 0x12, 0x38},  // left Alt
      {230, 0x12, 0xB8},  // right Alt
  };
  for (const auto& c : cases) {
    sdlkeys::KeyCodes codes{};
    ASSERT_TRUE(sdlkeys::FromScancode(c.scancode, &codes)) << c.scancode;
    EXPECT_EQ(c.vk, codes.virtualKey) << c.scancode;
    EXPECT_EQ(c.dik, codes.scanCode) << c.scancode;
  }
}

TEST(SdlKeys, EveryKeyHasItsOwnScanCode) {
  std::set<uint32_t> seen;
  for (int sc = 0; sc < 512; ++sc) {
    sdlkeys::KeyCodes codes{};
    if (!sdlkeys::FromScancode(sc, &codes)) continue;
    EXPECT_TRUE(seen.insert(codes.scanCode).second) << "scan code 0x" << std::hex << codes.scanCode;
    EXPECT_NE(0u, codes.virtualKey) << sc;
  }
  EXPECT_GE(seen.size(), 100u);  // the full keyboard, not a handful
}

TEST(SdlKeys, UnknownKeysAreNotReported) {
  sdlkeys::KeyCodes codes{};
  EXPECT_FALSE(sdlkeys::FromScancode(0, &codes));    // SDL_SCANCODE_UNKNOWN
  EXPECT_FALSE(sdlkeys::FromScancode(-1, &codes));
  EXPECT_FALSE(sdlkeys::FromScancode(9999, &codes));
}

}  // namespace
