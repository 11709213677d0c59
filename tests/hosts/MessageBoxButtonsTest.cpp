// The message-box buttons the SDL and web hosts show for an MB_* type: order, the button Return
// takes and the one Escape takes.
#include <gtest/gtest.h>

#include <string>

#include "host/MessageBoxButtons.h"

namespace {

TEST(MessageBoxButtons, EveryTypeAndItsKeys) {
  const struct {
    unsigned type;
    const char* buttons;  // "id:text" in screen order
    int defaultIndex;
    int escapeId;
  } cases[] = {
      {0x00, "1:OK", 0, 1},                                  // MB_OK: Escape takes the lone OK
      {0x01, "1:OK 2:Cancel", 0, 2},                         // MB_OKCANCEL
      {0x02, "3:Abort 4:Retry 5:Ignore", 0, 0},              // MB_ABORTRETRYIGNORE: no Escape
      {0x03, "6:Yes 7:No 2:Cancel", 0, 2},                   // MB_YESNOCANCEL
      {0x04, "6:Yes 7:No", 0, 0},                            // MB_YESNO: no Escape
      {0x05, "4:Retry 2:Cancel", 0, 2},                      // MB_RETRYCANCEL
      {0x06, "2:Cancel 10:Try Again 11:Continue", 0, 2},     // MB_CANCELTRYCONTINUE
      {0x07, "1:OK", 0, 1},                                  // unknown: shown as OK
      {0x24, "6:Yes 7:No", 0, 0},                            // the icon bits change nothing
      {0x104, "6:Yes 7:No", 1, 0},                           // MB_DEFBUTTON2
      {0x203, "6:Yes 7:No 2:Cancel", 2, 2},                  // MB_DEFBUTTON3
      {0x204, "6:Yes 7:No", 0, 0},                           // a third default of two: the first
      {0x300, "1:OK", 0, 1},                                 // MB_DEFBUTTON4 of one
  };
  for (const auto& c : cases) {
    const hostbox::Buttons b = hostbox::ButtonsFor(c.type);
    std::string buttons;
    for (int i = 0; i < b.count; ++i)
      buttons += (i ? " " : "") + std::to_string(b.button[i].id) + ":" + b.button[i].text;
    EXPECT_EQ(c.buttons, buttons) << std::hex << c.type;
    EXPECT_EQ(c.defaultIndex, b.defaultIndex) << std::hex << c.type;
    EXPECT_EQ(c.escapeId, b.escapeId) << std::hex << c.type;
  }
}

}  // namespace
