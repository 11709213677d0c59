// Showing, activation and its loss: what the Direct3D device and DirectInput read through
// GetWindowStatus, and the messages the window gets on the way.
#include "Win32Fixture.h"

namespace win32test {
namespace {

using Activation = Win32Test;

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. If the lookup
// fails, the test goes on with the zeroed status or whatever the call filled in.
win32::WindowStatus StatusOf(HWND hwnd) {
  win32::WindowStatus s = {};
  EXPECT_TRUE(win32::GetWindowStatus(hwnd, &s));
  return s;
}

TEST_F(Activation, TheProgramsShowSequenceActivatesTheWindow) {
  Register();
  HWND hwnd = CreateMain();
  EXPECT_FALSE(StatusOf(hwnd).active);
  // Drops the messages of the creation, so that the list below holds only what ShowWindow causes.
  Log().clear();
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded;
  // hence false here and true for the same call further down.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWDEFAULT)) << "it was hidden";
  // A window created hidden hears of its size only now, after the activation.
  EXPECT_EQ(Only({WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE, WM_MOVE}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE, WM_MOVE}));
  UpdateWindow(hwnd);
  EXPECT_EQ(Only({WM_PAINT}).size(), 1u);
  // SetFocus returns the previous focus window. That is the window itself, since the activation
  // has already given it the focus.
  EXPECT_EQ(SetFocus(hwnd), hwnd);
  EXPECT_TRUE(SetForegroundWindow(hwnd));
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOWDEFAULT)) << "now it was visible";

  win32::WindowStatus s = StatusOf(hwnd);
  EXPECT_TRUE(s.visible);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(s.deactivations, 0u);
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_NE(s.hostWindow, 0);
  EXPECT_TRUE(headless::Windows().at(0).visible);
  EXPECT_TRUE(headless::Windows().at(0).focused);

  // The paint was done by UpdateWindow; the loop has nothing left to do.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Activation, HostFocusAndVisibilityChangesMoveTheActivation) {
  HWND hwnd = ShownMain();
  struct Step {
    headless::Action action;
    bool active;
    bool minimized;
    uint32_t deactivations;
  };
  // The steps build on each other and must keep their order: the deactivation count is a running
  // total, so regaining focus leaves it at 1 and hiding raises it to 2. Hiding by the host counts
  // as minimising, and showing undoes that.
  const Step steps[] = {
      {headless::Action::FocusLost, false, false, 1},
      {headless::Action::FocusGained, true, false, 1},
      {headless::Action::Hide, false, true, 2},
      {headless::Action::Show, true, false, 2},
  };
  MSG msg;
  for (const Step& step : steps) {
    SCOPED_TRACE(int(step.action));
    Log().clear();
    Soon(Event(step.action));
    while (Take(&msg)) DispatchMessageA(&msg);
    win32::WindowStatus s = StatusOf(hwnd);
    EXPECT_EQ(s.active, step.active);
    EXPECT_EQ(s.minimized, step.minimized);
    EXPECT_EQ(s.deactivations, step.deactivations);
    if (!step.active) {
      EXPECT_EQ(Only({WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
                (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
      // The low word of wParam holds the activation state, so the first logged message must be the
      // WM_ACTIVATE that takes it away.
      EXPECT_EQ(LOWORD(Log().front().wParam), WA_INACTIVE);
      EXPECT_EQ(GetFocus(), nullptr);
    } else {
      EXPECT_EQ(Only({WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}),
                (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
      EXPECT_EQ(GetFocus(), hwnd);
    }
  }
}

TEST_F(Activation, KeysWithoutAFocusWindowGoToTheActiveOneAsSystemKeys) {
  HWND hwnd = ShownMain();
  // Removing the focus leaves the window active, which is the state in which a key press arrives
  // as WM_SYSKEYDOWN instead of WM_KEYDOWN.
  SetFocus(nullptr);
  Soon(KeyEvent(headless::Action::KeyDown, 'W', 0x11));
  MSG msg;
  ASSERT_TRUE(Take(&msg));
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_EQ(msg.message, UINT(WM_SYSKEYDOWN));
}

TEST_F(Activation, KeysForAnInactiveApplicationAreDropped) {
  Register();
  // The window is created but not shown, so it has not been activated and the key has no receiver.
  CreateMain();
  Soon(KeyEvent(headless::Action::Key, VK_ESCAPE, 0x01));
  MSG msg;
  EXPECT_FALSE(Take(&msg));
}

TEST_F(Activation, HidingAndMinimisingDeactivateAndRestoringComesBack) {
  HWND hwnd = ShownMain();
  Log().clear();
  EXPECT_TRUE(ShowWindow(hwnd, SW_MINIMIZE));
  win32::WindowStatus s = StatusOf(hwnd);
  EXPECT_TRUE(s.minimized);
  EXPECT_FALSE(s.active);
  // A minimised window reports no client area; the width returns with the restore below.
  EXPECT_EQ(s.clientWidth, 0);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_FALSE(headless::Windows().at(0).visible);
  EXPECT_EQ(Only({WM_SIZE}), std::vector<UINT>{WM_SIZE});

  ShowWindow(hwnd, SW_RESTORE);
  s = StatusOf(hwnd);
  EXPECT_FALSE(s.minimized);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(s.clientWidth, 1268);

  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  s = StatusOf(hwnd);
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(s.active);
  // One deactivation comes from minimising and one from hiding; the restore in between adds none.
  EXPECT_EQ(s.deactivations, 2u);
  // The host echoes our own hide; it must not count again or minimise.
  MSG msg;
  while (Take(&msg)) DispatchMessageA(&msg);
  s = StatusOf(hwnd);
  EXPECT_EQ(s.deactivations, 2u);
  EXPECT_FALSE(s.minimized);
}

TEST_F(Activation, DestroyingTheActiveWindowDeactivatesItFirst) {
  HWND hwnd = ShownMain();
  Log().clear();
  DestroyWindow(hwnd);
  // The loss of activation and focus must reach the procedure before WM_DESTROY, while the window
  // still exists.
  EXPECT_EQ(Only({WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}),
            (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
}  // namespace win32test
