// Cursor, message boxes and the code page, COM start-up, resources and system metrics.
#include <iconv.h>

#include <string>

#include "Win32Fixture.h"

namespace win32test {
namespace {

using Misc = Win32Test;

TEST_F(Misc, ShowCursorCountsAndShowsAtZeroOrMore) {
  struct Step {
    BOOL show;
    int count;
    bool visible;
  };
  // The steps share one running count, so their order matters. From the fresh 0, two hides reach
  // -2; the first show gets back to -1, which still hides the cursor, and the second reaches 0 and
  // shows it.
  const Step steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false}, {TRUE, 0, true}, {TRUE, 1, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(ShowCursor(s.show), s.count);
    EXPECT_EQ(headless::CursorVisible(), s.visible);
  }
}

TEST_F(Misc, TheRussianQuestionComesOutInUtf8) {
  const char* ansi =
      "\xD5\xEE\xF2\xE8\xF2\xE5 \xE2\xEA\xEB\xFE\xF7\xE8\xF2\xFC \xEF\xEE\xEB\xED\xEE\xFD\xEA\xF0\xE0\xED\xFB\xE9 "
      "\xF0\xE5\xE6\xE8\xEC?";
  char out[256];
  // Each of the 31 Cyrillic letters grows to two bytes, 62 in all; with three spaces, the question
  // mark and the terminator that makes 67, so the 256-byte buffer cuts nothing off.
  win32::AnsiToUtf8(ansi, out, sizeof out);
  EXPECT_STREQ(out, "Хотите включить полноэкраный режим?");
}

TEST_F(Misc, TheCodePageTableAgreesWithTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  if (cd == iconv_t(-1)) GTEST_SKIP() << "no CP1251 in this C library";
  // Codes below 0x80 are ASCII in both encodings, so the comparison covers the upper half alone.
  for (int c = 0x80; c <= 0xFF; ++c) {
    if (c == 0x98) continue;  // no character in the code page
    char in[2] = {char(c), 0};
    char expected[8] = {};
    // iconv moves these pointers and lowers the counts as it works, so each round sets them up
    // again. The one byte held back from ol keeps expected terminated.
    char* ip = in;
    char* op = expected;
    size_t il = 1, ol = sizeof expected - 1;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1)) << std::hex << c;
    char got[8];
    win32::AnsiToUtf8(in, got, sizeof got);
    EXPECT_STREQ(got, expected) << std::hex << c;
  }
  iconv_close(cd);
}

TEST_F(Misc, ConversionIntoASmallBufferKeepsWholeCharacters) {
  char out[4];
  // The first letter fills two bytes. A second would fill the other two and leave no room for the
  // terminator, so the text ends after one letter.
  win32::AnsiToUtf8("\xC0\xC1\xC2", out, sizeof out);  // three two-byte letters
  EXPECT_STREQ(out, "\xD0\x90");
  win32::AnsiToUtf8(nullptr, out, sizeof out);
  EXPECT_STREQ(out, "");
  memcpy(out, "xyz", 4);
  win32::AnsiToUtf8("abc", out, 0);  // no room, not even for the terminator: nothing written
  EXPECT_STREQ(out, "xyz");
}

TEST_F(Misc, MessageBoxPassesTheHostsAnswerOn) {
  struct Case {
    int queued;  // -1: none queued
    UINT type;
    int expected;
  };
  const Case cases[] = {
      {IDYES, MB_YESNO | MB_ICONQUESTION, IDYES},
      {IDNO, MB_YESNO | MB_ICONQUESTION, IDNO},
      {0, MB_OK, 0},  // the host could not show it
      {-1, MB_OK, IDOK},
  };
  for (const Case& c : cases) {
    // 0 is a real queued answer, so the condition is >= 0. With nothing queued the headless host
    // answers IDOK.
    if (c.queued >= 0) headless::QueueMessageBoxAnswer(c.queued);
    EXPECT_EQ(MessageBoxA(nullptr, "InitialInput, DirectInput8Create Error", nullptr, c.type), c.expected);
  }
  const auto& boxes = headless::MessageBoxes();
  // A box is recorded whatever its answer, so the one that returned 0 counts too.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].text, "InitialInput, DirectInput8Create Error");
  EXPECT_EQ(boxes[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[0].owner, 0);
}

TEST_F(Misc, MessageBoxConvertsItsTextsAndNamesItsOwner) {
  HWND hwnd = ShownMain();
  headless::QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(MessageBoxA(hwnd, "\xC4\xE0", "S c r e e n", MB_YESNO | MB_ICONQUESTION), IDYES);
  const auto& box = headless::MessageBoxes().back();
  EXPECT_EQ(box.text, "Да");
  EXPECT_EQ(box.caption, "S c r e e n");
  win32::WindowStatus s;
  // The host knows the owner by its own window id and not by the HWND, so that id is fetched for
  // the comparison.
  ASSERT_TRUE(win32::GetWindowStatus(hwnd, &s));
  EXPECT_EQ(box.owner, s.hostWindow);
}

TEST_F(Misc, NoBoxWhileAQuitIsPending) {
  PostQuitMessage(0);
  EXPECT_EQ(MessageBoxA(nullptr, "late", "Error", MB_OK), 0);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  MSG msg;
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.message, UINT(WM_QUIT)) << "the quit stays for the loop";
}

TEST_F(Misc, CoInitializeCountsItsCallers) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  // S_OK again shows that the two CoUninitialize calls undid both earlier calls; one left over
  // would give S_FALSE.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
  CoUninitialize();  // one too many: harmless
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
}

TEST_F(Misc, ResourcesAreFixedSystemHandlesOrNothing) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  EXPECT_NE(self, nullptr);
  EXPECT_EQ(LoadIconA(self, "Velmorin.ico"), nullptr);
  EXPECT_EQ(LoadIconA(self, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursorA(self, "nothing"), nullptr);
  // Comparing each brush with the one before it catches a handle shared by neighbours. WHITE_BRUSH
  // starts the range and has nothing before it.
  for (int i = WHITE_BRUSH; i <= NULL_BRUSH; ++i) {
    EXPECT_NE(GetStockObject(i), nullptr);
    if (i > WHITE_BRUSH) {
      EXPECT_NE(GetStockObject(i), GetStockObject(i - 1));
    }
  }
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(NULL_BRUSH + 1), nullptr);
  // None of them is a window.
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(arrow)));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(GetStockObject(GRAY_BRUSH))));
}

TEST_F(Misc, ScreenSizeComesFromTheHost) {
  headless::SetScreen(1920, 1080, 60);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(12345), 0);
}

TEST_F(Misc, TickCountFollowsTheHostClock) {
  DWORD start = GetTickCount();
  headless::AdvanceClock(1.5);
  // The clock advances in seconds and is read in milliseconds. The unsigned subtraction stays
  // right even if the tick count wraps past zero in between.
  EXPECT_EQ(GetTickCount() - start, 1500u);
}

}  // namespace
}  // namespace win32test
