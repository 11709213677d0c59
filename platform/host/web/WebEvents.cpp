// The page's events: keys by their physical position, the mouse (relative motion only while the
// pointer is locked, which a click on the canvas takes), focus and visibility.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string.h>

#include "WebHost.h"
#include "host/Keys.h"

namespace webhost {
namespace {

// The loop gets the browser's attention at least this often where it waits for no frame (a lost
// device, a hidden tab): the page's handlers must run for the program to learn anything.
constexpr double kMaxRunSeconds = 0.008;
const char kCanvas[] = "#canvas";

// clang-format off
// Pointer lock needs a user gesture: the click itself, not a call from the loop.
EM_JS(void, InstallPointerLockOnClick, (), {
  var canvas = document.getElementById('canvas');
  canvas.addEventListener('click', function() {
    if (Module.tessarokWantsPointer && document.pointerLockElement !== canvas) canvas.requestPointerLock();
  });
});
EM_JS(void, SetWantsPointer, (int wanted), {
  Module.tessarokWantsPointer = !!wanted;
  if (!wanted && document.pointerLockElement) document.exitPointerLock();
});
// clang-format on

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  State& s = S();
  if (s.inMessageBox) return EM_FALSE;
  keys::KeyCodes codes;
  if (!keys::FromDomCode(e->code, &codes)) return EM_FALSE;
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  s.keys[codes.scanCode & 0xFF] = down ? 0x80 : 0;
  host::Event ev{};
  ev.type = down ? host::EventType::KeyDown : host::EventType::KeyUp;
  ev.window = s.focused;
  ev.virtualKey = codes.virtualKey;
  ev.scanCode = codes.scanCode;
  ev.repeat = e->repeat != 0;
  if (s.focused) s.queue.push_back(ev);
  return EM_TRUE;  // the page's own use of the key (scrolling, find) would fight the program
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void*) {
  // The lock is asked of the page itself: its pointerlockchange event is queued after the lock
  // is taken, so motion that comes right after the click would reach us before a flag kept from
  // that event said so, and be lost.
  EmscriptenPointerlockChangeEvent lock;
  if (emscripten_get_pointerlock_status(&lock) != EMSCRIPTEN_RESULT_SUCCESS || !lock.isActive) return EM_FALSE;
  State& s = S();
  hostinput::AddMotion(s.mouse, e->movementX, e->movementY, 0);
  return EM_TRUE;
}

EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void*) {
  // DOM buttons: 0 left, 1 middle, 2 right, 3 back; DirectInput: left, right, middle, fourth.
  static const int kIndex[] = {0, 2, 1, 3};
  if (e->button > 3) return EM_FALSE;
  S().mouse.buttons[kIndex[e->button]] = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 0x80 : 0;
  return EM_FALSE;  // the click must go on to take the pointer lock
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  State& s = S();
  // DOM wheel deltas grow downwards, DirectInput's upwards; one notch whatever the page's units.
  const int32_t notches = e->deltaY < 0 ? 1 : e->deltaY > 0 ? -1 : 0;
  hostinput::AddMotion(s.mouse, 0, 0, int64_t(notches) * hostinput::kWheelDelta);
  return EM_TRUE;
}

void LoseFocus(State& s) {
  if (!s.focused) return;
  ReleaseAllKeys();
  Push(host::EventType::FocusLost, s.focused);
  s.focused = 0;
}

// The first visible window takes the focus back.
void GainFocus(State& s) {
  if (s.focused || s.pageHidden) return;
  for (const Window& w : s.windows) {
    if (!w.visible) continue;
    hostinput::MoveFocus(s.focused, s.queue, w.id);
    return;
  }
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  State& s = S();
  s.pageFocused = type == EMSCRIPTEN_EVENT_FOCUS;
  if (s.pageFocused)
    GainFocus(s);
  else
    LoseFocus(s);
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  State& s = S();
  const bool hidden = e->hidden != 0;
  if (hidden == s.pageHidden) return EM_FALSE;
  s.pageHidden = hidden;
  for (const Window& w : s.windows)
    if (w.visible) Push(hidden ? host::EventType::Hidden : host::EventType::Shown, w.id);
  if (hidden)
    LoseFocus(s);
  else if (s.pageFocused)
    GainFocus(s);
  return EM_FALSE;
}

}  // namespace

void Push(host::EventType type, host::WindowId window) { hostinput::Push(S().queue, type, window); }

void ReleaseAllKeys() { memset(S().keys, 0, sizeof S().keys); }

void InstallEventHandlers() {
  const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  const char* doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(win, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(win, nullptr, EM_TRUE, OnKey);
  // While the pointer is locked its events go to the document, whatever is under it.
  emscripten_set_mousemove_callback(doc, nullptr, EM_TRUE, OnMouseMove);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouseButton);
  emscripten_set_mouseup_callback(doc, nullptr, EM_TRUE, OnMouseButton);
  emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, OnWheel);
  emscripten_set_focus_callback(win, nullptr, EM_TRUE, OnFocus);
  emscripten_set_blur_callback(win, nullptr, EM_TRUE, OnFocus);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
  InstallPointerLockOnClick();
}

}  // namespace webhost

namespace host {

bool PollEvent(Event* event) {
  webhost::State& s = webhost::Started();
  if (s.queue.empty() && s.ok && Now() - s.lastYield > webhost::kMaxRunSeconds) webhost::YieldToBrowser();
  return hostinput::Take(s.queue, event);
}

void TakeMouseMotion(MouseSample* sample) {
  hostinput::TakeMotion(webhost::Started().mouse, sample);
}

void GetKeyboardState(uint8_t keys[256]) {
  webhost::State& s = webhost::Started();
  if (keys) memcpy(keys, s.keys, 256);
}

void SetRelativeMouse(bool relative) {
  webhost::State& s = webhost::Started();
  s.relativeWanted = relative;
  if (s.ok) webhost::SetWantsPointer(relative);
}

}  // namespace host
