// GL for the SDL host: the window's own OpenGL 3.3 core context (windows are made with
// SDL_WINDOW_OPENGL whenever the GL device may be chosen, see SdlWindow.cpp), presented by a
// swap, with vsync where the display has a refresh rate and the device's interval asks for it.
#include "SdlHost.h"

namespace host {

bool CreateGlContext(WindowId window, GlContext* context) {
  sdlhost::Window* w = sdlhost::Find(window);
  if (!context || !w || !(SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_OPENGL)) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  // The device draws into its own framebuffer object; the window's needs colour only.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext c = SDL_GL_CreateContext(w->sdl);
  if (!c) return false;
  if (SDL_GL_MakeCurrent(w->sdl, c) != 0) {
    SDL_GL_DeleteContext(c);
    return false;
  }
  sdlhost::State& s = sdlhost::S();
  SDL_GL_SetSwapInterval(0);
  s.swapPaced = false;
  s.vsyncRefused = false;
  s.glWindow = w->sdl;
  context->handle = c;
  context->getProcAddress = SDL_GL_GetProcAddress;
  context->drawsToWindow = true;
  return true;
}

void UseGlContext(const GlContext& context) {
  sdlhost::State& s = sdlhost::S();
  if (context.handle && s.glWindow && SDL_GL_GetCurrentContext() != context.handle)
    SDL_GL_MakeCurrent(s.glWindow, SDL_GLContext(context.handle));
}

void DestroyGlContext(const GlContext& context) {
  if (!context.handle) return;
  sdlhost::State& s = sdlhost::S();
  SDL_GL_MakeCurrent(s.glWindow, nullptr);
  SDL_GL_DeleteContext(SDL_GLContext(context.handle));
  s.swapPaced = false;
}

void GetGlWindowSize(WindowId window, int* width, int* height) {
  sdlhost::Window* w = sdlhost::Find(window);
  *width = *height = 0;
  if (w) SDL_GL_GetDrawableSize(w->sdl, width, height);
}

void SwapGlWindow(WindowId window, bool waitForRetrace) {
  sdlhost::Window* w = sdlhost::Find(window);
  if (!w || !w->visible) return;
  // A swap that waits for the retrace paces the frames itself; without a refresh rate there is
  // no retrace to wait for (Xvfb), and WaitForVerticalBlank keeps pacing as for a software frame.
  sdlhost::State& s = sdlhost::S();
  const bool want = waitForRetrace && s.mode.refreshHz > 0 && !s.vsyncRefused;
  if (want != s.swapPaced) {
    if (SDL_GL_SetSwapInterval(want ? 1 : 0) == 0) s.swapPaced = want;
    else if (want) s.vsyncRefused = true;
  }
  sdlhost::CountFrame();
  SDL_GL_SwapWindow(w->sdl);
}

}  // namespace host
