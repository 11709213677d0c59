// The whole program in a fresh process each: start-up, the loop, the frame and every way out.
#include <gtest/gtest.h>

#include "Png.h"
#include "Scenario.h"

namespace {

const char kEscapeAt10[] = "at 10 key 0x1B 0x01\n";

TEST(Scenario, EscapeEndsTheProgramWithExitCodeZero) {
  ScenarioResult r = RunScenario(kEscapeAt10);
  ASSERT_FALSE(r.timedOut) << r.stderrText;
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

}  // namespace
