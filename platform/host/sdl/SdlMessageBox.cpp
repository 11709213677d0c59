// Message boxes with the buttons the MB_* type names.
#include "SdlHost.h"
#include "host/MessageBoxButtons.h"

namespace {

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
  if (!s.ok) return hostbox::NotShown(caption, text);

  const hostbox::Buttons b = hostbox::ButtonsFor(type);

  SDL_MessageBoxButtonData data[3];
  for (int i = 0; i < b.count; ++i) {
    data[i].flags = 0;
    if (i == b.defaultIndex) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.button[i].id == b.escapeId) data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data[i].buttonid = b.button[i].id;
    data[i].text = b.button[i].text;
  }
  sdlhost::Window* w = sdlhost::Find(owner);
  SDL_MessageBoxData box = {};
  box.flags = IconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = w ? w->sdl : nullptr;
  box.title = caption;
  box.message = text;
  box.numbuttons = b.count;
  box.buttons = data;

  // A grabbed, hidden pointer could not reach the box's buttons.
  const bool relative = s.relativeWanted;
  if (relative) SDL_SetRelativeMouseMode(SDL_FALSE);
  if (!s.cursorVisible) SDL_ShowCursor(SDL_ENABLE);
  int pressed = -1;
  const int result = SDL_ShowMessageBox(&box, &pressed);
  if (!s.cursorVisible) SDL_ShowCursor(SDL_DISABLE);
  if (relative) sdlhost::ApplyRelativeMouse();

  if (result < 0) return hostbox::NotShown(caption, text);
  // Closed without a button: what Escape would give, else the last button (No for Yes/No).
  if (pressed < 0) pressed = b.escapeId ? b.escapeId : b.button[b.count - 1].id;
  return pressed;
}

}  // namespace host
