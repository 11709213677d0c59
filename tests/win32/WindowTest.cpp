// Window classes, window creation and destruction, the close chain, rectangles and handles.
#include <algorithm>

#include "Win32Fixture.h"
#include "common/Trace.h"

namespace win32test {
namespace {

using Windows = Win32Test;

TEST_F(Windows, ClassRegistrationChecksItsArguments) {
  EXPECT_NE(Register(), 0);
  EXPECT_EQ(Register(), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  // Class names do not care about case.
  EXPECT_EQ(Register("windowsclass"), 0);

  WNDCLASSEXA wc = {};
  // One byte short is enough to be refused: the size must match the structure. The later attempts
  // restore it, so that the name is the only thing wrong with them.
  wc.cbSize = sizeof wc - 1;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Other";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  wc.cbSize = sizeof wc;
  wc.lpszClassName = nullptr;
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
  // The name registers now, so the refused attempts above left no class called "Other" behind.
  wc.lpszClassName = "Other";
  EXPECT_NE(RegisterClassExA(&wc), 0);
}

TEST_F(Windows, UnregisteringWaitsForTheClassesWindows) {
  Register();
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, nullptr);
  // A class with a living window has to stay, since the window still depends on its procedure. The
  // refusal changes nothing: once the window is destroyed, the same call succeeds.
  EXPECT_FALSE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
  EXPECT_FALSE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
  // Gone for CreateWindowExA too, and registrable again.
  EXPECT_EQ(CreateMain(), nullptr);
  EXPECT_NE(Register(), 0);
}

TEST_F(Windows, CreationSendsNcCreateThenCreateAndMakesAHiddenHostWindow) {
  Register();
  std::string className;
  // The hook runs inside CreateMain, while the CREATESTRUCTA behind lParam is valid, and copies
  // the name out. Returning false passes the message on to DefWindowProcA, which lets creation
  // continue. The hook refers to a local of this test, so TearDown clears it before resetting the
  // layer.
  TheHook() = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_CREATE) className = reinterpret_cast<CREATESTRUCTA*>(l)->lpszClass;
    return false;
  };
  HWND hwnd = CreateMain();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(Only({WM_NCCREATE, WM_CREATE}), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  // The filtered list above proves only the order of the two messages; this proves that nothing at
  // all reached the procedure before WM_NCCREATE.
  EXPECT_EQ(Log().front().message, UINT(WM_NCCREATE));
  EXPECT_EQ(className, kClass);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  std::vector<headless::WindowInfo> windows = headless::Windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title, "Tessarok");
  EXPECT_FALSE(windows[0].visible);
  EXPECT_EQ(windows[0].width, 1280);
  EXPECT_EQ(windows[0].height, 1024);
}

TEST_F(Windows, CreationRefusedByTheProcedureLeavesNothing) {
  for (UINT refusing : {UINT(WM_NCCREATE), UINT(WM_CREATE)}) {
    SCOPED_TRACE(refusing);
    // Each round needs an empty layer and host, or the class and windows of the round before would
    // still count in the checks below.
    win32::ResetForTests();
    headless::Reset();
    Register();
    TheHook() = [refusing](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      // The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1. A 0
      // from WM_CREATE would mean success.
      if (m != refusing) return false;
      *r = m == WM_CREATE ? -1 : FALSE;
      return true;
    };
    EXPECT_EQ(CreateMain(), nullptr);
    EXPECT_TRUE(headless::Windows().empty());
    // This succeeds only when the class has no windows left, so it also shows that the half-made
    // window is no longer counted.
    EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
  }
}

TEST_F(Windows, CloseRequestRunsTheCloseChainToDestruction) {
  HWND hwnd = ShownMain();
  // Showing the window logs messages of its own; without this, Log().front() below would not be
  // the WM_SYSCOMMAND.
  Log().clear();
  Soon(Event(headless::Action::Close));
  MSG msg;
  // The chain runs inside the pass that picks up the host's close request.
  Take(&msg);
  // Each message leads to the next through DefWindowProcA: the SC_CLOSE command sends WM_CLOSE,
  // whose default is to destroy the window, and that sends the last two.
  EXPECT_EQ(Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Log().front().wParam, WPARAM(SC_CLOSE));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(headless::Windows().empty());
  // DefWindowProcA never ends the loop by itself.
  EXPECT_FALSE(Take(&msg));
}

TEST_F(Windows, AltF4ClosesUnlessTheClassSaysNoClose) {
  struct Case {
    UINT style;
    bool closes;
  };
  for (Case c : {Case{0, true}, Case{CS_NOCLOSE, false}}) {
    SCOPED_TRACE(c.style);
    win32::ResetForTests();
    headless::Reset();
    // The layer's resets do not touch the fixture's log. Left full, the searches below would find
    // the first round's keys in the second.
    Log().clear();
    Register(kClass, c.style);
    HWND hwnd = CreateMain();
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    // Both events get the same tick, so the order of the pushes decides: Alt must go down first
    // for F4 to arrive as a system key.
    Soon(KeyEvent(headless::Action::KeyDown, VK_LMENU, 0x38));
    Soon(KeyEvent(headless::Action::KeyDown, VK_F4, 0x3E));
    // Here the pass that picks up the key is not enough. The key must also be dispatched, because
    // DefWindowProcA turns Alt+F4 into the close command.
    RunLoop(5);
    auto f4 = std::find_if(Log().begin(), Log().end(),
                           [](const Received& r) { return r.message == WM_SYSKEYDOWN && r.wParam == VK_F4; });
    ASSERT_NE(f4, Log().end());
    // Bit 29 of a key message's lParam is set while Alt is down.
    EXPECT_TRUE(DWORD(f4->lParam) & (1u << 29)) << "Alt is held";
    // The first system key in the log is Alt itself. The host reported VK_LMENU, but the window
    // gets VK_MENU. The assertion on f4 already guarantees that this search finds something.
    auto alt = std::find_if(Log().begin(), Log().end(), [](const Received& r) { return r.message == WM_SYSKEYDOWN; });
    EXPECT_EQ(alt->wParam, WPARAM(VK_MENU)) << "Alt itself is a system key, named generically";
    EXPECT_EQ(IsWindow(hwnd) == FALSE, c.closes);
    if (c.closes) {
      EXPECT_EQ(Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
                (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    }
  }
}

TEST_F(Windows, HostQuitClosesEveryWindow) {
  Register();
  HWND a = CreateMain();
  HWND b = CreateMain();
  // One quit event stands for the whole program, so a single pass must take down both windows,
  // although neither was ever shown.
  Soon(Event(headless::Action::Quit));
  MSG msg;
  Take(&msg);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(Windows, DestroyingFromWithinDestroyIsHarmless) {
  Register();
  TheHook() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY) {
      // The window still exists while it handles WM_DESTROY, so the nested call reports success.
      // It must not send WM_DESTROY again, or this hook would call itself without end.
      EXPECT_TRUE(DestroyWindow(h));
    }
    return false;
  };
  HWND hwnd = CreateMain();
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(Only({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST_F(Windows, ClientRectangleIsTheWindowLessItsFrame) {
  // Caption 23, sizing frame 4, client edge 2 (see Frame.cpp).
  struct Case {
    DWORD exStyle, style;
    LONG clientWidth, clientHeight;
  };
  // A frame is taken off both sides. The first case loses 4 + 2 = 6 on each, so 1280 - 12 = 1268
  // wide and 1024 - 23 - 12 = 989 high. A popup has no frame, and a caption without a sizing frame
  // has a border of 3, giving 1274 by 995.
  const Case cases[] = {
      {WS_EX_CLIENTEDGE, WS_OVERLAPPEDWINDOW, 1280 - 2 * 6, 1024 - 23 - 2 * 6},
      {0, WS_OVERLAPPEDWINDOW, 1280 - 2 * 4, 1024 - 23 - 2 * 4},
      {0, WS_POPUP, 1280, 1024},
      {0, WS_CAPTION, 1280 - 2 * 3, 1024 - 23 - 2 * 3},
  };
  Register();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND hwnd = CreateWindowExA(c.exStyle, kClass, "", c.style, 0, 0, 1280, 1024, nullptr, nullptr, nullptr, nullptr);
    RECT window, client;
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, 1280);
    EXPECT_EQ(window.bottom, 1024);
    // The client rectangle is in client coordinates, so it starts at 0, 0 and its right and bottom
    // edges are its width and height.
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, c.clientWidth);
    EXPECT_EQ(client.bottom, c.clientHeight);
    win32::WindowStatus status;
    ASSERT_TRUE(win32::GetWindowStatus(hwnd, &status));
    EXPECT_EQ(status.clientWidth, c.clientWidth);
    EXPECT_EQ(status.clientHeight, c.clientHeight);
  }
  // The metrics tell the same frame.
  EXPECT_EQ(1280 - 2 * (GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXEDGE)), cases[0].clientWidth);
  EXPECT_EQ(1024 - GetSystemMetrics(SM_CYCAPTION) - 2 * (GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYEDGE)),
            cases[0].clientHeight);
}

TEST_F(Windows, MoveWindowReportsTheNewPlaceAndSize) {
  HWND hwnd = ShownMain();
  Log().clear();
  ASSERT_TRUE(MoveWindow(hwnd, 10, 20, 800, 600, TRUE));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  // WM_SIZE carries the client size, width in the low word and height in the high: 788 by 565 for
  // a window of 800 by 600.
  EXPECT_EQ(Log()[1].lParam, LPARAM(MAKELONG(800 - 12, 600 - 23 - 12)));
  headless::WindowInfo info = headless::Windows().at(0);
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.width, 800);
  Log().clear();
  // The same rectangle again is neither a move nor a resize, so the procedure hears nothing.
  MoveWindow(hwnd, 10, 20, 800, 600, FALSE);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Windows, StaleAndMadeUpHandlesAreRefusedWithoutHarm) {
  Register();
  HWND stale = CreateMain();
  DestroyWindow(stale);
  // The slot is reused; the old handle must not reach the new window.
  HWND fresh = CreateMain();
  ASSERT_NE(fresh, stale);
  Log().clear();
  // The values cover a handle that was once valid, an arbitrary one, a very small one and one near
  // the top of the range. Looking them up must not follow them as pointers.
  for (HWND bad : {stale, reinterpret_cast<HWND>(uintptr_t(0x12345678)), reinterpret_cast<HWND>(uintptr_t(1)),
                   reinterpret_cast<HWND>(~uintptr_t(0) - 7)}) {
    // The rectangle starts with known values, so r.left still being 1 shows that a refused call
    // leaves its output alone.
    RECT r = {1, 2, 3, 4};
    MSG msg = {bad, WM_USER, 0, 0, 0, {0, 0}};
    win32::WindowStatus status;
    EXPECT_FALSE(IsWindow(bad));
    EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
    EXPECT_FALSE(UpdateWindow(bad));
    EXPECT_FALSE(GetWindowRect(bad, &r));
    EXPECT_FALSE(GetClientRect(bad, &r));
    EXPECT_EQ(r.left, 1);
    EXPECT_FALSE(MoveWindow(bad, 0, 0, 1, 1, TRUE));
    EXPECT_FALSE(DestroyWindow(bad));
    // The error code is read straight after DestroyWindow, before another call can replace it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageA(bad, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(bad, WM_USER, 0, 0));
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(SetFocus(bad), nullptr);
    EXPECT_FALSE(SetForegroundWindow(bad));
    EXPECT_FALSE(PeekMessageA(&msg, bad, 0, 0, PM_REMOVE));
    EXPECT_EQ(MessageBoxA(bad, "x", "y", MB_OK), 0);
    EXPECT_FALSE(win32::GetWindowStatus(bad, &status));
  }
  // Both windows share one recording procedure, so an empty log shows that no call through a bad
  // handle reached the fresh window.
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_TRUE(IsWindow(fresh));
}

TEST_F(Windows, TheTraceNamesCallsWithReadableArguments) {
  std::vector<std::string> lines;
  // A lambda without captures converts to a plain function pointer, so the vector travels through
  // the user argument.
  trace::SetSink([](const char* line, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); },
                 &lines);
  Register();
  HWND hwnd = CreateMain();
  ShowWindow(hwnd, SW_SHOWDEFAULT);
  // The sink holds a pointer to lines, which ends with this test. It has to go before TearDown
  // resets the layer.
  trace::SetSink(nullptr, nullptr);
  auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  // Whole lines are compared, so the format counts to the character. 0x3 is CS_HREDRAW |
  // CS_VREDRAW, and the 10 below is SW_SHOWDEFAULT.
  EXPECT_TRUE(has("RegisterClassExA(\"WINDOWSCLASS\", 0x3)"));
  EXPECT_TRUE(has("CreateWindowExA(0x200, \"WINDOWSCLASS\", \"Tessarok\", 0xcf0000, 0, 0, 1280, 1024)"));
  EXPECT_TRUE(has("ShowWindow(" + win32::HandleText(hwnd) + ", 10)"));
}

}  // namespace
}  // namespace win32test
