// The headless host: host/Host.h without a display, and the test controls of Headless.h.
#include "Headless.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Capture.h"
#include "HeadlessState.h"
#include "Script.h"
#include "common/Trace.h"
#include "host/Input.h"
#include "host/MessageBoxButtons.h"
#include "host/WindowTable.h"

namespace headless {
namespace {

constexpr unsigned kMbTypeMask = 0x0F;
constexpr unsigned kMbOk = 0x00;

// Never destroyed: the program's static destructors and our atexit handler may still call in.
State& S() {
  // Allocated on first use, so a call from a static initialiser works whatever order the program's
  // files are initialised in.
  static State* state = new State;
  return *state;
}

void TraceToFile(const char* line, void* user) {
  FILE* file = static_cast<FILE*>(user);
  fputs(line, file);
  fputc('\n', file);
}

// The sink is removed before the file is closed; the other way round, a trace line could be
// written to a closed FILE.
void CloseTrace(State& s) {
  if (!s.traceFile) return;
  trace::SetSink(nullptr, nullptr);
  fclose(s.traceFile);
  s.traceFile = nullptr;
}

bool OpenTrace(State& s, const std::string& path, std::string* error) {
  FILE* file = fopen(path.c_str(), "w");
  if (!file) {
    *error = "cannot write trace file " + path + ": " + strerror(errno);
    return false;
  }
  // The old trace is closed only once the new file is open, so a failed open leaves the running
  // trace in place.
  CloseTrace(s);
  // Line buffered: a run that ends in _exit (max-ticks) or a crash still leaves its trace.
  setvbuf(file, nullptr, _IOLBF, 0);
  s.traceFile = file;
  trace::SetSink(TraceToFile, file);
  return true;
}

// Names stay unique in the list: setting a fault again replaces its count instead of adding to it.
// A count of 0 stays as an entry that Fault answers with false.
void SetFaultIn(State& s, const std::string& name, int64_t count) {
  for (Fault& fault : s.faults) {
    if (fault.name == name) {
      fault.count = count;
      return;
    }
  }
  s.faults.push_back(Fault{name, count});
}

// The steps that can fail come first, so a failure leaves at most a new empty folder behind.
bool Apply(State& s, const Script& script, std::string* error) {
  if (!script.captureDir.empty() && mkdir(script.captureDir.c_str(), 0777) != 0 && errno != EEXIST) {
    *error = "cannot make folder " + script.captureDir + ": " + strerror(errno);
    return false;
  }
  if (!script.traceFile.empty() && !OpenTrace(s, script.traceFile, error)) return false;
  // Screen, capture paths and tick limit replace the current value only where the script gives
  // one, while answers and events are appended. Scripts can therefore be applied one after
  // another.
  if (!script.captureDir.empty()) s.captureDir = script.captureDir;
  if (script.hasScreen) s.screen = script.screen;
  if (!script.captureFile.empty()) s.captureFile = script.captureFile;
  for (int answer : script.answers) s.answers.push_back(answer);
  for (const Fault& fault : script.faults) SetFaultIn(s, fault.name, fault.count);
  s.scheduled.insert(s.scheduled.end(), script.events.begin(), script.events.end());
  if (script.maxTicks) s.maxTicks = script.maxTicks;
  return true;
}

// Writes the last kept frame when the program ends normally. _exit does not run this handler, so a
// run stopped by the tick limit writes no capture file.
void AtExit() {
  State& s = S();
  if (!s.captureFile.empty()) {
    if (s.frames.empty())
      fprintf(stderr, "headless: nothing was presented; %s not written\n", s.captureFile.c_str());
    else
      WritePng(s.captureFile, s.frames.back());
  }
  if (s.traceFile) fflush(s.traceFile);
}

void StartFromEnvironment(State& s) {
  const char* path = getenv("TESSAROK_HEADLESS");
  if (!path || !*path) return;
  std::string error;
  if (!LoadScriptFile(path, &error)) {
    // A broken script would otherwise run the program with the wrong setup and pass or fail
    // for the wrong reason.
    fprintf(stderr, "headless: %s: %s\n", path, error.c_str());
    fflush(stderr);
    // _exit runs neither AtExit nor static destructors; this code can be running inside a static
    // initialiser, before main.
    _exit(2);
  }
}

// Both Reset and the first Started call come here; the flag keeps AtExit from running once per
// registration.
void RegisterAtExit() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  atexit(AtExit);
}

State& Started() {
  State& s = S();
  if (!s.started) {
    // Set before the script is read, because LoadScriptFile comes back to Started through
    // LoadScript. Set afterwards, that inner call would start the host again without end.
    s.started = true;
    RegisterAtExit();
    StartFromEnvironment(s);
  }
  return s;
}

Window* FindWindow(State& s, host::WindowId id) { return hostwindows::Find(s.windows, id); }

// Scripted events name the window that has the focus, else the newest one.
host::WindowId TargetWindow(State& s) {
  if (s.focused && FindWindow(s, s.focused)) return s.focused;
  return s.windows.empty() ? 0 : s.windows.back().id;
}

void Queue(State& s, host::EventType type, host::WindowId window, uint32_t vk = 0, uint32_t dik = 0) {
  host::Event e{};
  e.type = type;
  e.window = window;
  e.virtualKey = vk;
  e.scanCode = dik;
  s.pending.push_back(e);
}

// Turns a due scripted event into what PollEvent hands out, or into input state.
void Fire(State& s, const ScriptedEvent& ev) {
  // The target is chosen when the event fires, not when it was scheduled. With windows 1 and 2 and
  // the focus on 1, a FocusLost goes to 1 and clears the focus, so the next event goes to 2, the
  // newest.
  host::WindowId w = TargetWindow(s);
  Window* window = FindWindow(s, w);
  switch (ev.action) {
    case Action::Key:
      // Both halves are queued together, but the key's state changes only as PollEvent hands each
      // one out. The program can thus see the key held between the two calls.
      Queue(s, host::EventType::KeyDown, w, ev.vk, ev.dik);
      Queue(s, host::EventType::KeyUp, w, ev.vk, ev.dik);
      break;
    case Action::KeyDown: Queue(s, host::EventType::KeyDown, w, ev.vk, ev.dik); break;
    case Action::KeyUp: Queue(s, host::EventType::KeyUp, w, ev.vk, ev.dik); break;
    case Action::Close: Queue(s, host::EventType::CloseRequested, w); break;
    case Action::FocusLost:
      if (s.focused == w) s.focused = 0;
      Queue(s, host::EventType::FocusLost, w);
      break;
    case Action::FocusGained:
      s.focused = w;
      Queue(s, host::EventType::FocusGained, w);
      break;
    case Action::Hide:
      // Only the flag and the event change here; unlike SetWindowVisible, a scripted Hide or Show
      // does not touch the focus.
      if (window) window->visible = false;
      Queue(s, host::EventType::Hidden, w);
      break;
    case Action::Show:
      if (window) window->visible = true;
      Queue(s, host::EventType::Shown, w);
      break;
    case Action::Quit: Queue(s, host::EventType::Quit, 0); break;
    case Action::Mouse: AddMouseMotion(ev.dx, ev.dy, ev.dz); break;
    case Action::Button: SetMouseButton(ev.button, ev.down); break;
  }
}

void FireDue(State& s) {
  // The current tick is the one after those ended, so an event for tick 1 is due at the very first
  // poll. The comparisons below use <=, so an event added for a tick or present already past fires
  // at the next poll instead of being lost.
  const uint64_t tick = s.ticksEnded + 1;
  size_t kept = 0;
  for (size_t i = 0; i < s.scheduled.size(); ++i) {
    const ScheduledEvent& e = s.scheduled[i];
    bool due = e.trigger == ScheduledEvent::Trigger::AtTick ? e.n <= tick : e.n <= s.presents;
    if (due) {
      ScriptedEvent ev = e.event;  // Fire may not touch the list, but copy to be safe
      Fire(s, ev);
    } else {
      // Events not yet due move down in place and keep their order. If the second and third of
      // five fire, the first, fourth and fifth end in slots 0, 1 and 2; kept never passes i, so no
      // unread entry is overwritten.
      s.scheduled[kept++] = e;
    }
  }
  s.scheduled.resize(kept);
}

// Seconds that one tick adds to the clock: 0.02 at 50 Hz. A screen without a refresh rate uses the
// assumed one, which also avoids dividing by zero.
double FramePeriod(const State& s) {
  return 1.0 / (s.screen.refreshHz > 0 ? s.screen.refreshHz : host::kAssumedRefreshHz);
}

}  // namespace

void Reset(bool readEnvironment) {
  State& s = S();
  // Must come before the state is replaced: the new State would lose the FILE pointer and leave
  // the sink writing to a file nobody closes.
  CloseTrace(s);
  s = State();
  // Marks the host as started, so the next Started call does not read the environment when the
  // caller did not ask for it.
  s.started = true;
  RegisterAtExit();
  if (readEnvironment) StartFromEnvironment(s);
}

bool LoadScript(const std::string& text, std::string* error) {
  // Parsed into a local first, so malformed text leaves the host's state as it was.
  Script script;
  std::string reason;
  if (!ParseScript(text, &script, &reason)) {
    if (error) *error = reason;
    return false;
  }
  if (!Apply(Started(), script, &reason)) {
    if (error) *error = reason;
    return false;
  }
  return true;
}

bool LoadScriptFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadScript(text.str(), error);
}

void SetScreen(int width, int height, int refreshHz) {
  Started().screen = {width, height, refreshHz};
}

void PushEventAtTick(uint64_t tick, const ScriptedEvent& event) {
  Started().scheduled.push_back({ScheduledEvent::Trigger::AtTick, tick, event});
}

void PushEventAfterPresent(uint64_t presents, const ScriptedEvent& event) {
  Started().scheduled.push_back({ScheduledEvent::Trigger::AfterPresent, presents, event});
}

void AddMouseMotion(int32_t dx, int32_t dy, int32_t dz) {
  hostinput::AddMotion(Started().mouse, dx, dy, dz);
}

void SetMouseButton(int button, bool down) {
  if (button < 0 || button > 3) return;
  // 0x80 is the high bit by which DirectInput marks a button or key as pressed.
  Started().mouse.buttons[button] = down ? 0x80 : 0;
}

// Changes the state without queueing an event, so a KeyDown delivered later for a key held this
// way is marked as a repeat.
void SetKeyDown(uint32_t dik, bool down) {
  if (dik > 255) return;
  Started().keys[dik] = down ? 0x80 : 0;
}

void QueueMessageBoxAnswer(int answer) { Started().answers.push_back(answer); }
const std::vector<MessageBoxRecord>& MessageBoxes() { return Started().boxes; }

void SetFault(const std::string& name, int64_t count) { SetFaultIn(Started(), name, count); }

void KeepAllFrames(bool keep) { Started().keepAllFrames = keep; }
const std::vector<CapturedFrame>& Frames() { return Started().frames; }
// The pointer leads into the frame list: the next Present may overwrite that frame or move the
// list, so copy what must last longer.
const CapturedFrame* LastFrame() {
  State& s = Started();
  return s.frames.empty() ? nullptr : &s.frames.back();
}
uint64_t PresentCount() { return Started().presents; }

std::vector<WindowInfo> Windows() {
  State& s = Started();
  std::vector<WindowInfo> out;
  for (const Window& w : s.windows) {
    WindowInfo info{w.id, w.title, w.x, w.y, w.width, w.height, w.visible, w.fullscreen, s.focused == w.id, w.fill};
    // Only the reported rectangle changes; the stored one is kept and is reported again once full
    // screen is turned off.
    if (w.fullscreen) {
      info.x = info.y = 0;
      info.width = s.screen.width;
      info.height = s.screen.height;
    }
    out.push_back(info);
  }
  return out;
}
bool CursorVisible() { return Started().cursorVisible; }
bool RelativeMouse() { return Started().relativeMouse; }

double Now() { return Started().clock; }
void AdvanceClock(double seconds) {
  if (seconds > 0) Started().clock += seconds;
}
uint64_t TicksEnded() { return Started().ticksEnded; }

}  // namespace headless

namespace host {

using headless::Started;
using headless::State;

bool Start() {
  Started();
  return true;
}

const char* StartError() { return ""; }

DisplayMode GetDisplayMode() { return Started().screen; }

WindowId CreateWindow(const char* titleUtf8, int x, int y, int width, int height) {
  State& s = Started();
  headless::Window w;
  // Ids count upwards and are not taken back on destruction, so an old id does not come to name a
  // newer window before a Reset.
  w.id = s.nextWindow++;
  w.title = titleUtf8 ? titleUtf8 : "";
  w.x = x;
  w.y = y;
  w.width = width > 0 ? width : 0;
  w.height = height > 0 ? height : 0;
  w.visible = false;
  w.fullscreen = false;
  s.windows.push_back(w);
  return w.id;
}

void DestroyWindow(WindowId window) {
  State& s = Started();
  // The focus is simply cleared: no FocusLost is queued for a window that is gone, and no other
  // window takes the focus over.
  if (hostwindows::Forget(s.windows, s.pending, window) && s.focused == window) s.focused = 0;
}

void SetWindowVisible(WindowId window, bool visible) {
  State& s = Started();
  headless::Window* w = headless::FindWindow(s, window);
  // Asking for the visibility a window already has must not move the focus or queue its events
  // again.
  if (!w || w->visible == visible) return;
  w->visible = visible;
  // As a window manager does; the headless host always has the keyboard.
  hostinput::FocusOnVisible(s.focused, s.pending, window, visible, true);
}

void SetWindowRect(WindowId window, int x, int y, int width, int height) {
  headless::Window* w = headless::FindWindow(Started(), window);
  if (!w) return;
  w->x = x;
  w->y = y;
  w->width = width > 0 ? width : 0;
  w->height = height > 0 ? height : 0;
}

void SetFullscreen(WindowId window, bool fullscreen) {
  headless::Window* w = headless::FindWindow(Started(), window);
  if (w) w->fullscreen = fullscreen;
}

void FocusWindow(WindowId window) {
  State& s = Started();
  headless::Window* w = headless::FindWindow(s, window);
  if (!w || !w->visible || s.focused == window) return;
  hostinput::MoveFocus(s.focused, s.pending, window);
}

void SetCursorVisible(bool visible) { Started().cursorVisible = visible; }

// Each call either hands out one event or ends the tick. Due scripted events join the queue first,
// then the oldest entry is taken; only an empty queue advances the tick count and the clock. A
// program that stops polling before it gets false therefore stands still in fake time, apart from
// AdvanceClock.
bool PollEvent(Event* event) {
  State& s = Started();
  headless::FireDue(s);
  Event e;
  if (hostinput::Take(s.pending, &e)) {
    if (e.type == EventType::KeyDown || e.type == EventType::KeyUp) {
      // The key state follows delivery, so GetKeyboardState agrees with the events the program has
      // already seen. Down, down, up for one key gives repeat false, true, false. The mask keeps
      // the index within the 256 entries.
      uint8_t& key = s.keys[e.scanCode & 0xFF];
      e.repeat = e.type == EventType::KeyDown && key != 0;
      key = e.type == EventType::KeyDown ? 0x80 : 0;
    }
    if (event) *event = e;
    return true;
  }
  ++s.ticksEnded;
  s.clock += headless::FramePeriod(s);
  // With a limit of 100, the hundredth empty poll ends the process with status 3. _exit flushes no
  // stdio buffers, hence the explicit flushes.
  if (s.ticksEnded >= s.maxTicks) {
    fprintf(stderr, "headless: max-ticks reached\n");
    fflush(stderr);
    if (s.traceFile) fflush(s.traceFile);
    _exit(3);
  }
  return false;
}

void TakeMouseMotion(MouseSample* sample) {
  hostinput::TakeMotion(Started().mouse, sample);
}

void GetKeyboardState(uint8_t keys[256]) {
  if (keys) memcpy(keys, Started().keys, 256);
}

// Recorded for tests only; motion accumulates the same way in either mode.
void SetRelativeMouse(bool relative) { Started().relativeMouse = relative; }

int MessageBox(WindowId owner, const char* textUtf8, const char* captionUtf8, unsigned type) {
  State& s = Started();
  const char* text = textUtf8 ? textUtf8 : "";
  const char* caption = captionUtf8 ? captionUtf8 : "";
  int answer;
  if (!s.answers.empty()) {
    // A queued answer is returned without checking it against the box's buttons, so a script has
    // to queue one that fits the type.
    answer = s.answers.front();
    s.answers.pop_front();
  } else {
    answer = (type & headless::kMbTypeMask) == headless::kMbOk ? hostbox::kIdOk : 0;
  }
  // What the real host does when no box can be shown.
  if (answer == 0) hostbox::NotShown(caption, text);
  s.boxes.push_back({owner, text, caption, type, answer});
  TRACE_CALL("MessageBox(\"%s\", \"%s\", 0x%X) -> %d", text, caption, type, answer);
  return answer;
}

void Present(WindowId window, const Frame& frame) {
  State& s = Started();
  // Unless every frame is kept, the last frame's storage takes the new one: no allocation in a
  // steady run.
  // (CopyFrame refuses a frame before it writes anything.)
  const bool fresh = s.keepAllFrames || s.frames.empty();
  if (fresh) s.frames.emplace_back();
  headless::CapturedFrame& copy = s.frames.back();
  if (!headless::CopyFrame(frame, &copy)) {
    // Only an entry added by this call is removed; left in place, it would appear in Frames as an
    // empty picture. A reused entry still holds the previous frame.
    if (fresh) s.frames.pop_back();
    return;
  }
  // Counted only after a successful copy, so a refused frame uses up no number and brings no
  // AfterPresent event closer.
  copy.number = ++s.presents;
  copy.window = window;
  TRACE_CALL("host.Present %dx%d %s", frame.width, frame.height,
             frame.format == PixelFormat::R5G6B5 ? "R5G6B5" : "X8R8G8B8");
  if (!s.captureDir.empty()) {
    char name[32];
    // Frame 7 becomes /frame-0007.png, and numbers above 9999 simply grow longer. Even a 20-digit
    // number fits: 7 + 20 + 4 characters and the terminator make exactly 32.
    snprintf(name, sizeof name, "/frame-%04llu.png", (unsigned long long)copy.number);
    headless::WritePng(s.captureDir + name, copy);
  }
}

void FillWindow(WindowId window, uint32_t rgb) {
  State& s = Started();
  headless::Window* w = headless::FindWindow(s, window);
  if (!w) return;
  w->fill = rgb & 0xFFFFFF;
  TRACE_CALL("host.FillWindow 0x%06x", unsigned(w->fill));
}

// Returns at once and leaves the clock alone, since fake time moves only with ticks and
// AdvanceClock.
void WaitForVerticalBlank() {}

bool Fault(const char* name) {
  if (!name) return false;
  State& s = Started();
  for (headless::Fault& fault : s.faults) {
    if (fault.name != name) continue;
    // Tested before the decrement: a used-up count taken below 0 would turn into a fault that is
    // always on. A count of 2 gives true, true, then false.
    if (fault.count == 0) return false;
    if (fault.count > 0) --fault.count;
    return true;
  }
  return false;
}

double Now() { return Started().clock; }

}  // namespace host
