// Starting the host: the page's size is the display, the clock, the yields to the browser.
#include <emscripten.h>

#include "WebHost.h"
#include "host/WindowTable.h"

namespace webhost {
namespace {

// The smallest screen the program is given, whatever the viewport: the canvas is scaled to
// the page.
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;

// clang-format off
EM_JS(int, PageReady, (), {
  var canvas = document.getElementById('canvas');
  if (!canvas) return 0;
  if (!window.tessarok) window.tessarok = {frames: 0, exitCode: null};
  return 1;
});
EM_JS(int, ViewportWidth, (), { return window.innerWidth | 0; });
EM_JS(int, ViewportHeight, (), { return window.innerHeight | 0; });
EM_JS(int, PageHidden, (), { return document.hidden ? 1 : 0; });
// The page's ?fault=NAME (repeatable): the named operations fail, as a test script asks the
// headless host; how the program's error paths look in a browser.
EM_JS(int, PageAsksFault, (const char* name), {
  var faults = Module['tessarokFaults'];
  return faults && faults.indexOf(UTF8ToString(name)) >= 0 ? 1 : 0;
});

// A message posted to ourselves comes back after the browser has run what was waiting, and
// without the clamping of timers (setTimeout(0) costs over 4 ms); a hidden tab takes a timer,
// so that a program looping there does not hold a core.
// tessarok.yields and tessarok.yieldMs count them and the time they took.
EM_ASYNC_JS(void, YieldOnce, (), {
  var t = window.tessarok, start = performance.now();
  if (document.hidden) {
    await new Promise(function(resolve) { setTimeout(resolve, 0); });
  } else {
    if (!Module.tessarokChannel) {
      var channel = new MessageChannel();
      channel.waiting = [];
      channel.port1.onmessage = function() { channel.waiting.shift()(); };
      Module.tessarokChannel = channel;
    }
    var c = Module.tessarokChannel;
    await new Promise(function(resolve) { c.waiting.push(resolve); c.port2.postMessage(0); });
  }
  t.yields = (t.yields || 0) + 1;
  t.yieldMs = (t.yieldMs || 0) + performance.now() - start;
});
// clang-format on

bool StartPage(State& s) {
  if (!PageReady()) {
    s.error = "the page has no canvas with the id \"canvas\"";
    return false;
  }
  const int w = ViewportWidth(), h = ViewportHeight();
  // Animation frames come at the display's rate, which the page is not told; the assumed rate
  // is only a hint to the program.
  s.mode = {w > kMinWidth ? w : kMinWidth, h > kMinHeight ? h : kMinHeight, host::kAssumedRefreshHz};
  s.pageHidden = PageHidden() != 0;
  s.pageFocused = !s.pageHidden;
  InstallEventHandlers();
  s.lastYield = host::Now();
  return true;
}

}  // namespace

State& S() {
  static State* state = new State;  // never destroyed: static destructors may still call in
  return *state;
}

State& Started() { return hoststart::Once(S(), StartPage); }

Window* Find(host::WindowId id) { return hostwindows::Find(S().windows, id); }

void YieldToBrowser() {
  YieldOnce();
  S().lastYield = host::Now();
}

}  // namespace webhost

const hoststart::Outcome& hoststart::Started() { return webhost::Started(); }

namespace host {

bool Fault(const char* name) { return name && webhost::Started().ok && webhost::PageAsksFault(name); }

double Now() { return emscripten_get_now() * 1e-3; }

}  // namespace host
