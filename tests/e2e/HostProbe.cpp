// A minimal program on the SDL host alone: a full-screen window showing the background colour as
// a 16-bit device would, every host event printed as one line, ended by Escape, a close request
// or a signal. The window test drives it where the whole program is not needed.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "host/Host.h"

namespace {

const char* Name(host::EventType t) {
  switch (t) {
    case host::EventType::KeyDown: return "KeyDown";
    case host::EventType::KeyUp: return "KeyUp";
    case host::EventType::CloseRequested: return "CloseRequested";
    case host::EventType::FocusGained: return "FocusGained";
    case host::EventType::FocusLost: return "FocusLost";
    case host::EventType::Hidden: return "Hidden";
    case host::EventType::Shown: return "Shown";
    case host::EventType::Quit: return "Quit";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (!host::Start()) {
    fprintf(stderr, "host_probe: %s\n", host::StartError());
    return 2;
  }
  host::DisplayMode mode = host::GetDisplayMode();
  printf("display %dx%d %d\n", mode.width, mode.height, mode.refreshHz);
  // The background 0x6464C8 as R5G6B5.
  std::vector<uint16_t> pixels(size_t(mode.width) * size_t(mode.height), uint16_t(12 << 11 | 25 << 5 | 24));
  host::Frame frame{pixels.data(), mode.width, mode.height, mode.width * 2, host::PixelFormat::R5G6B5};

  host::WindowId window = host::CreateWindow("host_probe", 0, 0, mode.width, mode.height);
  if (!window) {
    fprintf(stderr, "host_probe: no window\n");
    return 2;
  }
  host::SetFullscreen(window, true);
  host::SetWindowVisible(window, true);
  host::FocusWindow(window);
  host::SetCursorVisible(false);
  host::SetRelativeMouse(true);
  printf("window %d\n", window);
  fflush(stdout);

  const bool messageBox = argc > 1 && !strcmp(argv[1], "--message-box");
  int status = -1;
  long frames = 0;
  const double started = host::Now();
  while (status < 0) {
    host::Event e;
    while (host::PollEvent(&e)) {
      if (e.type == host::EventType::KeyDown || e.type == host::EventType::KeyUp)
        printf("%s 0x%02X 0x%02X%s\n", Name(e.type), e.virtualKey, e.scanCode, e.repeat ? " repeat" : "");
      else
        printf("%s %d\n", Name(e.type), e.window);
      if ((e.type == host::EventType::KeyDown && e.virtualKey == 0x1B) ||
          e.type == host::EventType::CloseRequested || e.type == host::EventType::Quit)
        status = 0;
    }
    host::MouseSample m;
    host::TakeMouseMotion(&m);
    if (m.dx || m.dy || m.dz) printf("mouse %d %d %d\n", m.dx, m.dy, m.dz);
    fflush(stdout);
    host::Present(window, frame);
    host::WaitForVerticalBlank();
    if (++frames == 5 && messageBox)
      printf("answer %d\n", host::MessageBox(window, "Продолжить?", "host_probe", 0x24));
  }
  const double seconds = host::Now() - started;
  printf("presented %ld frames in %.2f s (%.0f fps)\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
  host::DestroyWindow(window);
  return status;
}
