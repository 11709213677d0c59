// The thread message queue: order, WM_QUIT, filters, dispatch and the key messages that host
// key events turn into.
#include "Win32Fixture.h"

namespace win32test {
namespace {

using Queue = Win32Test;

TEST_F(Queue, PostedMessagesComeOutInOrderAndQuitOnlyAfterThem) {
  Register();
  HWND hwnd = CreateMain();
  ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 11, 0));
  // Quit is requested between the posts, yet it must come out after the two messages posted later:
  // it is held back until the queue has no posted message left.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 22, 0));
  ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 3, 33, 0));

  MSG msg;
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.message, UINT(WM_USER + 1));
  EXPECT_EQ(msg.hwnd, hwnd);
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.message, UINT(WM_USER + 2));
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.message, UINT(WM_USER + 3));

  // Looking does not take it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, WPARAM(7));
  // Once.
  EXPECT_FALSE(Take(&msg));
}

TEST_F(Queue, QuitIgnoresTheRangeButNotAWindowFilter) {
  Register();
  HWND hwnd = CreateMain();
  PostQuitMessage(3);
  MSG msg;
  // The window filter hides the quit request without using it up, so the next call still finds it,
  // although WM_QUIT lies outside the range given there.
  EXPECT_FALSE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, WPARAM(3));
}

TEST_F(Queue, FiltersPickMatchingMessagesAndLeaveTheRest) {
  Register();
  HWND a = CreateMain();
  HWND b = CreateMain();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(a, WM_USER + 3, 0, 0);
  MSG msg;
  // The messages are taken in the order 2, 3, 1: first by window, then by number range, then
  // without a filter. What a filter passes over has to stay in the queue.
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 3));
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.message, UINT(WM_USER + 1));
  EXPECT_FALSE(Take(&msg));
}

TEST_F(Queue, DispatchingAThreadMessageReachesNoProcedure) {
  Register();
  HWND hwnd = CreateMain();
  Log().clear();
  // A null window makes this a message to the thread, so there is no window procedure to dispatch
  // it to.
  PostMessageA(nullptr, WM_USER, 1, 2);
  PostQuitMessage(0);
  MSG msg;
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  ASSERT_TRUE(Take(&msg));
  ASSERT_EQ(msg.message, UINT(WM_QUIT));
  TranslateMessage(&msg);
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  EXPECT_TRUE(Log().empty());
  // A window's message does reach it.
  PostMessageA(hwnd, WM_USER, 0, 0);
  ASSERT_TRUE(Take(&msg));
  DispatchMessageA(&msg);
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER});
}

TEST_F(Queue, DestroyingAWindowDropsItsPostedMessages) {
  Register();
  HWND hwnd = CreateMain();
  PostMessageA(hwnd, WM_USER, 0, 0);
  // The message was still waiting when its window went away, and it must not come out with a
  // handle that is no longer valid.
  DestroyWindow(hwnd);
  MSG msg;
  EXPECT_FALSE(Take(&msg));
}

TEST_F(Queue, TheQueueIsBounded) {
  // The second condition ends the loop even if posting kept succeeding: posted would then stop at
  // kMaxPosted + 1 and the comparison would fail instead of the test hanging.
  size_t posted = 0;
  while (PostMessageA(nullptr, WM_USER, 0, 0) && posted <= win32::kMaxPosted) ++posted;
  EXPECT_EQ(posted, win32::kMaxPosted);
}

TEST_F(Queue, EscapeBecomesKeyDownAndTheProgramsLoopEnds) {
  HWND hwnd = ShownMain();
  // What the program's procedure does with Escape.
  TheHook() = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_KEYDOWN && w == VK_ESCAPE) {
      PostQuitMessage(0);
      *r = 0;
      return true;
    }
    return false;
  };
  Log().clear();
  Soon(KeyEvent(headless::Action::Key, VK_ESCAPE, 0x01));
  EXPECT_EQ(RunLoop(10), 0);
  ASSERT_FALSE(Log().empty());
  const Received& down = Log().front();
  EXPECT_EQ(down.hwnd, hwnd);
  EXPECT_EQ(down.message, UINT(WM_KEYDOWN));
  EXPECT_EQ(down.wParam, WPARAM(VK_ESCAPE));
  // Repeat count 1, scan code 1, not extended, key was up.
  EXPECT_EQ(DWORD(down.lParam), 0x00010001u);
  // Only keeps the order in which the messages arrived, whatever the order of its argument. The
  // release is queued together with the press, so the WM_CHAR posted while the press is translated
  // lands behind WM_KEYUP. Both still arrive after PostQuitMessage because quit waits for the
  // queue to empty.
  std::vector<UINT> keys = Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
}

TEST_F(Queue, KeyFlagsCarryExtendedRepeatAndRelease) {
  ShownMain();
  Soon(KeyEvent(headless::Action::KeyDown, VK_UP, 0xC8));
  Soon(KeyEvent(headless::Action::KeyDown, VK_UP, 0xC8));
  Soon(KeyEvent(headless::Action::KeyUp, VK_UP, 0xC8));
  MSG first, repeat, up;
  ASSERT_TRUE(Take(&first));
  ASSERT_TRUE(Take(&repeat));
  ASSERT_TRUE(Take(&up));
  EXPECT_EQ(first.message, UINT(WM_KEYDOWN));
  // Bit 7 of scan code 0xC8 marks an extended key and becomes bit 24; the remaining 0x48 fills
  // bits 16 to 23, and the low word is the repeat count of 1.
  EXPECT_EQ(DWORD(first.lParam), 0x01480001u);
  // Bit 30 is added because the key was already down: 0x01480001 becomes 0x41480001. The release
  // below also sets bit 31, which gives 0xC1480001.
  EXPECT_EQ(DWORD(repeat.lParam), 0x41480001u);
  EXPECT_EQ(up.message, UINT(WM_KEYUP));
  EXPECT_EQ(DWORD(up.lParam), 0xC1480001u);
}

TEST_F(Queue, TranslateMessagePostsCharactersForCharacterKeysOnly) {
  HWND hwnd = ShownMain();
  Soon(KeyEvent(headless::Action::KeyDown, 'A', 0x1E));
  Soon(KeyEvent(headless::Action::KeyDown, VK_F1, 0x3B));
  MSG a, f1, ch;
  ASSERT_TRUE(Take(&a));
  ASSERT_TRUE(Take(&f1));
  EXPECT_TRUE(TranslateMessage(&a));
  // The return value only says that this was a key message; whether a character was posted shows
  // in the queue.
  EXPECT_TRUE(TranslateMessage(&f1));
  ASSERT_TRUE(Take(&ch));
  EXPECT_EQ(ch.message, UINT(WM_CHAR));
  EXPECT_EQ(ch.hwnd, hwnd);
  // The key code is the capital letter, but no Shift is held, so the character is lower case.
  EXPECT_EQ(ch.wParam, WPARAM('a'));
  EXPECT_FALSE(PeekMessageA(&ch, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE)) << "F1 gives no character";
  MSG other = {hwnd, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace
}  // namespace win32test
