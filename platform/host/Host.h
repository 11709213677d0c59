// The one seam between the platform layer and the outside world. Three hosts implement it:
// host/sdl (a real window, full screen, relative mouse, keyboard, paced present),
// host/headless (no display: scripted events, input, message-box answers and faults, captured
// frames) and host/web (a browser page: a canvas, pointer lock, animation-frame present; it
// yields to the browser inside PollEvent, WaitForVerticalBlank and MessageBox). A program is
// linked with exactly one of them. Everything here runs on the program's one thread.
//
// Conventions: texts are UTF-8 (the Win32 layer converts from the ANSI code page); sizes and
// positions are pixels on the primary display, origin top-left.
#pragma once

#include <stdint.h>

namespace host {

// Starts the host on first use. The program reads the screen size from static initialisers,
// before main, so every function below starts the host itself when needed; the start happens
// once, in a defined order, whoever calls first. Returns false when there is no display; the
// reason is in StartError(). A host that failed to start answers every call harmlessly.
bool Start();
const char* StartError();

struct DisplayMode {
  int width;
  int height;
  int refreshHz;  // 0 when the display does not say
};
DisplayMode GetDisplayMode();
// The rate taken for a display that does not say (Xvfb): what the adapter reports, and the pace
// of a present that waits for a retrace there, as a Windows present at the default interval would.
constexpr int kAssumedRefreshHz = 60;

// A native window. 0 is "no window".
typedef int WindowId;
// Created hidden; the rectangle is the outer (frame) rectangle the program asked for.
WindowId CreateWindow(const char* titleUtf8, int x, int y, int width, int height);
void DestroyWindow(WindowId window);
void SetWindowVisible(WindowId window, bool visible);
void SetWindowRect(WindowId window, int x, int y, int width, int height);
// Full screen at the display's size (a full-screen device) or back to the window rectangle.
void SetFullscreen(WindowId window, bool fullscreen);
// Raise the window and give it the keyboard focus, where the host can.
void FocusWindow(WindowId window);
void SetCursorVisible(bool visible);

enum class EventType {
  KeyDown,
  KeyUp,
  CloseRequested,  // the window manager's close, or the X close request
  FocusGained,
  FocusLost,
  Hidden,     // unmapped or minimised
  Shown,      // mapped or restored
  Quit,       // the host itself is asked to end (a signal); no window is named
};

struct Event {
  EventType type;
  WindowId window;
  uint32_t virtualKey;  // key events: Windows virtual-key code (VK_*)
  uint32_t scanCode;    // key events: set-1 scan code with 0x80 for extended keys (DIK_*)
  bool repeat;          // key events: auto-repeat
};
// Takes the next event without waiting; false when there is none.
bool PollEvent(Event* event);

// The system mouse as DirectInput reads it: motion in counts accumulated since the previous
// call (and cleared by it), wheel in its units, buttons 0x80 while pressed.
struct MouseSample {
  int32_t dx;
  int32_t dy;
  int32_t dz;
  uint8_t buttons[4];
};
void TakeMouseMotion(MouseSample* sample);
// Keys currently down, indexed by DIK code, 0x80 when down.
void GetKeyboardState(uint8_t keys[256]);
// Raw relative motion, also with the pointer at the edge of the screen.
void SetRelativeMouse(bool relative);

// A modal message box. type carries the MB_* button and icon bits. Returns the IDOK..IDNO of
// the button pressed, or 0 when no box can be shown (the host then prints the text to stderr).
int MessageBox(WindowId owner, const char* textUtf8, const char* captionUtf8, unsigned type);

enum class PixelFormat { R5G6B5, X8R8G8B8 };
struct Frame {
  const void* pixels;
  int width;
  int height;
  int pitch;  // bytes per row
  PixelFormat format;
};
// Shows a finished frame in the window, scaled to it if the sizes differ.
void Present(WindowId window, const Frame& frame);
// Paints the whole window one colour, 0x00RRGGBB: the class background, erased before anything
// is presented (a window without a device shows only this).
void FillWindow(WindowId window, uint32_t rgb);
// Waits for the display's next retrace: at the display's refresh rate, or on a 60 Hz grid where
// the display reports none (the rate the adapter then reports). The headless host returns at once.
void WaitForVerticalBlank();

// An OpenGL 3.3 core context for the GL device (platform/gl), which loads every GL entry point
// through getProcAddress (nothing links against libGL). The SDL host makes one for its window
// and presents by swapping; the headless host makes one on EGL's surfaceless platform, with no
// window surface, and the device presents the frame read back through Present above. A host
// without GL answers false, and the device draws in software.
struct GlContext {
  void* handle;                                 // the host's own; null for "none"
  void* (*getProcAddress)(const char* name);
  bool drawsToWindow;  // the default framebuffer is the window's; false: offscreen only
};
// Made current before it is returned. False when no context can be made.
bool CreateGlContext(WindowId window, GlContext* context);
// Makes the context current again (more than one device may exist); cheap when it is.
void UseGlContext(const GlContext& context);
void DestroyGlContext(const GlContext& context);
// The size of the window's default framebuffer in pixels; 0 x 0 without one.
void GetGlWindowSize(WindowId window, int* width, int* height);
// Shows what was drawn into the window's default framebuffer. With waitForRetrace, the swap waits
// for the retrace where the display has one (WaitForVerticalBlank then returns at once); where
// it has none, WaitForVerticalBlank paces as for a software frame.
void SwapGlWindow(WindowId window, bool waitForRetrace);

// Scripted faults: true when the test script asks the named operation to fail now (e.g.
// "Direct3DCreate9", "CreateDevice", "Reset", "BeginScene", "DirectInput8Create",
// "CreateDevice.mouse", "CreateDevice.keyboard"). The SDL host never fails on purpose.
bool Fault(const char* name);

// Monotonic seconds, for pacing and GetTickCount.
double Now();

}  // namespace host
