// Asks a window to close the way a window manager does: a WM_DELETE_WINDOW client message.
// There is no stock command for it without a window manager (xdotool windowclose destroys the
// window under its owner instead).
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: xclose WINDOW-ID\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long id = strtoul(argv[1], &end, 0);
  if (!end || *end || id == 0) {
    fprintf(stderr, "xclose: bad window id '%s'\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "xclose: cannot open the display\n");
    return 2;
  }
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(id);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status ok = XSendEvent(display, Window(id), False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return ok ? 0 : 1;
}
