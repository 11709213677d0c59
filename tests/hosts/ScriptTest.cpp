// The script grammar: what each command sets, and the lines that must be refused.
#include <gtest/gtest.h>

#include "host/headless/Script.h"

namespace headless {
namespace {

// One script uses each command at least once and is checked field by field. The text also
// exercises the line rules: a blank or tab before a command is skipped, a # ends the useful part
// of a line, and a carriage return before the newline does not become part of the last argument.
TEST(Script, ReadsEveryCommand) {
  Script s;
  std::string error;
  ASSERT_TRUE(ParseScript("# a comment line\n"
                          "screen 800 600 75   # trailing comment\n"
                          "trace t.txt\n"
                          "capture out.png\n"
                          "capture-frames dir\n"
                          "answer 6\n"
                          "answer 0x7\n"
                          "fault CreateDevice 2\n"
                          "fault Reset\n"
                          "\tat 3 key 0x1B 1\r\n"
                          "after-present 2 mouse -5 +7\n"
                          "after-present 0 mouse 1 2 -120\n"
                          "at 1 button 1 1\n"
                          "max-ticks 50\n",
                          &s, &error))
      << error;
  EXPECT_TRUE(s.hasScreen);
  EXPECT_EQ(800, s.screen.width);
  EXPECT_EQ(600, s.screen.height);
  EXPECT_EQ(75, s.screen.refreshHz);
  EXPECT_EQ("t.txt", s.traceFile);
  EXPECT_EQ("out.png", s.captureFile);
  EXPECT_EQ("dir", s.captureDir);
  // Answers pile up in script order, and numbers may be decimal or hex: "answer 6" then "answer
  // 0x7" gives {6, 7}.
  EXPECT_EQ((std::vector<int>{6, 7}), s.answers);
  ASSERT_EQ(2u, s.faults.size());
  EXPECT_EQ("CreateDevice", s.faults[0].name);
  EXPECT_EQ(2, s.faults[0].count);
  // A fault without a count is stored as -1, which no script can write itself, since an explicit
  // -1 is refused as a bad COUNT.
  EXPECT_EQ(-1, s.faults[1].count);
  // Both kinds of trigger share one list that keeps script order and is not sorted by tick: the
  // event for tick 3 comes first and the one for tick 1 last.
  ASSERT_EQ(4u, s.events.size());
  EXPECT_EQ(ScheduledEvent::Trigger::AtTick, s.events[0].trigger);
  EXPECT_EQ(3u, s.events[0].n);
  EXPECT_EQ(Action::Key, s.events[0].event.action);
  EXPECT_EQ(0x1Bu, s.events[0].event.vk);
  EXPECT_EQ(1u, s.events[0].event.dik);
  EXPECT_EQ(ScheduledEvent::Trigger::AfterPresent, s.events[1].trigger);
  EXPECT_EQ(-5, s.events[1].event.dx);
  EXPECT_EQ(7, s.events[1].event.dy);
  // The wheel value is optional and reads as 0 when the line stops after DY.
  EXPECT_EQ(0, s.events[1].event.dz);
  EXPECT_EQ(-120, s.events[2].event.dz);
  EXPECT_EQ(Action::Button, s.events[3].event.action);
  EXPECT_EQ(1, s.events[3].event.button);
  EXPECT_TRUE(s.events[3].event.down);
  EXPECT_EQ(50u, s.maxTicks);
}

// The text has no newline at its end, so this also shows that the last line counts without one.
TEST(Script, ScreenRefreshIsOptional) {
  Script s;
  std::string error;
  ASSERT_TRUE(ParseScript("screen 640 480", &s, &error)) << error;
  EXPECT_EQ(0, s.screen.refreshHz);
}

TEST(Script, ReadsEveryEventName) {
  const struct {
    const char* text;
    Action action;
  } cases[] = {
      {"key 1 2", Action::Key},          {"keydown 1 2", Action::KeyDown},
      {"keyup 1 2", Action::KeyUp},      {"close", Action::Close},
      {"focus-lost", Action::FocusLost}, {"focus-gained", Action::FocusGained},
      {"hide", Action::Hide},            {"show", Action::Show},
      {"quit", Action::Quit},            {"mouse 1 2", Action::Mouse},
      {"button 0 0", Action::Button},
  };
  for (const auto& c : cases) {
    // A fresh Script for each case keeps the count of one event below tied to this line alone.
    Script s;
    std::string error;
    ASSERT_TRUE(ParseScript(std::string("at 1 ") + c.text, &s, &error)) << c.text << ": " << error;
    ASSERT_EQ(1u, s.events.size());
    EXPECT_EQ(c.action, s.events[0].event.action) << c.text;
  }
}

TEST(Script, RefusesMalformedLines) {
  const struct {
    const char* text;
    const char* error;  // a part of the message
  } cases[] = {
      {"screen 800", "line 1: missing H"},
      {"screen 0 600", "bad W"},
      {"screen 800 600 60 1", "unexpected '1'"},
      {"screen 99999 600", "bad W"},
      {"screen 8x0 600", "bad W"},
      {"screen 0x 600", "bad W"},
      {"screen 010 -600", "bad H"},
      {"trace", "missing FILE"},
      {"capture a.png b.png", "unexpected"},
      {"answer", "missing ID"},
      {"answer 99", "bad ID"},
      {"fault", "missing NAME"},
      {"fault Reset -1", "bad COUNT"},
      {"at 0 quit", "bad TICK"},
      {"at 1", "missing EVENT"},
      {"at 1 explode", "unknown event 'explode'"},
      {"at 1 key 0x1B", "missing DIK"},
      {"at 1 key 256 1", "bad VK"},
      {"at 1 quit now", "unexpected 'now'"},
      {"at 1 mouse 5", "missing DY"},
      {"at 1 mouse 1 2 3 4", "unexpected '4'"},
      {"at 1 button 4 1", "bad button index"},
      {"at 1 button 0 2", "bad button state"},
      {"after-present -1 quit", "bad N"},
      {"at 99999999999999999999 quit", "bad TICK"},
      {"max-ticks 0", "bad N"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"\n\n# fine\nscreen 1 1\nscreen", "line 5: missing W"},
  };
  for (const auto& c : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, &s, &error)) << c.text;
    // Only a part of the message has to match, so the wording around it can change without
    // breaking a case.
    EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace headless
