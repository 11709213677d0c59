// A stand-in program for the entry point: exits 0 when main handed WinMain what the system
// would, and the static initialiser below got the screen size before main ran.
#include <windows.h>

#include <stdio.h>
#include <string.h>

static int g_screenWidth = GetSystemMetrics(SM_CXSCREEN);
static int g_screenHeight = GetSystemMetrics(SM_CYSCREEN);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  bool ok = instance == GetModuleHandleA(nullptr) && previous == nullptr && commandLine &&
            strcmp(commandLine, "") == 0 && showCommand == SW_SHOWDEFAULT && g_screenWidth == 1280 &&
            g_screenHeight == 1024;
  if (!ok) fprintf(stderr, "WinMain got unexpected arguments or screen %dx%d\n", g_screenWidth, g_screenHeight);
  return ok ? 0 : 1;
}
