// What every host keeps of its input between the program's calls, wherever it hears it from
// (a window system, the page, a test script): the events not yet handed out, the mouse counts,
// and the keyboard focus where the host decides it itself (headless, web; a real window's comes
// from the window manager).
#pragma once

#include <stdint.h>

#include <deque>

#include "host/Host.h"

namespace hostinput {

constexpr int32_t kWheelDelta = 120;  // one notch, in the units DirectInput reports

typedef std::deque<host::Event> Queue;

void Push(Queue& queue, host::EventType type, host::WindowId window);
// PollEvent's hand-out: the oldest event, false when there is none.
bool Take(Queue& queue, host::Event* event);
// Nothing is delivered for a window that no longer exists.
void DropWindow(Queue& queue, host::WindowId window);

// Saturates rather than wraps: a runaway source must not turn into motion the other way.
void AddMotion(host::MouseSample& mouse, int64_t dx, int64_t dy, int64_t dz);
// TakeMouseMotion: the counts since the previous call, cleared; the buttons stay as they are.
void TakeMotion(host::MouseSample& mouse, host::MouseSample* sample);

// A window that appears while nothing has the focus takes it, where the host has the keyboard;
// one that disappears gives it up. The program learns either only through the event.
void FocusOnVisible(host::WindowId& focused, Queue& queue, host::WindowId window, bool visible,
                    bool hostHasKeyboard);
// Gives the focus to window, the one that had it losing it first.
void MoveFocus(host::WindowId& focused, Queue& queue, host::WindowId window);

}  // namespace hostinput
