// The hosts' key table, by USB HID usage (SDL's scancodes, written out here so the test needs no
// SDL header) and by the browser's KeyboardEvent.code.
#include <gtest/gtest.h>

#include <set>

#include "host/Keys.h"

namespace {

TEST(Keys, CommonKeys) {
  const struct {
    int scancode;
    const char* domCode;
    uint32_t vk, dik;
  } cases[] = {
      {41, "Escape", 0x1B, 0x01},   // Escape
      {4, "KeyA", 'A', 0x1E},     // A
      {26, "KeyW", 'W', 0x11},    // W
      {30, "Digit1", '1', 0x02},    // 1
      {39, "Digit0", '0', 0x0B},    // 0
      {40, "Enter", 0x0D, 0x1C},   // Return
      {44, "Space", 0x20, 0x39},   // Space
      {58, "F1", 0x70, 0x3B},   // F1
      {61, "F4", 0x73, 0x3E},   // F4
      {69, "F12", 0x7B, 0x58},   // F12
      {82, "ArrowUp", 0x26, 0xC8},   // Up: extended
      {80, "ArrowLeft", 0x25, 0xCB},   // Left
      {75, "PageUp", 0x21, 0xC9},   // Page Up
      {78, "PageDown", 0x22, 0xD1},   // Page Down
      {87, "NumpadAdd", 0x6B, 0x4E},   // keypad +
      {86, "NumpadSubtract", 0x6D, 0x4A},   // keypad -
      {88, "NumpadEnter", 0x0D, 0x9C},   // keypad Enter: extended Return
      {224, "ControlLeft", 0x11, 0x1D},  // left Ctrl
      {228, "ControlRight", 0x11, 0x9D},  // right Ctrl: same VK, extended scan code
      {225, "ShiftLeft", 0x10, 0x2A},  // left Shift
      {229, "ShiftRight", 0x10, 0x36},  // right Shift is not extended
      {226, "AltLeft", 0x12, 0x38},  // left Alt
      {230, "AltRight", 0x12, 0xB8},  // right Alt
  };
  for (const auto& c : cases) {
    keys::KeyCodes codes{};
    ASSERT_TRUE(keys::FromUsbUsage(c.scancode, &codes)) << c.scancode;
    EXPECT_EQ(c.vk, codes.virtualKey) << c.scancode;
    EXPECT_EQ(c.dik, codes.scanCode) << c.scancode;
    keys::KeyCodes byName{};
    ASSERT_TRUE(keys::FromDomCode(c.domCode, &byName)) << c.domCode;
    EXPECT_EQ(codes.virtualKey, byName.virtualKey) << c.domCode;
    EXPECT_EQ(codes.scanCode, byName.scanCode) << c.domCode;
  }
}

TEST(Keys, EveryKeyHasItsOwnScanCode) {
  std::set<uint32_t> seen;
  for (int sc = 0; sc < 512; ++sc) {
    keys::KeyCodes codes{};
    if (!keys::FromUsbUsage(sc, &codes)) continue;
    EXPECT_TRUE(seen.insert(codes.scanCode).second) << "scan code 0x" << std::hex << codes.scanCode;
    EXPECT_NE(0u, codes.virtualKey) << sc;
  }
  EXPECT_GE(seen.size(), 100u);  // the full keyboard, not a handful
}

TEST(Keys, UnknownKeysAreNotReported) {
  keys::KeyCodes codes{};
  EXPECT_FALSE(keys::FromUsbUsage(0, &codes));    // SDL_SCANCODE_UNKNOWN
  EXPECT_FALSE(keys::FromUsbUsage(-1, &codes));
  EXPECT_FALSE(keys::FromUsbUsage(9999, &codes));
  EXPECT_FALSE(keys::FromDomCode("", &codes));
  EXPECT_FALSE(keys::FromDomCode("Unidentified", &codes));
  EXPECT_FALSE(keys::FromDomCode("keya", &codes));  // the names are case-sensitive
  EXPECT_FALSE(keys::FromDomCode(nullptr, &codes));
}

}  // namespace
