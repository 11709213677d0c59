#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Host.h"
#include "host/headless/Headless.h"

// Every test starts from a fresh host, as a new process would.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }

  void Load(const std::string& script) {
    std::string error;
    ASSERT_TRUE(headless::LoadScript(script, &error)) << error;
  }

  // One PeekMessageA pass: every event PollEvent hands out until it says there is none.
  static std::vector<host::Event> Tick() {
    std::vector<host::Event> events;
    host::Event e;
    while (host::PollEvent(&e)) events.push_back(e);
    return events;
  }
};
