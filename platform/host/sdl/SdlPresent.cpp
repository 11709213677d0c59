// A software frame into the window's surface (X shared memory), and pacing to the display.
#include <errno.h>
#include <time.h>

#include <vector>

#include "Blit.h"
#include "Pacing.h"
#include "SdlHost.h"

namespace host {

void Present(WindowId window, const Frame& frame) {
  sdlhost::Window* w = sdlhost::Find(window);
  if (!w || !w->visible) return;
  SDL_Surface* surface = SDL_GetWindowSurface(w->sdl);
  if (!surface || !surface->pixels) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;

  const Uint32 format = surface->format->format;
  if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
    blit::Blit(frame, surface->pixels, surface->pitch, surface->w, surface->h, blit::Target::XRGB8888);
  } else if (format == SDL_PIXELFORMAT_RGB565) {
    blit::Blit(frame, surface->pixels, surface->pitch, surface->w, surface->h, blit::Target::RGB565);
  } else {
    // An unusual visual: through XRGB8888 and SDL's own converter.
    std::vector<uint32_t> tmp(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    if (blit::Blit(frame, tmp.data(), surface->w * 4, surface->w, surface->h, blit::Target::XRGB8888))
      SDL_ConvertPixels(surface->w, surface->h, SDL_PIXELFORMAT_RGB888, tmp.data(), surface->w * 4,
                        format, surface->pixels, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(w->sdl);
}

// Nothing on this path waits for the retrace, so the wait is a sleep to the next tick of a
// 1/refresh grid that starts at the first call.
void WaitForVerticalBlank() {
  sdlhost::State& s = sdlhost::Started();
  if (!s.ok || s.mode.refreshHz <= 0) return;
  const double period = 1.0 / s.mode.refreshHz;
  const double now = Now();
  if (s.vblankOrigin < 0) s.vblankOrigin = now;
  const double next = pacing::NextRetrace(s.vblankOrigin, now, period);
  timespec deadline;
  deadline.tv_sec = time_t(next);
  deadline.tv_nsec = long((next - double(deadline.tv_sec)) * 1e9);
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace host
