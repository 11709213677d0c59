// What the user sees, frame by frame: the demo scene's models, the unlit first frame, the frame
// right after a reset, a missing model, and the dark beyond the light's reach. Every case runs on
// both devices (TESSAROK_DEVICE=software and gl, the latter on Mesa's llvmpipe here): the same
// checks, exact where they compare colours.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "Png.h"
#include "Scenario.h"

namespace {

// 0x006464C8 in a 16-bit buffer, widened back for the screen.
const uint32_t kBackground = 0x6365C5;

Picture Frame(const std::string& dir, int number) {
  char name[64];
  snprintf(name, sizeof name, "/frame-%04d.png", number);
  Picture p;
  EXPECT_TRUE(ReadPng(dir + name, &p)) << dir + name;
  return p;
}

double Brightness(uint32_t px) { return ((px >> 16) & 0xff) + ((px >> 8) & 0xff) + (px & 0xff); }

// Share of the pixels in rows [y0, y1) for which pred holds.
template <typename Pred>
double Share(const Picture& p, int y0, int y1, Pred pred) {
  size_t n = 0, hit = 0;
  for (int y = y0; y < y1; y++)
    for (int x = 0; x < p.width; x++, n++) hit += pred(p.At(x, y)) ? 1 : 0;
  return n ? double(hit) / double(n) : 0.0;
}

struct FrameRun {
  ScenarioResult result;
  std::string frames;
};

class PixelScenario : public testing::TestWithParam<const char*> {
 protected:
  // The program's run on the device under test, which must be the one that drew.
  FrameRun RunFrames(const std::string& script, const std::string& workdir) {
    setenv("TESSAROK_DEVICE", GetParam(), 1);
    setenv("TESSAROK_HOST_STATS", "1", 1);
    FrameRun run;
    run.frames = MakeTempFolder();
    run.result = RunScenario("screen 640 512\ncapture-frames " + run.frames + "\n" + script, workdir);
    EXPECT_NE(run.result.stderrText.find(std::string("d3d9: device ") + GetParam()), std::string::npos)
        << run.result.stderrText;
    return run;
  }
};

INSTANTIATE_TEST_SUITE_P(Device, PixelScenario, testing::Values("software", "gl"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_P(PixelScenario, TheDemoModelsFillTheViewAndTheFirstFrameIsUnlit) {
  FrameRun run = RunFrames("at 4 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(run.result.exitCode, 0) << run.result.stderrText;
  const Picture first = Frame(run.frames, 1), second = Frame(run.frames, 2), third = Frame(run.frames, 3);
  ASSERT_EQ(first.width, 640);

  // The landscape fills the lower part, the sky stays the background.
  EXPECT_EQ(Share(second, 492, 512, [](uint32_t px) { return px == kBackground; }), 0.0);
  EXPECT_GT(Share(second, 0, 20, [](uint32_t px) { return px == kBackground; }), 0.99);
  // Both objects stand in the middle rows, in front of the horizon.
  EXPECT_LT(Share(second, 150, 185, [](uint32_t px) { return px == kBackground; }), 0.95);

  // Unlit, the textures show at full strength; lit by the light with the materials' diffuse colours
  // below white they are darker, and every lit frame from the same camera is the same.
  double unlit = 0, lit = 0;
  for (uint32_t px : first.pixels) unlit += Brightness(px);
  for (uint32_t px : second.pixels) lit += Brightness(px);
  EXPECT_GT(unlit, lit * 1.1);
  EXPECT_EQ(second.pixels, third.pixels);
}

TEST_P(PixelScenario, TheFrameRightAfterAResetIsDrawnUnderDefaultStates) {
  // Frames 1-3, then lost, then reset: the reset frame draws with lighting on and no light
  // enabled, so every model is black; the light is back from the next frame on.
  FrameRun run = RunFrames("after-present 3 focus-lost\nat 12 focus-gained\nafter-present 5 key 0x1B 0x01",
                      DemoFolder());
  ASSERT_EQ(run.result.exitCode, 0) << run.result.stderrText;
  const Picture reset = Frame(run.frames, 4), after = Frame(run.frames, 5);
  auto black = [](uint32_t px) { return px == 0; };
  EXPECT_GT(Share(reset, 400, 512, black), 0.99);
  EXPECT_LT(Share(after, 400, 512, black), 0.01);
  EXPECT_EQ(Share(reset, 0, 20, [](uint32_t px) { return px == kBackground; }), 1.0) << "the clear still runs";
}

TEST_P(PixelScenario, AMissingModelLeavesTheOtherTwo) {
  const std::string dir = MakeTempFolder();
  const std::string copy = "cp -r '" + DemoFolder() + "/Object' '" + dir + "/' && rm '" + dir +
                           "/Object/QuillastrovenLand.x'";
  ASSERT_EQ(system(copy.c_str()), 0);
  FrameRun run = RunFrames("at 4 key 0x1B 0x01", dir);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.stderrText;
  EXPECT_GE(run.result.Find("D3DXLoadMeshFromXA(\"Object\\QuillastrovenLand.x\", 0x110) -> 0x88760b59"), 0);
  const Picture p = Frame(run.frames, 2);
  auto background = [](uint32_t px) { return px == kBackground; };
  EXPECT_GT(Share(p, 0, 30, background), 0.99);
  EXPECT_GT(Share(p, 500, 512, background), 0.3) << "no landscape under the objects";
  EXPECT_LT(Share(p, 200, 300, background), 0.8) << "the two objects are still there";
}

TEST_P(PixelScenario, BeyondTheLightsRangeTheLandscapeIsBlack) {
  // A quarter turn faces +X, where hills stand more than 100 units from the light.
  FrameRun run = RunFrames("at 1 mouse 1047 0\nat 4 key 0x1B 0x01", DemoFolder());
  ASSERT_EQ(run.result.exitCode, 0) << run.result.stderrText;
  const Picture lit = Frame(run.frames, 2);
  EXPECT_GT(Share(lit, 0, 512, [](uint32_t px) { return px == 0; }), 0.005);
  const Picture unlit = Frame(run.frames, 1);
  EXPECT_EQ(Share(unlit, 0, 512, [](uint32_t px) { return px == 0; }), 0.0) << "unlit, nothing is black";
}

}  // namespace
