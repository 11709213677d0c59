// A host that cannot start, as the real one without a display: every call is harmless and
// Start() says why it failed. With it, the entry point must report and return 1 at once, after
// the static initialiser below got a 0 x 0 screen without crashing or blocking.
#include <windows.h>

#include <stdio.h>

#include "host/Host.h"

namespace host {

bool Start() { return false; }
const char* StartError() { return "no display for the test"; }
DisplayMode GetDisplayMode() { return DisplayMode{0, 0, 0}; }
WindowId CreateWindow(const char*, int, int, int, int) { return 0; }
void DestroyWindow(WindowId) {}
void SetWindowVisible(WindowId, bool) {}
void SetWindowRect(WindowId, int, int, int, int) {}
void SetFullscreen(WindowId, bool) {}
void FocusWindow(WindowId) {}
void SetCursorVisible(bool) {}
bool PollEvent(Event*) { return false; }
void TakeMouseMotion(MouseSample* sample) {
  if (sample) *sample = MouseSample{};
}
void GetKeyboardState(uint8_t keys[256]) {
  for (int i = 0; i < 256; ++i) keys[i] = 0;
}
void SetRelativeMouse(bool) {}
int MessageBox(WindowId, const char*, const char*, unsigned) { return 0; }
void Present(WindowId, const Frame&) {}
void FillWindow(WindowId, uint32_t) {}
void WaitForVerticalBlank() {}
bool CreateGlContext(WindowId, GlContext*) { return false; }
void UseGlContext(const GlContext&) {}
void DestroyGlContext(const GlContext&) {}
void GetGlWindowSize(WindowId, int* width, int* height) { *width = *height = 0; }
void SwapGlWindow(WindowId, bool) {}
bool Fault(const char*) { return false; }
double Now() { return 0; }

}  // namespace host

static int g_width = GetSystemMetrics(SM_CXSCREEN);
static int g_height = GetSystemMetrics(SM_CYSCREEN);
static bool g_checked = [] {
  if (g_width != 0 || g_height != 0) fprintf(stderr, "screen %dx%d without a display\n", g_width, g_height);
  return true;
}();

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  fprintf(stderr, "WinMain ran without a display\n");
  return 0;
}
