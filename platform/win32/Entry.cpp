// The process entry of the Linux build: main calls the program's WinMain as the system's
// start-up code would. The program reads no command line, so it gets an empty one.
#include <windows.h>

#include <stdio.h>

#include "host/Host.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

int main() {
  // Without a display there is nothing to run on. The program's static initialisers have
  // already asked for the screen size by now and got 0 x 0.
  if (!host::Start()) {
    const char* why = host::StartError();
    fprintf(stderr, "%s\n", why && *why ? why : "no display");
    return 1;
  }
  static char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
