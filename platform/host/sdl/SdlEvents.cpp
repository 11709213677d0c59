// SDL events to host events, the mouse counts and the keyboard state.
#include <string.h>

#include "SdlHost.h"
#include "host/Keys.h"

namespace sdlhost {
namespace {

void Push(State& s, host::EventType type, host::WindowId window) { hostinput::Push(s.queue, type, window); }

// Queues an event only when it changes the recorded flag, so a minimise followed by a hide gives
// one Hidden. Windows not in our list are ignored.
void OnWindowEvent(State& s, const SDL_WindowEvent& we) {
  Window* w = Find(host::WindowId(we.windowID));
  if (!w) return;
  switch (we.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      if (!w->visible) {
        w->visible = true;
        Push(s, host::EventType::Shown, w->id);
      }
      break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      if (w->visible) {
        w->visible = false;
        Push(s, host::EventType::Hidden, w->id);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!w->focused) {
        w->focused = true;
        Push(s, host::EventType::FocusGained, w->id);
        ApplyRelativeMouse();
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (w->focused) {
        w->focused = false;
        // Clears the polled array only; no KeyUp is queued for keys that were held.
        ReleaseAllKeys();
        Push(s, host::EventType::FocusLost, w->id);
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Push(s, host::EventType::CloseRequested, w->id);
      break;
    default:
      break;
  }
}

// Feeds both views of the keyboard: the array GetKeyboardState copies and the event queue. Keys
// without a mapping reach neither.
void OnKey(State& s, const SDL_KeyboardEvent& ke) {
  // SDL's scancodes are the USB HID usages.
  keys::KeyCodes codes;
  if (!keys::FromUsbUsage(ke.keysym.scancode, &codes)) return;
  const bool down = ke.type == SDL_KEYDOWN;
  // The mask keeps the index inside the 256 entries. A repeated key down just stores 0x80 again.
  s.keys[codes.scanCode & 0xFF] = down ? 0x80 : 0;
  host::Event e{};
  e.type = down ? host::EventType::KeyDown : host::EventType::KeyUp;
  e.window = host::WindowId(ke.windowID);
  e.virtualKey = codes.virtualKey;
  e.scanCode = codes.scanCode;
  e.repeat = ke.repeat != 0;
  s.queue.push_back(e);
}

// Right comes before middle here, unlike SDL's own numbering, so the value cannot be derived by
// subtraction. Buttons outside the list give -1, which Pump drops.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

}  // namespace

void ReleaseAllKeys() { memset(S().keys, 0, sizeof S().keys); }

void Pump() {
  State& s = S();
  if (!s.ok) return;
  // Taken before SDL's events, so Quit is queued ahead of those this call collects. It belongs to
  // no window, hence 0.
  if (TakeQuitSignal()) Push(s, host::EventType::Quit, 0);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_WINDOWEVENT: OnWindowEvent(s, ev.window); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: OnKey(s, ev.key); break;
      case SDL_MOUSEMOTION: hostinput::AddMotion(s.mouse, ev.motion.xrel, ev.motion.yrel, 0); break;
      case SDL_MOUSEWHEEL: {
        // A flipped wheel reports the opposite sign, so it is negated back: y of -1 becomes one
        // notch up.
        int32_t notches = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        hostinput::AddMotion(s.mouse, 0, 0, int64_t(notches) * hostinput::kWheelDelta);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int i = ButtonIndex(ev.button.button);
        if (i >= 0) s.mouse.buttons[i] = ev.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        break;
      }
      default:
        // SDL_QUIT included: a closed window already came as CloseRequested and a signal
        // is taken from our own handler.
        break;
    }
  }
}

}  // namespace sdlhost

namespace host {

// Pumps on every call, even with events still queued; new ones join the back.
bool PollEvent(Event* event) {
  sdlhost::State& s = sdlhost::Started();
  sdlhost::Pump();
  return hostinput::Take(s.queue, event);
}

// Pumping here also queues window and key events, which wait for PollEvent.
void TakeMouseMotion(MouseSample* sample) {
  sdlhost::State& s = sdlhost::Started();
  sdlhost::Pump();
  hostinput::TakeMotion(s.mouse, sample);
}

void GetKeyboardState(uint8_t keys[256]) {
  sdlhost::State& s = sdlhost::Started();
  sdlhost::Pump();
  // Copied after the pump, so the array includes everything SDL had ready. A null `keys` still
  // pumps.
  if (keys) memcpy(keys, s.keys, 256);
}

}  // namespace host
