/*
 * Answers the host's start queries from one shared outcome, starting it on first use.
 */
#include "Start.h"

namespace host {

bool Start() { return hoststart::Started().ok; }

const char* StartError() {
  const hoststart::Outcome& s = hoststart::Started();
  return s.ok ? "" : s.error.c_str();
}

DisplayMode GetDisplayMode() { return hoststart::Started().mode; }

}  // namespace host
