// The process entry of the web build: as the Linux build's (platform/win32/Entry.cpp), and the
// page learns how the program ended. window.tessarok.exitCode is null while the program runs.
#include <windows.h>

#include <emscripten.h>
#include <stdio.h>

#include "host/Host.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

// clang-format off
EM_JS(void, ReportEnd, (int code, const char* why), {
  if (!window.tessarok) window.tessarok = {frames: 0};
  window.tessarok.exitCode = code;
  var status = document.getElementById('status');
  var text = 'ended';
  if (code) text += ' (exit code ' + code + ')';
  if (why) text += ': ' + UTF8ToString(why);
  if (status) status.textContent = text;
  document.body.classList.add('ended');
  if (document.pointerLockElement) document.exitPointerLock();
});
// clang-format on

}  // namespace

int main() {
  if (!host::Start()) {
    const char* why = host::StartError();
    fprintf(stderr, "%s\n", why && *why ? why : "no display");
    ReportEnd(1, why);
    return 1;
  }
  static char commandLine[] = "";
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  // The workers stay parked; the page stays as it is.
  ReportEnd(code, nullptr);
  return code;
}
