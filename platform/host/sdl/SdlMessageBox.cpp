// Message boxes with the buttons the MB_* type names.
#include <stdio.h>

#include "SdlHost.h"

namespace {

// MB_* and ID* values as the program passes and expects them.
enum : int { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7,
             kIdTryAgain = 10, kIdContinue = 11 };

struct Button {
  int id;
  const char* text;
};

// The buttons in screen order; count 0 for an unknown type, which Windows shows as OK.
int ButtonsFor(unsigned type, Button out[3]) {
  switch (type & 0x0F) {
    case 1: out[0] = {kIdOk, "OK"}; out[1] = {kIdCancel, "Cancel"}; return 2;
    case 2: out[0] = {kIdAbort, "Abort"}; out[1] = {kIdRetry, "Retry"}; out[2] = {kIdIgnore, "Ignore"}; return 3;
    case 3: out[0] = {kIdYes, "Yes"}; out[1] = {kIdNo, "No"}; out[2] = {kIdCancel, "Cancel"}; return 3;
    case 4: out[0] = {kIdYes, "Yes"}; out[1] = {kIdNo, "No"}; return 2;
    case 5: out[0] = {kIdRetry, "Retry"}; out[1] = {kIdCancel, "Cancel"}; return 2;
    case 6: out[0] = {kIdCancel, "Cancel"}; out[1] = {kIdTryAgain, "Try Again"}; out[2] = {kIdContinue, "Continue"}; return 3;
    default: out[0] = {kIdOk, "OK"}; return 1;
  }
}

Uint32 IconFlags(unsigned type) {
  switch (type & 0xF0) {
    case 0x10: return SDL_MESSAGEBOX_ERROR;
    case 0x30: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

namespace host {

int MessageBox(WindowId owner, const char* textUtf8, const char* captionUtf8, unsigned type) {
  sdlhost::State& s = sdlhost::Started();
  const char* text = textUtf8 ? textUtf8 : "";
  const char* caption = captionUtf8 ? captionUtf8 : "";
  if (!s.ok) {
    fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
  }

  Button buttons[3];
  const int count = ButtonsFor(type, buttons);
  // Return takes the default button (MB_DEFBUTTON2/3); Escape takes Cancel where there is one,
  // or the lone OK, as on Windows.
  int defaultIndex = int((type >> 8) & 0x0F);
  if (defaultIndex >= count) defaultIndex = 0;
  int escapeId = 0;
  for (int i = 0; i < count; ++i)
    if (buttons[i].id == kIdCancel) escapeId = kIdCancel;
  if (count == 1) escapeId = kIdOk;

  SDL_MessageBoxButtonData data[3];
  for (int i = 0; i < count; ++i) {
    data[i].flags = 0;
    if (i == defaultIndex) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == escapeId) data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[i].buttonid = buttons[i].id;
    data[i].text = buttons[i].text;
  }
  sdlhost::Window* w = sdlhost::Find(owner);
  SDL_MessageBoxData box = {};
  box.flags = IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = w ? w->sdl : nullptr;
  box.title = caption;
  box.message = text;
  box.numbuttons = count;
  box.buttons = data;

  // A grabbed, hidden pointer could not reach the box's buttons.
  const bool relative = s.relativeWanted;
  if (relative) SDL_SetRelativeMouseMode(SDL_FALSE);
  if (!s.cursorVisible) SDL_ShowCursor(SDL_ENABLE);
  int pressed = -1;
  const int result = SDL_ShowMessageBox(&box, &pressed);
  if (!s.cursorVisible) SDL_ShowCursor(SDL_DISABLE);
  if (relative) sdlhost::ApplyRelativeMouse();

  if (result < 0) {
    fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
  }
  // Closed without a button: what Escape would give, else the last button (No for Yes/No).
  if (pressed < 0) pressed = escapeId ? escapeId : buttons[count - 1].id;
  return pressed;
}

}  // namespace host
