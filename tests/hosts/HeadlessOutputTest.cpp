// What the headless host records: message boxes, presented frames, the trace, PNG captures.
#include "HeadlessTestUtil.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/Trace.h"

namespace {

// A scratch folder per test, removed with everything in it.
class Output : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    char pattern[] = "/tmp/host_tests_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(0, system(command.c_str()));
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Width and height from a PNG's IHDR, or 0x0 when the file is not a PNG.
  static std::pair<int, int> PngSize(const std::string& path) {
    std::string png = Read(path);
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
      return int(uint8_t(png[at]) << 24 | uint8_t(png[at + 1]) << 16 | uint8_t(png[at + 2]) << 8 |
                 uint8_t(png[at + 3]));
    };
    return {be32(16), be32(20)};
  }
  std::string dir_;
};

TEST_F(Output, MessageBoxesTakeQueuedAnswersThenDefaults) {
  Load("answer 7\nanswer 0\n");
  const struct {
    unsigned type;
    int expected;
  } cases[] = {
      {0x24, 7},  // queued
      {0x00, 0},  // queued "cannot be shown"
      {0x00, 1},  // MB_OK answers IDOK by itself
      {0x10, 1},  // an icon does not change that
      {0x01, 0},  // anything with a choice has no default
      {0x04, 0},
      {0x03, 0},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) EXPECT_EQ(c.expected, host::MessageBox(0, "text", "caption", c.type)) << c.type;
  // Every box answered 0 could not be shown, so its text went to stderr.
  EXPECT_EQ("caption: text\ncaption: text\ncaption: text\ncaption: text\n",
            testing::internal::GetCapturedStderr());
  headless::QueueMessageBoxAnswer(6);
  EXPECT_EQ(6, host::MessageBox(3, "q", "c", 0x24));
  const std::vector<headless::MessageBoxRecord>& boxes = headless::MessageBoxes();
  ASSERT_EQ(8u, boxes.size());
  EXPECT_EQ(3, boxes.back().owner);
  EXPECT_EQ("q", boxes.back().text);
  EXPECT_EQ(0x24u, boxes.back().type);
}

TEST_F(Output, MessageBoxThatCannotBeShownGoesToStderr) {
  testing::internal::CaptureStderr();
  host::MessageBox(0, "Error Input CreateDevice", "Error", 0x04);
  EXPECT_EQ("Error: Error Input CreateDevice\n", testing::internal::GetCapturedStderr());
}

TEST_F(Output, TraceFileGetsBoxesAndPresents) {
  std::string trace = dir_ + "/trace.txt";
  Load("trace " + trace + "\nanswer 6\n");
  host::MessageBox(0, "\xD0\xA5?", "S c r e e n", 0x24);
  uint32_t pixels[2 * 3] = {};
  host::Present(1, host::Frame{pixels, 2, 3, 8, host::PixelFormat::X8R8G8B8});
  TRACE_CALL("Other(%d)", 1);
  headless::Reset();  // closes the file
  EXPECT_EQ("MessageBox(\"\xD0\xA5?\", \"S c r e e n\", 0x24) -> 6\n"
            "host.Present 2x3 X8R8G8B8\n"
            "Other(1)\n",
            Read(trace));
  EXPECT_FALSE(trace::Enabled());
}

TEST_F(Output, FramesAreWidenedCopies) {
  // The background 0x6464C8 as a 16-bit buffer holds it: (12, 25, 24) in 5:6:5.
  const uint16_t background = uint16_t(12 << 11 | 25 << 5 | 24);
  // Two rows with padding at the end of each: the pitch, not the width, steps rows.
  uint16_t pixels[2 * 4] = {background, 0xFFFF, 0xDEAD, 0xDEAD, 0x0000, 0xF800, 0xDEAD, 0xDEAD};
  host::Present(7, host::Frame{pixels, 2, 2, 8, host::PixelFormat::R5G6B5});
  pixels[0] = 0;  // a copy: later writes to the buffer do not show
  const headless::CapturedFrame* f = headless::LastFrame();
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1u, f->number);
  EXPECT_EQ(7, f->window);
  EXPECT_EQ(0xFF6365C5u, f->Pixel(0, 0));  // (99, 101, 197)
  EXPECT_EQ(0xFFFFFFFFu, f->Pixel(1, 0));
  EXPECT_EQ(0xFF000000u, f->Pixel(0, 1));
  EXPECT_EQ(0xFFFF0000u, f->Pixel(1, 1));

  uint32_t argb[2] = {0x00123456, 0x7F00FF00};
  host::Present(7, host::Frame{argb, 2, 1, 8, host::PixelFormat::X8R8G8B8});
  f = headless::LastFrame();
  EXPECT_EQ(0xFF123456u, f->Pixel(0, 0));  // the X byte never reaches the screen
  EXPECT_EQ(0xFF00FF00u, f->Pixel(1, 0));
  EXPECT_EQ(1u, headless::Frames().size());  // only the last is kept by default
  EXPECT_EQ(2u, headless::PresentCount());
}

TEST_F(Output, BadFramesAreIgnored) {
  uint16_t pixel = 0;
  const host::Frame bad[] = {
      {nullptr, 1, 1, 2, host::PixelFormat::R5G6B5},
      {&pixel, 0, 1, 2, host::PixelFormat::R5G6B5},
      {&pixel, 1, -1, 2, host::PixelFormat::R5G6B5},
      {&pixel, 1, 1, 1, host::PixelFormat::R5G6B5},    // pitch shorter than a row
      {&pixel, 1, 1, 2, host::PixelFormat::X8R8G8B8},  // likewise for 32-bit pixels
      {&pixel, 100000, 1, 200000, host::PixelFormat::R5G6B5},
  };
  for (const host::Frame& frame : bad) host::Present(1, frame);
  EXPECT_EQ(0u, headless::PresentCount());
  EXPECT_EQ(nullptr, headless::LastFrame());
}

TEST_F(Output, KeepAllFramesKeepsThemInOrder) {
  headless::KeepAllFrames(true);
  uint16_t pixel = 0;
  for (int i = 0; i < 3; ++i) host::Present(1, host::Frame{&pixel, 1, 1, 2, host::PixelFormat::R5G6B5});
  ASSERT_EQ(3u, headless::Frames().size());
  EXPECT_EQ(3u, headless::Frames()[2].number);
}

TEST_F(Output, CaptureFramesWritesEveryFrame) {
  Load("capture-frames " + dir_ + "/frames\n");
  uint16_t pixels[4 * 3] = {};
  host::Present(1, host::Frame{pixels, 4, 3, 8, host::PixelFormat::R5G6B5});
  host::Present(1, host::Frame{pixels, 2, 1, 8, host::PixelFormat::R5G6B5});
  EXPECT_EQ(std::make_pair(4, 3), PngSize(dir_ + "/frames/frame-0001.png"));
  EXPECT_EQ(std::make_pair(2, 1), PngSize(dir_ + "/frames/frame-0002.png"));
}

TEST_F(Output, CaptureWritesTheLastFrameAtExit) {
  std::string png = dir_ + "/last.png";
  EXPECT_EXIT(
      {
        Load("capture " + png + "\n");
        uint16_t pixels[5 * 2] = {};
        host::Present(1, host::Frame{pixels, 3, 3, 6, host::PixelFormat::R5G6B5});
        host::Present(1, host::Frame{pixels, 5, 2, 10, host::PixelFormat::R5G6B5});
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(std::make_pair(5, 2), PngSize(png));
}

// Presenting spreads the frame over worker threads; a child forked after that has none of
// them, and must still present and exit.
TEST_F(Output, AForkedChildPresentsAndExits) {
  std::vector<uint16_t> pixels(64 * 48, 0xF800);
  host::Present(1, host::Frame{pixels.data(), 64, 48, 128, host::PixelFormat::R5G6B5});
  // A fork copies whatever another thread holds at that instant, the sanitizers' own locks
  // included: the workers the first Present started settle before the fork.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EXIT(
      {
        host::Present(1, host::Frame{pixels.data(), 64, 48, 128, host::PixelFormat::R5G6B5});
        const headless::CapturedFrame* f = headless::LastFrame();
        exit(f && f->argb.size() == 64 * 48 && f->argb.back() == 0xFFFF0000u ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Output, CaptureWithoutAFrameSaysSo) {
  std::string png = dir_ + "/none.png";
  EXPECT_EXIT(
      {
        Load("capture " + png + "\n");
        exit(0);
      },
      ::testing::ExitedWithCode(0), "nothing was presented");
  EXPECT_NE(0, access(png.c_str(), F_OK));
}

TEST_F(Output, UnwritableTraceIsAnError) {
  std::string error;
  EXPECT_FALSE(headless::LoadScript("trace " + dir_ + "/no/such/dir/t.txt\n", &error));
  EXPECT_NE(std::string::npos, error.find("cannot write trace file"));
}

}  // namespace
