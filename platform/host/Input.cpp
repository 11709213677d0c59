/*
 * Keeps a host's event queue, mouse motion and window focus, all of it owned by the caller and
 * passed in by reference. The focus functions change the focused window and queue the matching
 * event together, so a reader of the queue sees each change. Motion adds up until TakeMotion hands
 * it over and clears it.
 */
#include "Input.h"

namespace hostinput {
namespace {

// The sums are made in 64 bits, so 2147483600 + 100 stops at INT32_MAX instead of wrapping
// negative.
int32_t Saturate(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

}  // namespace

void Push(Queue& queue, host::EventType type, host::WindowId window) {
  host::Event e{};
  e.type = type;
  e.window = window;
  queue.push_back(e);
}

// A null event still removes the front entry.
bool Take(Queue& queue, host::Event* event) {
  if (queue.empty()) return false;
  if (event) *event = queue.front();
  queue.pop_front();
  return true;
}

// Rebuilds the queue so that the remaining events keep their order.
void DropWindow(Queue& queue, host::WindowId window) {
  Queue kept;
  for (const host::Event& e : queue)
    if (e.window != window) kept.push_back(e);
  queue.swap(kept);
}

void AddMotion(host::MouseSample& mouse, int64_t dx, int64_t dy, int64_t dz) {
  mouse.dx = Saturate(mouse.dx + dx);
  mouse.dy = Saturate(mouse.dy + dy);
  mouse.dz = Saturate(mouse.dz + dz);
}

// Only the motion is cleared; buttons are a state and stay as they are.
void TakeMotion(host::MouseSample& mouse, host::MouseSample* sample) {
  if (sample) *sample = mouse;
  mouse.dx = mouse.dy = mouse.dz = 0;
}

// Showing a window never takes focus from another one.
void FocusOnVisible(host::WindowId& focused, Queue& queue, host::WindowId window, bool visible,
                    bool hostHasKeyboard) {
  if (visible && focused == 0 && hostHasKeyboard) {
    focused = window;
    Push(queue, host::EventType::FocusGained, window);
  } else if (!visible && focused == window) {
    focused = 0;
    Push(queue, host::EventType::FocusLost, window);
  }
}

// The loss is queued before the gain, also when window already has the focus.
void MoveFocus(host::WindowId& focused, Queue& queue, host::WindowId window) {
  if (focused) Push(queue, host::EventType::FocusLost, focused);
  focused = window;
  Push(queue, host::EventType::FocusGained, window);
}

}  // namespace hostinput
