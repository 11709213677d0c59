// Scripted events, ticks, input state, faults and the focus the host hands out.
#include "HeadlessTestUtil.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

using host::EventType;

// Drives the headless host with short scripts and direct calls, steps it tick by tick, and
// compares the events and the state it reports with what was asked for. Scripted keys change the
// keyboard state and also arrive as events, while mouse motion and buttons show up only in the
// sample taken from the host. Window calls queue focus events of their own, which the next tick
// delivers. Time moves with the ticks, so expected clock values are exact.
class Events : public HeadlessTest {};

TEST_F(Events, AtTickDeliversDuringThatTick) {
  host::WindowId w = host::CreateWindow("t", 0, 0, 100, 100);
  // The lines are out of tick order on purpose: the tick decides when an event is due, and script
  // order matters only within one tick.
  Load("at 3 keydown 0x41 0x1E\n"
       "at 1 close\n"
       "at 3 keyup 0x41 0x1E\n");
  std::vector<host::Event> tick1 = Tick();
  ASSERT_EQ(1u, tick1.size());
  EXPECT_EQ(EventType::CloseRequested, tick1[0].type);
  EXPECT_EQ(w, tick1[0].window);
  EXPECT_TRUE(Tick().empty());  // tick 2
  std::vector<host::Event> tick3 = Tick();
  ASSERT_EQ(2u, tick3.size());  // in the order the script gives them
  EXPECT_EQ(EventType::KeyDown, tick3[0].type);
  EXPECT_EQ(0x41u, tick3[0].virtualKey);
  EXPECT_EQ(0x1Eu, tick3[0].scanCode);
  EXPECT_EQ(EventType::KeyUp, tick3[1].type);
  EXPECT_EQ(3u, headless::TicksEnded());
}

TEST_F(Events, EveryEventNameMapsToItsType) {
  host::CreateWindow("t", 0, 0, 100, 100);
  Load("at 1 close\nat 1 focus-lost\nat 1 focus-gained\nat 1 hide\nat 1 show\nat 1 quit\n"
       "at 1 key 0x1B 0x01\n");
  std::vector<host::Event> events = Tick();
  // Seven script lines give eight events, because the key line stands for a press and a release.
  const EventType expected[] = {EventType::CloseRequested, EventType::FocusLost, EventType::FocusGained,
                                EventType::Hidden, EventType::Shown, EventType::Quit,
                                EventType::KeyDown, EventType::KeyUp};
  ASSERT_EQ(sizeof expected / sizeof expected[0], events.size());
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(expected[i], events[i].type) << i;
  EXPECT_EQ(0, events[5].window);  // quit names no window
}

TEST_F(Events, AfterPresentWaitsForThatPresent) {
  Load("after-present 2 quit\n");
  uint16_t pixel = 0;
  host::Frame frame{&pixel, 1, 1, 2, host::PixelFormat::R5G6B5};
  EXPECT_TRUE(Tick().empty());
  // The present counts although it names window 0 and no window was created.
  host::Present(0, frame);
  EXPECT_TRUE(Tick().empty());
  host::Present(0, frame);
  std::vector<host::Event> events = Tick();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(EventType::Quit, events[0].type);
  EXPECT_TRUE(Tick().empty());  // once only
}

TEST_F(Events, KeyEventsDriveTheKeyboardState) {
  Load("at 1 keydown 0x26 0xC8\nat 2 keydown 0x26 0xC8\nat 3 keyup 0x26 0xC8\nat 4 key 0x20 0x39\n");
  uint8_t keys[256];
  std::vector<host::Event> e = Tick();
  ASSERT_EQ(1u, e.size());
  EXPECT_FALSE(e[0].repeat);
  host::GetKeyboardState(keys);
  // The state is indexed by the scan code 0xC8, not by the virtual key 0x26.
  EXPECT_EQ(0x80, keys[0xC8]);
  e = Tick();
  ASSERT_EQ(1u, e.size());
  EXPECT_TRUE(e[0].repeat);  // down while already down
  Tick();
  host::GetKeyboardState(keys);
  EXPECT_EQ(0, keys[0xC8]);
  Tick();  // a whole key press leaves the key up
  host::GetKeyboardState(keys);
  uint8_t none[256] = {};
  EXPECT_EQ(0, memcmp(keys, none, 256));
}

TEST_F(Events, MouseMotionAccumulatesUntilTaken) {
  Load("at 1 mouse 5 -3\nat 1 mouse 2 1 120\nat 2 button 0 1\nafter-present 0 mouse 1 1\n");
  EXPECT_TRUE(Tick().empty());  // motion is input state, not an event
  headless::AddMouseMotion(10, 0);
  host::MouseSample m;
  host::TakeMouseMotion(&m);
  // All four sources add up: 5 + 2 + 1 + 10 = 18 across and -3 + 1 + 1 + 0 = -1 down. The
  // after-present 0 line is due at once, with no frame presented.
  EXPECT_EQ(18, m.dx);
  EXPECT_EQ(-1, m.dy);
  EXPECT_EQ(120, m.dz);
  EXPECT_EQ(0, m.buttons[0]);
  host::TakeMouseMotion(&m);
  EXPECT_EQ(0, m.dx);
  EXPECT_EQ(0, m.dy);
  EXPECT_EQ(0, m.dz);
  Tick();
  host::TakeMouseMotion(&m);
  EXPECT_EQ(0x80, m.buttons[0]);  // buttons stay as they are until changed
  host::TakeMouseMotion(&m);
  EXPECT_EQ(0x80, m.buttons[0]);
}

// Sums stop at the ends of the 32-bit range; wrapping would turn a large move into one the
// opposite way.
TEST_F(Events, MouseMotionSaturates) {
  headless::AddMouseMotion(INT32_MAX, INT32_MIN);
  headless::AddMouseMotion(1, -1);
  host::MouseSample m;
  host::TakeMouseMotion(&m);
  EXPECT_EQ(INT32_MAX, m.dx);
  EXPECT_EQ(INT32_MIN, m.dy);
}

TEST_F(Events, FaultsCountDown) {
  // A count fails that many calls, no count keeps failing until changed, and 0 never fails.
  Load("fault CreateDevice 2\nfault Reset\nfault BeginScene 0\n");
  EXPECT_TRUE(host::Fault("CreateDevice"));
  EXPECT_TRUE(host::Fault("CreateDevice"));
  EXPECT_FALSE(host::Fault("CreateDevice"));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(host::Fault("Reset"));
  EXPECT_FALSE(host::Fault("BeginScene"));
  EXPECT_FALSE(host::Fault("Direct3DCreate9"));
  EXPECT_FALSE(host::Fault(nullptr));
  // Setting the count to 0 is how a fault without a limit is switched off.
  headless::SetFault("Reset", 0);
  EXPECT_FALSE(host::Fault("Reset"));
}

TEST_F(Events, ShowingAWindowGivesItTheFocus) {
  host::WindowId a = host::CreateWindow("a", 0, 0, 10, 10);
  host::WindowId b = host::CreateWindow("b", 0, 0, 10, 10);
  EXPECT_TRUE(Tick().empty());  // created hidden: nothing happens
  host::SetWindowVisible(a, true);
  host::SetWindowVisible(b, true);  // a keeps the focus
  std::vector<host::Event> e = Tick();
  // One event for two shown windows: showing b while a holds the focus queues nothing for b.
  ASSERT_EQ(1u, e.size());
  EXPECT_EQ(EventType::FocusGained, e[0].type);
  EXPECT_EQ(a, e[0].window);
  host::FocusWindow(b);
  e = Tick();
  // The loss comes before the gain, so at no point do two windows appear focused.
  ASSERT_EQ(2u, e.size());
  EXPECT_EQ(EventType::FocusLost, e[0].type);
  EXPECT_EQ(a, e[0].window);
  EXPECT_EQ(EventType::FocusGained, e[1].type);
  EXPECT_EQ(b, e[1].window);
  host::SetWindowVisible(b, false);
  e = Tick();
  // Hiding the focused window only takes the focus away; it is not handed back to a, though a is
  // still visible.
  ASSERT_EQ(1u, e.size());
  EXPECT_EQ(EventType::FocusLost, e[0].type);
}

TEST_F(Events, DestroyedWindowsGetNothing) {
  host::WindowId w = host::CreateWindow("w", 0, 0, 10, 10);
  host::SetWindowVisible(w, true);  // queues FocusGained
  host::DestroyWindow(w);
  // The FocusGained queued above must go with its window, or the program would get an event for a
  // window that is gone.
  EXPECT_TRUE(Tick().empty());
  EXPECT_TRUE(headless::Windows().empty());
  host::DestroyWindow(w);  // twice is harmless
}

TEST_F(Events, WindowsFollowTheProgram) {
  host::WindowId w = host::CreateWindow("Tessarok", 5, 6, 640, 480);
  host::SetWindowRect(w, 1, 2, 300, 200);
  host::SetFullscreen(w, true);
  host::SetCursorVisible(false);
  host::SetRelativeMouse(true);
  std::vector<headless::WindowInfo> windows = headless::Windows();
  ASSERT_EQ(1u, windows.size());
  EXPECT_EQ("Tessarok", windows[0].title);
  EXPECT_FALSE(windows[0].visible);
  EXPECT_TRUE(windows[0].fullscreen);
  EXPECT_EQ(1280, windows[0].width);  // the display's size while full screen
  host::SetFullscreen(w, false);
  windows = headless::Windows();
  // The 300 x 200 rectangle set before going full screen was kept and applies again.
  EXPECT_EQ(300, windows[0].width);
  EXPECT_EQ(2, windows[0].y);
  EXPECT_FALSE(headless::CursorVisible());
  EXPECT_TRUE(headless::RelativeMouse());
}

TEST_F(Events, ClockAdvancesOneFramePerTick) {
  Load("screen 640 480 50\n");
  EXPECT_EQ(640, host::GetDisplayMode().width);
  EXPECT_EQ(50, host::GetDisplayMode().refreshHz);
  EXPECT_EQ(0.0, host::Now());
  Tick();
  Tick();
  // At 50 Hz a tick lasts 1/50 = 0.02 s, so two make 0.04.
  EXPECT_DOUBLE_EQ(0.04, host::Now());
  headless::AdvanceClock(1.0);
  EXPECT_DOUBLE_EQ(1.04, host::Now());
}

TEST_F(Events, MaxTicksEndsTheProcess) {
  // The statement runs in a child process, so ending it does not end the tests. The exit(0) is
  // reached only if the limit is ignored, and then the expected status 3 does not match.
  EXPECT_EXIT(
      {
        Load("max-ticks 3\n");
        for (int i = 0; i < 10; ++i) Tick();
        exit(0);
      },
      ::testing::ExitedWithCode(3), "headless: max-ticks reached");
}

TEST_F(Events, MaxTicksDeliversTheLastTicksEventsFirst) {
  Load("max-ticks 2\nat 2 quit\n");
  Tick();
  host::Event e;
  // Polls a single event instead of running a whole Tick, so the test stops before the second tick
  // can end and reach the limit.
  ASSERT_TRUE(host::PollEvent(&e));
  EXPECT_EQ(EventType::Quit, e.type);
}

TEST_F(Events, MalformedEnvironmentScriptEndsTheProcess) {
  char path[] = "/tmp/host_tests_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "screen 1\n";
  // One byte less than the array, so the terminating zero stays out of the script.
  ASSERT_EQ(ssize_t(sizeof text - 1), write(fd, text, sizeof text - 1));
  close(fd);
  EXPECT_EXIT(
      {
        setenv("TESSAROK_HEADLESS", path, 1);
        headless::Reset(true);
        exit(0);
      },
      ::testing::ExitedWithCode(2), "line 1: missing H");
  unlink(path);
}

}  // namespace
