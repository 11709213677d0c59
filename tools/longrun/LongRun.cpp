// The long run: the real program on the headless host for many frames, with the device lost and
// reset every 1,000 frames and the mouse always moving, and its memory read at frame 1,000, every
// 10,000 frames and at the end. Memory that grows with the frame count shows up as a climb
// between the 1,000-frame figure and the last one.
//
//   longrun [FRAMES [WIDTH HEIGHT [DEMO_DIR]]]     defaults: 100000 320 240 <build>/demo
//
// The program's static initialisers ask for the screen size before main, so the screen has to
// come from a TESSAROK_HEADLESS script: the first start writes one and runs itself again. The
// events are then handed to the host one frame ahead from the trace sink, which sees every
// presented frame; that keeps the host's event list short however long the run is.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/Trace.h"
#include "host/Host.h"
#include "host/headless/Headless.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

constexpr uint64_t kLossEvery = 1000;
constexpr uint64_t kReportEvery = 10000;

struct Run {
  uint64_t frames = 100000;
  uint64_t handled = 0;  // the last present count the sink acted on
  uint64_t losses = 0;
  long rssAt1000 = -1;
  bool quitSent = false;
  double started = 0;
};
Run g_run;

// A /proc/self/status field in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKb(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const size_t n = strlen(field);
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, field, n) == 0 && line[n] == ':') {
      kb = strtol(line + n + 1, nullptr, 10);
      break;
    }
  }
  fclose(f);
  return kb;
}

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

headless::ScriptedEvent Event(headless::Action action) {
  headless::ScriptedEvent e;
  e.action = action;
  return e;
}

// Called for every trace line; acts once per presented frame.
void OnTrace(const char* line, void*) {
  if (strncmp(line, "host.Present ", 13) != 0) return;
  const uint64_t n = headless::PresentCount();
  if (n == g_run.handled) return;
  g_run.handled = n;
  // Due at the next PollEvent: both together, so the window is deactivated and active again
  // before the next TestCooperativeLevel, which then reports the loss and wants a Reset.
  if (n % kLossEvery == 0 && n < g_run.frames) {
    headless::PushEventAfterPresent(n, Event(headless::Action::FocusLost));
    headless::PushEventAfterPresent(n, Event(headless::Action::FocusGained));
    ++g_run.losses;
  }
  // A slow circle with a little jitter, so the camera never stands still.
  headless::ScriptedEvent move = Event(headless::Action::Mouse);
  const int phase = int(n / 250 % 4);
  move.dx = (phase == 0 ? 3 : phase == 2 ? -3 : 0) + int(n % 3) - 1;
  move.dy = (phase == 1 ? 2 : phase == 3 ? -2 : 0);
  headless::PushEventAfterPresent(n, move);
  if (n == 1000) g_run.rssAt1000 = StatusKb("VmRSS");
  if (n % kReportEvery == 0) {
    fprintf(stderr, "longrun: frame %llu  VmRSS %ld kB  VmHWM %ld kB  %.1f s\n",
            (unsigned long long)n, StatusKb("VmRSS"), StatusKb("VmHWM"), Seconds() - g_run.started);
  }
  if (n >= g_run.frames && !g_run.quitSent) {
    headless::ScriptedEvent esc = Event(headless::Action::Key);
    esc.vk = 0x1B;  // VK_ESCAPE: the program quits on it
    esc.dik = 0x01;
    headless::PushEventAfterPresent(n, esc);
    g_run.quitSent = true;
  }
}

// First start: writes the screen into a script and runs this program again with it.
int Restart(char** argv, unsigned width, unsigned height, uint64_t frames, const char* demo) {
  char path[] = "/tmp/tessarok-longrun-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    perror("longrun: mkstemp");
    return 2;
  }
  // Ticks run ahead of frames (several message passes per frame, and the lost frames);
  // the cap only stops a run whose quit never arrives.
  char script[128];
  const int len = snprintf(script, sizeof script, "screen %u %u\nmax-ticks %llu\n", width,
                           height, (unsigned long long)(frames * 8 + 100000));
  if (write(fd, script, size_t(len)) != len) return 2;
  close(fd);
  setenv("TESSAROK_HEADLESS", path, 1);
  setenv("TESSAROK_LONGRUN_CHILD", "1", 1);
  unsetenv("DISPLAY");
  if (chdir(demo) != 0) {
    fprintf(stderr, "longrun: cannot enter %s\n", demo);
    return 2;
  }
  execv("/proc/self/exe", argv);
  perror("longrun: exec");
  return 2;
}

const char kUsage[] =
    "usage: longrun [FRAMES [WIDTH HEIGHT [DEMO_DIR]]]     defaults: 100000 320 240 " TESSAROK_DEMO_DIR "\n"
    "  Runs the program headless for FRAMES frames, losing and resetting the device every 1,000,\n"
    "  and prints its memory at frame 1,000, every 10,000 frames and at the end.\n";

// A whole positive number, else 0.
uint64_t Count(const char* text) {
  char* end = nullptr;
  const unsigned long long v = strtoull(text, &end, 10);
  return end != text && *end == '\0' && text[0] != '-' ? v : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  const uint64_t frames = argc > 1 ? Count(argv[1]) : 100000;
  const unsigned width = argc > 3 ? unsigned(std::min<uint64_t>(Count(argv[2]), 1u << 20)) : 320;
  const unsigned height = argc > 3 ? unsigned(std::min<uint64_t>(Count(argv[3]), 1u << 20)) : 240;
  const char* demo = argc > 4 ? argv[4] : TESSAROK_DEMO_DIR;
  if (frames < 1 || width < 1 || height < 1 || width > 16384 || height > 16384 || argc == 3 || argc > 5) {
    fputs(kUsage, stderr);
    return 2;
  }
  if (!getenv("TESSAROK_LONGRUN_CHILD")) return Restart(argv, width, height, frames, demo);
  unlink(getenv("TESSAROK_HEADLESS"));  // read at start-up already

  g_run.frames = frames;
  g_run.started = Seconds();
  if (!host::Start()) {
    fprintf(stderr, "longrun: %s\n", host::StartError());
    return 1;
  }
  trace::SetSink(OnTrace, nullptr);
  static char commandLine[] = "";
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  trace::SetSink(nullptr, nullptr);
  const double wall = Seconds() - g_run.started;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  const double cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6 + ru.ru_stime.tv_sec +
                     ru.ru_stime.tv_usec * 1e-6;
  const uint64_t presented = headless::PresentCount();
  printf("longrun: %ux%u, %llu frames presented, %llu device losses, exit code %d\n", width,
         height, (unsigned long long)presented, (unsigned long long)g_run.losses, code);
  printf("longrun: VmRSS at frame 1000: %ld kB\n", g_run.rssAt1000);
  printf("longrun: VmRSS at the end:   %ld kB\n", StatusKb("VmRSS"));
  printf("longrun: VmHWM (peak):       %ld kB\n", StatusKb("VmHWM"));
  printf("longrun: %.1f s wall, %.1f s CPU, %.0f frames/s\n", wall, cpu, presented / wall);
  return presented >= frames && code == 0 ? 0 : 1;
}
