// A software frame into the window's surface (X shared memory), and pacing to the display.
#include <stdio.h>
#include <stdlib.h>
#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "Blit.h"
#include "Pacing.h"
#include "SdlHost.h"

namespace sdlhost {
namespace {

// With TESSAROK_HOST_STATS set, the frame rate of the whole run goes to stderr at exit; with
// TESSAROK_HOST_FRAMES=FILE, FILE holds the number of frames presented so far, rewritten at each
// one. The only ways to see the real window's pace from outside (the window test waits on it).
struct PresentStats {
  uint64_t frames = 0;
  double first = -1.0;
  bool print = false;
  int countFile = -1;
  bool checked = false;
};
PresentStats g_stats;

void PrintStats() {
  const double seconds = host::Now() - g_stats.first;
  fprintf(stderr, "host: %llu frames in %.2f s (%.1f fps)\n", (unsigned long long)g_stats.frames, seconds,
          seconds > 0 ? double(g_stats.frames) / seconds : 0.0);
}

}  // namespace

void CountFrame() {
  if (!g_stats.checked) {
    g_stats.checked = true;
    g_stats.print = getenv("TESSAROK_HOST_STATS") != nullptr;
    if (g_stats.print) atexit(PrintStats);
    if (const char* path = getenv("TESSAROK_HOST_FRAMES"))
      g_stats.countFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  if (!g_stats.print && g_stats.countFile < 0) return;
  if (g_stats.frames++ == 0) g_stats.first = host::Now();
  if (g_stats.countFile >= 0) {
    // The count only grows, so writing it over the last one from the start never leaves a tail.
    char text[24];
    const int n = snprintf(text, sizeof text, "%llu\n", (unsigned long long)g_stats.frames);
    if (pwrite(g_stats.countFile, text, size_t(n), 0) != n) {
    }
  }
}

}  // namespace sdlhost

namespace host {

void Present(WindowId window, const Frame& frame) {
  sdlhost::CountFrame();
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

void FillWindow(WindowId window, uint32_t rgb) {
  sdlhost::Window* w = sdlhost::Find(window);
  if (!w || !w->visible) return;
  SDL_Surface* surface = SDL_GetWindowSurface(w->sdl);
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  SDL_UpdateWindowSurface(w->sdl);
}

// Nothing on this path waits for the retrace, so the wait is a sleep to the next tick of a
// 1/refresh grid that starts at the first call; 60 Hz where the display reports no rate (Xvfb,
// some remote displays).
void WaitForVerticalBlank() {
  sdlhost::State& s = sdlhost::Started();
  if (!s.ok || s.swapPaced) return;
  const double period = pacing::RetracePeriod(s.mode.refreshHz);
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
