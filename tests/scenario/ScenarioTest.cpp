// The whole program in a fresh process each: start-up, the loop, the frame and every way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Png.h"
#include "Scenario.h"

namespace {

const char kEscape[] = "key 0x1B 0x01";

// The lines of one frame: from a TestCooperativeLevel that let the frame run to its Present.
std::vector<std::string> FrameAt(const ScenarioResult& r, int frame) {
  // Only the exact text counts as a frame's start: a failed call is traced with " -> 0x..." behind
  // it and is passed over. The short-circuit raises seen on matching lines alone, so frame 0 is
  // the first match and frame 1 the second. With too few matches start stays -1 and the result is
  // empty.
  int start = -1;
  for (int i = 0, seen = 0; i < (int)r.trace.size(); i++) {
    if (r.trace[i] == "TestCooperativeLevel()" && seen++ == frame) {
      start = i;
      break;
    }
  }
  std::vector<std::string> lines;
  if (start < 0) return lines;
  for (int i = start; i < (int)r.trace.size(); i++) {
    lines.push_back(r.trace[i]);
    if (r.trace[i].compare(0, 8, "Present(") == 0) break;
  }
  return lines;
}

// Checks that the prefixes occur in this order (each after the previous one).
::testing::AssertionResult InOrder(const ScenarioResult& r, const std::vector<std::string>& prefixes) {
  int at = 0;
  for (const std::string& p : prefixes) {
    int found = r.Find(p, at);
    if (found < 0) return ::testing::AssertionFailure() << "missing, or out of order: " << p;
    // The next search starts behind the line just found, so a prefix listed twice needs two
    // separate lines, as the two LoadIconA entries of the start-up test do. Other lines may lie
    // between the matches.
    at = found + 1;
  }
  return ::testing::AssertionSuccess();
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

TEST(Scenario, StartUpRunsInItsOrderWithTheScreenSize) {
  ScenarioResult r = RunScenario(std::string("screen 1024 768\nat 5 ") + kEscape, DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The entries are prefixes, so an entry that stops early, such as the texture path, leaves the
  // rest of its line open. The sizes in the window and device lines come from the script's screen
  // line.
  EXPECT_TRUE(InOrder(r, {
      "GetSystemMetrics(0)",
      "GetSystemMetrics(1)",
      "CoInitialize(NULL)",
      "LoadIconA(0x400000, \"Velmorin.ico\")",
      "LoadIconA(0x400000, \"Velmorin.ico\")",
      "LoadCursorA(NULL, #32512)",
      "GetStockObject(2)",
      "RegisterClassExA(\"WINDOWSCLASS\", 0x2b)",
      "CreateWindowExA(0x200, \"WINDOWSCLASS\", \"Tessarok\", 0xcf0000, 0, 0, 1024, 768)",
      "Direct3DCreate9(32)",
      "GetDeviceCaps(0, 1)",
      "CreateDevice(0, 1, 0x10001, 0x40, {1024x768 fmt 23 count 3 swap 2 windowed 0 autods 1 dsfmt 75 "
      "flags 0 rate 0 interval 0})",
      "SetRenderState(22, 1)",
      "SetRenderState(137, 0)",
      "D3DXLoadMeshFromXA(\"Object\\QuillastrovenObject.x\", 0x110) -> 0x00000000",
      "D3DXCreateTextureFromFileA(\"Object\\\\Textures\\\\",
      "ID3DXMesh.OptimizeInplace(0x2000000)",
      "D3DXLoadMeshFromXA(\"Object\\QuillastrovenObject_1.x\", 0x110) -> 0x00000000",
      "ID3DXMesh.OptimizeInplace(0x2000000)",
      "D3DXLoadMeshFromXA(\"Object\\QuillastrovenLand.x\", 0x110) -> 0x00000000",
      "ID3DXMesh.OptimizeInplace(0x2000000)",
      "DirectInput8Create(0x400000, 0x800, IID_IDirectInput8A",
      "IDirectInput8A::CreateDevice(GUID_SysMouse",
      "IDirectInput8A::CreateDevice(GUID_SysKeyboard",
      "ShowCursor(0)",
      "ShowWindow(0x10001, 10)",
      "UpdateWindow(0x10001)",
      "SetFocus(0x10001)",
      "SetForegroundWindow(0x10001)",
      "TestCooperativeLevel()",
  }));
  // InOrder accepts additional calls between its entries, so the exact number of loads has to be
  // checked separately.
  EXPECT_EQ(r.Count("D3DXLoadMeshFromXA("), 3) << "three models";
  EXPECT_EQ(r.Count("ShowCursor("), 1);
  EXPECT_LT(r.Find("host.Present 1024x768"), r.Find("CoUninitialize()"));
}

TEST(Scenario, EscapeQuitsAndLeavesTheWindowAndTheDevice) {
  ScenarioResult r = RunScenario(std::string("at 5 ") + kEscape, DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.Find("IDirect3DDevice9.Release"), -1) << "the device ends with the process";
  EXPECT_EQ(r.Find("IDirect3D9.Release"), -1);
  EXPECT_EQ(r.Find("DefWindowProcA(0x10001, 0x82"), -1) << "the window is never destroyed";
  ASSERT_GE(r.trace.size(), 2u);
  // The last two trace lines are compared by position, which also shows that no other platform
  // call follows them.
  EXPECT_EQ(r.trace[r.trace.size() - 2], "CoUninitialize()");
  EXPECT_EQ(r.trace.back(), "UnregisterClassA(\"WINDOWSCLASS\", 0x400000) -> 0") << "a window of the class exists";
}

TEST(Scenario, OtherKeysChangeNothing) {
  ScenarioResult r = RunScenario("at 4 key 0x41 0x1E\nat 5 key 0x20 0x39\nat 30 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.Find("DefWindowProcA(0x10001, 0x100,"), -1) << "key-down messages get no default processing";
  // The search for a presented frame begins at the dispatch of the second key, so frames from
  // before it cannot satisfy the check.
  const int keys = r.Find("DispatchMessageA(0x10001, 0x100, 0x20");
  ASSERT_GE(keys, 0);
  EXPECT_GE(r.Find("host.Present", keys), 0) << "frames go on after other keys";
}

TEST(Scenario, ClosingReleasesTheObjectThenTheDeviceThenQuits) {
  ScenarioResult r = RunScenario("at 5 close\nat 8 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_TRUE(InOrder(r, {"DefWindowProcA(0x10001, 0x112, 0xf060)", "DefWindowProcA(0x10001, 0x10,",
                          "IDirect3D9.Release()", "IDirect3DDevice9.Release()", "PostQuitMessage(0)",
                          "CoUninitialize()", "UnregisterClassA(\"WINDOWSCLASS\", 0x400000) -> 1"}));
  // Searching from the quit message on leaves out the frames that ran normally before the close.
  EXPECT_EQ(r.Find("TestCooperativeLevel", r.Find("PostQuitMessage(0)")), -1)
      << "no device call after the release";
}

TEST(Scenario, EveryWaitingMessageIsHandledBeforeTheNextFrame) {
  // The three keys share step 6, so they wait in the queue together. No working directory is
  // given, so the program runs in a fresh empty folder.
  ScenarioResult r =
      RunScenario("at 6 key 0x41 0x1E\nat 6 key 0x42 0x30\nat 6 key 0x43 0x2E\nat 30 key 0x1B 0x01");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const int first = r.Find("DispatchMessageA(0x10001, 0x100, 0x41");
  const int last = r.Find("DispatchMessageA(0x10001, 0x101, 0x43");
  ASSERT_GE(first, 0);
  ASSERT_GT(last, first);
  // The range runs from the first key's 0x100 message to the last key's 0x101 message. The 20
  // characters compared are the name without its parenthesis, so a call that returned an error
  // would count as a frame too.
  for (int i = first; i < last; i++)
    EXPECT_NE(r.trace[i].compare(0, 20, "TestCooperativeLevel"), 0) << "a frame at line " << i;
  EXPECT_GE(r.Find("TestCooperativeLevel", last), 0) << "and the next idle pass renders";
}

TEST(Scenario, DirectInputFailureShowsOneBoxAndEndsStartUp) {
  // The script holds no Escape, so the program has to end by itself. If it kept running, the
  // timeout would kill it and leave exitCode at -1, which the assertion below rejects.
  ScenarioResult r = RunScenario("fault DirectInput8Create", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.Count("MessageBox("), 1);
  EXPECT_GE(r.Find("MessageBox(\"InitialInput, DirectInput8Create Error\", \"Error\", 0x0)"), 0);
  for (const char* never : {"IDirectInput8A::CreateDevice", "ShowCursor(", "ShowWindow(", "TestCooperativeLevel",
                            "Present(", "CoUninitialize", "UnregisterClassA", "Release()"})
    EXPECT_EQ(r.Find(never), -1) << never;
}

TEST(Scenario, WithoutADeviceTheWindowShowsAndEscapeStillEnds) {
  // The two faults stop start-up at different points, one at the Direct3D object and one at its
  // device, and both must lead to the same visible behaviour.
  for (const char* fault : {"Direct3DCreate9", "CreateDevice"}) {
    ScenarioResult r = RunScenario(std::string("fault ") + fault + "\nat 6 " + kEscape, DemoFolder());
    ASSERT_EQ(r.exitCode, 0) << fault << r.stderrText;
    EXPECT_GE(r.Find("ShowWindow(0x10001, 10)"), 0) << fault;
    EXPECT_GT(r.Find("host.FillWindow 0x808080"), r.Find("UpdateWindow(0x10001)")) << fault << ": gray";
    EXPECT_EQ(r.Find("TestCooperativeLevel"), -1) << fault;
    EXPECT_EQ(r.Find("Present("), -1) << fault;
    EXPECT_EQ(r.Find("IDirectInputDevice8A::GetDeviceState"), -1) << fault << ": the mouse is not read";
  }
  // Here the Direct3D object exists but its device does not, so closing has exactly one thing to
  // release.
  ScenarioResult closed = RunScenario("fault CreateDevice\nat 6 close");
  ASSERT_EQ(closed.exitCode, 0);
  EXPECT_EQ(closed.Count("IDirect3D9.Release()"), 1);
  EXPECT_EQ(closed.Find("IDirect3DDevice9.Release"), -1);
}

TEST(Scenario, ANormalFrameRunsItsStepsInOrder) {
  ScenarioResult r = RunScenario(std::string("at 5 ") + kEscape, DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // Index 1 is the second frame that got past its TestCooperativeLevel call.
  std::vector<std::string> frame = FrameAt(r, 1);
  std::vector<std::string> kinds;
  for (const std::string& l : frame) {
    // Each line is reduced to the listed prefix it starts with, and lines that match none, such as
    // the draws, drop out. Variable parts like the camera matrices disappear this way, while the
    // fixed values stay in the comparison.
    for (const char* k : {"TestCooperativeLevel", "IDirectInputDevice8A::GetDeviceState(mouse",
                          "IDirectInputDevice8A::GetDeviceState(keyboard", "SetTransform(2,", "SetTransform(3,",
                          "Clear(0, 3, 0x006464c8, 1, 0)", "BeginScene", "SetTransform(256, [5 0 0 0; 0 5 0 0; 0 0 5 0; 0 0 0 1])",
                          "SetMaterial({d 1,1,1,1 a 1,1,0,0 s 1,0,0,1 e 0,0,0,0 p 0})", "SetRenderState(137, 1)",
                          "SetLight(0, {type 1 d 1,1,1,1 s 0,0,0,0 a 1,1,1,1 pos 2,25,-25 dir 0,0,0 range 100 falloff 0 att 1,0,0",
                          "LightEnable(0, 1)", "EndScene", "SetTexture(0, NULL)", "Present(NULL, NULL, NULL, NULL)"})
      if (l.compare(0, strlen(k), k) == 0) kinds.push_back(k);
  }
  const std::vector<std::string> expected = {
      "TestCooperativeLevel", "IDirectInputDevice8A::GetDeviceState(mouse", "IDirectInputDevice8A::GetDeviceState(keyboard",
      "SetTransform(2,", "SetTransform(3,", "Clear(0, 3, 0x006464c8, 1, 0)", "BeginScene",
      "SetTransform(256, [5 0 0 0; 0 5 0 0; 0 0 5 0; 0 0 0 1])", "SetTransform(256, [5 0 0 0; 0 5 0 0; 0 0 5 0; 0 0 0 1])",
      "SetTransform(256, [5 0 0 0; 0 5 0 0; 0 0 5 0; 0 0 0 1])", "SetMaterial({d 1,1,1,1 a 1,1,0,0 s 1,0,0,1 e 0,0,0,0 p 0})",
      "SetRenderState(137, 1)",
      "SetLight(0, {type 1 d 1,1,1,1 s 0,0,0,0 a 1,1,1,1 pos 2,25,-25 dir 0,0,0 range 100 falloff 0 att 1,0,0",
      "LightEnable(0, 1)", "EndScene", "SetTexture(0, NULL)", "Present(NULL, NULL, NULL, NULL)"};
  // Comparing whole lists fixes the count as well as the order: the world matrix must be set
  // exactly three times, and a repeated Clear would fail here although InOrder would let it
  // through.
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(frame.back(), "Present(NULL, NULL, NULL, NULL)");
  // Every draw lies inside the scene: after BeginScene, before EndScene (one per subset of the
  // demo's three models).
  int draws = 0;
  // Both flags stay set once raised, so a draw before BeginScene fails on begun and one after
  // EndScene fails on ended.
  bool begun = false, ended = false;
  for (const std::string& l : frame) {
    begun = begun || l.compare(0, 10, "BeginScene") == 0;
    ended = ended || l.compare(0, 8, "EndScene") == 0;
    if (l.compare(0, 21, "DrawIndexedPrimitive(") != 0) continue;
    ++draws;
    EXPECT_TRUE(begun && !ended) << "drawn outside the scene: " << l;
  }
  EXPECT_EQ(draws, 10);
}

TEST(Scenario, LostDeviceSkipsFramesThenResetsAndRendersTheWholeFrame) {
  ScenarioResult r = RunScenario("at 4 focus-lost\nat 8 focus-gained\nat 12 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The two return codes mark the phases: the first belongs to the time without focus, the second
  // to the first call that allows a reset.
  const int lost = r.Find("TestCooperativeLevel() -> 0x88760868");
  const int notReset = r.Find("TestCooperativeLevel() -> 0x88760869");
  ASSERT_GE(lost, 0);
  ASSERT_GT(notReset, lost);
  // Covers each trace line between the two codes, so a single input read or drawing call in any
  // skipped frame is reported.
  for (int i = lost; i < notReset; i++)
    for (const char* p : {"Clear(", "Present(", "SetTransform(", "IDirectInputDevice8A::GetDeviceState"})
      EXPECT_NE(r.trace[i].compare(0, strlen(p), p), 0) << "while lost: " << r.trace[i];
  // The list starts at the call that reports the device as resettable and goes on to Present, so
  // the frame's steps must follow the Reset. The script sets no screen size, and the buffer is
  // expected at 1280x1024.
  EXPECT_TRUE(InOrder(r, {"TestCooperativeLevel() -> 0x88760869",
                          "Reset({1280x1024 fmt 23 count 3 swap 2 windowed 0 autods 1 dsfmt 75 flags 0 rate 0 interval 0})",
                          "IDirectInputDevice8A::GetDeviceState(mouse", "SetTransform(2,", "SetTransform(3,", "Clear(",
                          "BeginScene()", "SetLight(0,", "EndScene()", "SetTexture(0, NULL)", "Present(NULL, NULL, NULL, NULL)"}));
  EXPECT_EQ(r.Find("IDirect3DDevice9.Release"), -1) << "nothing is released for the reset";
  EXPECT_EQ(r.Find("CreateTexture", r.Find("Reset(")), -1) << "nothing is reloaded after it";
}

TEST(Scenario, FailedResetIsRetriedNextFrameWhileTheFrameGoesOn) {
  // The first Reset is expected to fail and the second to end the matter, which is why the count
  // at the end is two.
  ScenarioResult r = RunScenario("fault Reset 1\nat 4 focus-lost\nat 6 focus-gained\nat 12 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const int failed = r.Find("Reset(");
  ASSERT_GE(failed, 0);
  EXPECT_NE(r.trace[failed].find("-> 0x8876086c"), std::string::npos) << r.trace[failed];
  // Clear, BeginScene and Present stand between the two Resets: the failed one does not stop its
  // frame, and the retry waits for the next TestCooperativeLevel.
  EXPECT_TRUE(InOrder(r, {"Reset(", "Clear(", "BeginScene()", "Present(", "TestCooperativeLevel() -> 0x88760869",
                          "Reset(", "Clear(", "Present(NULL, NULL, NULL, NULL)", "host.Present"}));
  EXPECT_EQ(r.Count("Reset("), 2);
}

TEST(Scenario, FailedBeginSceneSkipsTheSceneButStillUnbindsAndPresents) {
  ScenarioResult r = RunScenario("fault BeginScene 1\nat 4 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // The fault hits the first frame. The frame after it serves as the counterpart and must contain
  // the scene calls again.
  std::vector<std::string> first = FrameAt(r, 0);
  EXPECT_TRUE(Has(first, "Clear("));
  // EndScene belongs in this list because a scene that did not begin must not be ended.
  for (const char* never : {"SetTransform(256", "SetMaterial", "DrawIndexedPrimitive", "SetLight", "EndScene"})
    EXPECT_FALSE(Has(first, never)) << never;
  EXPECT_TRUE(Has(first, "SetTexture(0, NULL)"));
  EXPECT_EQ(first.back(), "Present(NULL, NULL, NULL, NULL)");
  EXPECT_TRUE(Has(FrameAt(r, 1), "SetLight(0,")) << "the next frame has its scene";
}

TEST(Scenario, NoMouseShowsOneBoxAndTheCameraStays) {
  ScenarioResult r = RunScenario("fault CreateDevice.mouse\nat 3 mouse 500 0\nat 6 mouse 500 0\nat 9 key 0x1B 0x01",
                                 DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.Count("MessageBox("), 1);
  EXPECT_GE(r.Find("MessageBox(\"Error Input CreateDevice\", \"Error\", 0x0)"), 0);
  // Start-up creates the mouse before the keyboard, so a failure at the mouse ends the input
  // set-up before the keyboard's turn.
  EXPECT_EQ(r.Find("IDirectInput8A::CreateDevice(GUID_SysKeyboard"), -1) << "the keyboard is not attempted";
  EXPECT_GE(r.Find("ShowWindow(0x10001, 10)"), 0);
  std::vector<std::string> views = r.Lines("SetTransform(2,");
  // The minimum makes the comparison meaningful: with a single view matrix, the loop below would
  // compare it only with itself.
  ASSERT_GE(views.size(), 5u);
  for (const std::string& v : views) EXPECT_EQ(v, views[0]);
}

TEST(Scenario, NoKeyboardNoBoxAndTheMouseStillTurnsTheCamera) {
  ScenarioResult r =
      RunScenario("fault CreateDevice.keyboard\nat 4 mouse 1000 0\nat 8 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.Count("MessageBox("), 0);
  EXPECT_EQ(r.Find("IDirectInputDevice8A::GetDeviceState(keyboard"), -1);
  std::vector<std::string> views = r.Lines("SetTransform(2,");
  ASSERT_GE(views.size(), 4u);
  // The mouse moves at step 4, so the first matrix comes from before the turn and the last from
  // after it.
  EXPECT_NE(views.front(), views.back());
}

// 0x006464C8 in a 16-bit buffer, widened back for the screen.
const uint32_t kBackground565 = 0x6365C5;

TEST(Scenario, WithoutModelsTheFrameIsTheBackgroundColourAsSixteenBitsShowIt) {
  // Without a working directory the program starts in an empty folder, so it finds no models to
  // draw over the background.
  ScenarioResult r = RunScenario("screen 640 480\nat 4 key 0x1B 0x01");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  Picture p;
  ASSERT_TRUE(ReadPng(r.framePath, &p));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  // ASSERT stops at the first wrong pixel; EXPECT could print up to 640*480 = 307200 failures.
  for (uint32_t px : p.pixels) ASSERT_EQ(px, kBackground565);
}

}  // namespace
