// The headless host as in-process tests drive it: no display, a fake clock, scripted events,
// input, message-box answers and faults, and every presented frame kept as 0xAARRGGBB pixels.
//
// Whole-program runs script it instead through a file named by TESSAROK_HEADLESS, read when the
// host starts (see Script.h for the format); LoadScript() takes the same text in-process.
//
// Ticks: a tick is one call of host::PollEvent that finds nothing left to deliver; the Win32
// layer pumps PollEvent until it returns false on every PeekMessageA, so tick N is the Nth
// PeekMessageA pass. Ticks count from 1; the current tick is the one not yet ended.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/Host.h"

namespace headless {

// Back to a freshly started host: a 1280x1024 screen with no refresh rate, no windows, no
// events, answers, faults or frames, the clock at 0, tracing to a file off. With
// readEnvironment the script named by TESSAROK_HEADLESS is read as at a first start.
void Reset(bool readEnvironment = false);

// Applies script text as if it were the TESSAROK_HEADLESS file (commands add to what is set).
// On a malformed script nothing is applied and the reason ("line 3: ...") is in *error.
bool LoadScript(const std::string& text, std::string* error);
bool LoadScriptFile(const std::string& path, std::string* error);

void SetScreen(int width, int height, int refreshHz);

// An event the script grammar names. Key events carry vk/dik; Mouse adds dx/dy/dz to the
// accumulated motion; Button sets button `button` down or up. Mouse and Button change the input
// state when they come due and are not themselves delivered by PollEvent.
enum class Action {
  Key,  // KeyDown then KeyUp
  KeyDown,
  KeyUp,
  Close,
  FocusLost,
  FocusGained,
  Hide,
  Show,
  Quit,
  Mouse,
  Button,
};
struct ScriptedEvent {
  Action action = Action::Quit;
  uint32_t vk = 0;
  uint32_t dik = 0;
  int32_t dx = 0, dy = 0, dz = 0;
  int button = 0;
  bool down = false;
};
// Due at the first PollEvent of tick `tick` (>= 1), or at the first PollEvent after the Nth
// Present. Events due together are delivered in the order they were added.
void PushEventAtTick(uint64_t tick, const ScriptedEvent& event);
void PushEventAfterPresent(uint64_t presents, const ScriptedEvent& event);

// Direct input state, as if the user had moved the mouse or held a key just now.
void AddMouseMotion(int32_t dx, int32_t dy, int32_t dz = 0);
void SetMouseButton(int button, bool down);
void SetKeyDown(uint32_t dik, bool down);

// Message boxes take queued answers in order (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, ...; 0 means
// "the box cannot be shown"). With none queued an MB_OK box answers IDOK and any other 0.
void QueueMessageBoxAnswer(int answer);
struct MessageBoxRecord {
  host::WindowId owner;
  std::string text;  // UTF-8
  std::string caption;
  unsigned type;
  int answer;
};
const std::vector<MessageBoxRecord>& MessageBoxes();

// host::Fault(name) is true for the next `count` calls; count < 0: always; 0 clears it.
void SetFault(const std::string& name, int64_t count = -1);

struct CapturedFrame {
  uint64_t number;  // 1 for the first Present
  host::WindowId window;
  host::PixelFormat format;
  int width;
  int height;
  std::vector<uint32_t> argb;  // width * height pixels, rows top to bottom, 0xAARRGGBB
  uint32_t Pixel(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};
// Only the last frame is kept unless KeepAllFrames(true); a script's capture-frames writes every
// frame to its PNG at Present instead, so a long run does not hold all of them in memory.
void KeepAllFrames(bool keep);
const std::vector<CapturedFrame>& Frames();
const CapturedFrame* LastFrame();  // null before the first Present
uint64_t PresentCount();

// What the program has done with its windows and the pointer.
struct WindowInfo {
  host::WindowId id;
  std::string title;
  int x, y, width, height;  // the current outer rectangle (the display's when full screen)
  bool visible;
  bool fullscreen;
  bool focused;
  uint32_t fill;  // the colour FillWindow last painted (the class background), 0x00RRGGBB
};
// Live windows in creation order.
std::vector<WindowInfo> Windows();
bool CursorVisible();
bool RelativeMouse();

// The fake clock host::Now() reads: it starts at 0 and each tick that ends adds one display
// frame (1/refresh, 1/60 s when the display has none).
double Now();
void AdvanceClock(double seconds);
uint64_t TicksEnded();

// Writes 0xAARRGGBB pixels as a PNG (alpha dropped). False with a message on stderr on failure.
bool WritePng(const std::string& path, const CapturedFrame& frame);

}  // namespace headless
