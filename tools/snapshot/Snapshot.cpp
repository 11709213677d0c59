// snapshot --size WxH --frames N [--mouse DX,DY]... [--device software|gl|auto] [--strict]
//          --out FILE.png
//
// Runs the real program on the headless host in the current folder (its working directory),
// for N frames, the k-th --mouse moving the mouse before frame k, then presses Escape and keeps
// the last frame as a PNG. --device sets TESSAROK_DEVICE for the run (without it the
// environment's choice stands). The program says nothing when a model or a texture does not
// load, so the tool does, one line on stderr each, from the program's trace:
//   snapshot: Object\QuillastrovenLand.x: D3DXERR_INVALIDDATA
// The exit code stays 0 for those unless --strict is given (then 1).
//
// The program reads the screen size in a static initialiser, before main, so the headless script
// has to exist before the process starts: the tool writes it, names it in TESSAROK_HEADLESS and
// runs itself again; the second run is the program.
#include <windows.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ErrorName.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

const char kChildMarker[] = "TESSAROK_SNAPSHOT_CHILD";
// The program's whole run: a few frames take well under a second on the software device, so
// this only ends a program that hangs without polling for messages.
constexpr int kTimeoutSeconds = 300;
constexpr int kMaxFrames = 100000;

struct Options {
  int width = 1280;
  int height = 1024;
  int frames = 1;
  std::vector<std::pair<int, int>> mouse;
  std::string out;
  bool strict = false;
};

const char kUsage[] =
    "usage: snapshot --size WxH --frames N [--mouse DX,DY]... [--device software|gl|auto] [--strict]\n"
    "                --out FILE.png\n"
    "  Runs the program headless in the current folder for N frames (default size 1280x1024, 1 frame),\n"
    "  the k-th --mouse moving the mouse before frame k, and writes the last frame as a PNG.\n"
    "  --device chooses the Direct3D 9 device (default: TESSAROK_DEVICE, else auto).\n"
    "  A model or texture that does not load is named on stderr; with --strict the exit code is then 1.\n";

int Usage(const char* why) {
  fprintf(stderr, "snapshot: %s\n%s", why, kUsage);
  return 2;
}

bool ParseInt(const std::string& text, long lo, long hi, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = strtol(text.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

bool ParsePair(const std::string& text, char separator, long lo, long hi, int* a, int* b) {
  size_t at = text.find(separator);
  return at != std::string::npos && ParseInt(text.substr(0, at), lo, hi, a) &&
         ParseInt(text.substr(at + 1), lo, hi, b);
}

// Returns 0 when parsed, -1 after --help, else the exit code after the message.
int ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      fputs(kUsage, stdout);
      return -1;
    }
    if (arg == "--strict") {
      o->strict = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    std::string value = argv[++i];
    if (arg == "--size") {
      if (!ParsePair(value, 'x', 1, 16384, &o->width, &o->height)) return Usage("bad --size");
    } else if (arg == "--frames") {
      if (!ParseInt(value, 1, kMaxFrames, &o->frames)) return Usage("bad --frames");
    } else if (arg == "--mouse") {
      int dx, dy;
      if (!ParsePair(value, ',', -1000000, 1000000, &dx, &dy)) return Usage("bad --mouse");
      o->mouse.push_back({dx, dy});
    } else if (arg == "--device") {
      if (value != "software" && value != "gl" && value != "auto") return Usage("bad --device");
      setenv("TESSAROK_DEVICE", value.c_str(), 1);
    } else if (arg == "--out") {
      o->out = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (o->out.empty()) return Usage("--out is required");
  if (int(o->mouse.size()) > o->frames) return Usage("more --mouse than --frames");
  return 0;
}

std::string Script(const Options& o, const std::string& dir) {
  std::ostringstream s;
  s << "screen " << o.width << " " << o.height << "\n"
    << "trace " << dir << "/trace.txt\n"
    << "capture " << dir << "/last.png\n";
  for (size_t k = 1; k <= o.mouse.size(); ++k) {
    const auto& m = o.mouse[k - 1];
    if (k == 1)
      s << "at 1 mouse " << m.first << " " << m.second << "\n";
    else
      s << "after-present " << k - 1 << " mouse " << m.first << " " << m.second << "\n";
  }
  s << "after-present " << o.frames << " key 0x1B 0x01\n";
  return s.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return bool(out.flush());
}

int CountPresents(const std::string& tracePath) {
  std::ifstream in(tracePath);
  std::string line;
  int n = 0;
  while (std::getline(in, line))
    if (line.compare(0, 13, "host.Present ") == 0) ++n;
  return n;
}

// One stderr line per model or texture the program asked for and did not get, from the trace's
//   D3DXLoadMeshFromXA("NAME", FLAGS) -> 0xHEX   and   D3DXCreateTextureFromFileA("NAME") -> 0xHEX
// lines; returns how many.
int WarnFailedLoads(const std::string& tracePath) {
  std::ifstream in(tracePath);
  std::string line;
  int failed = 0;
  while (std::getline(in, line)) {
    if (line.compare(0, 20, "D3DXLoadMeshFromXA(\"") != 0 && line.compare(0, 28, "D3DXCreateTextureFromFileA(\"") != 0)
      continue;
    const size_t open = line.find('"'), close = line.rfind('"'), result = line.rfind("-> 0x");
    if (close == open || result == std::string::npos || result < close) continue;
    const HRESULT hr = HRESULT(strtoul(line.c_str() + result + 3, nullptr, 16));
    if (SUCCEEDED(hr)) continue;
    const char* name = tools::ErrorName(hr);
    if (strcmp(name, "HRESULT") == 0)
      fprintf(stderr, "snapshot: %s: 0x%08X\n", line.substr(open + 1, close - open - 1).c_str(), unsigned(hr));
    else
      fprintf(stderr, "snapshot: %s: %s\n", line.substr(open + 1, close - open - 1).c_str(), name);
    ++failed;
  }
  return failed;
}

void RemoveDir(const std::string& dir) {
  for (const char* name : {"script.txt", "trace.txt", "last.png"}) unlink((dir + "/" + name).c_str());
  rmdir(dir.c_str());
}

// Waits for the program; kills it (by its id) when it overstays.
bool WaitChild(pid_t pid, int* status) {
  const time_t deadline = time(nullptr) + kTimeoutSeconds;
  for (;;) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    if (time(nullptr) >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, status, 0);
      return false;
    }
    usleep(10000);
  }
}

int RunParent(int argc, char** argv) {
  Options o;
  if (int code = ParseOptions(argc, argv, &o)) return code < 0 ? 0 : code;

  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/snapshot.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    fprintf(stderr, "snapshot: cannot make a temporary folder: %s\n", strerror(errno));
    return 1;
  }
  const std::string dir = buffer.data();
  if (dir.find_first_of(" \t#") != std::string::npos) {
    fprintf(stderr, "snapshot: the temporary folder %s has a space or '#' in its name\n", dir.c_str());
    rmdir(dir.c_str());
    return 1;
  }
  const std::string scriptPath = dir + "/script.txt";
  if (!WriteFile(scriptPath, Script(o, dir))) {
    fprintf(stderr, "snapshot: cannot write %s\n", scriptPath.c_str());
    RemoveDir(dir);
    return 1;
  }

  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    fprintf(stderr, "snapshot: cannot start the program: %s\n", strerror(errno));
    RemoveDir(dir);
    return 1;
  }
  if (pid == 0) {
    setenv("TESSAROK_HEADLESS", scriptPath.c_str(), 1);
    setenv(kChildMarker, "1", 1);
    execv("/proc/self/exe", argv);
    fprintf(stderr, "snapshot: cannot run /proc/self/exe: %s\n", strerror(errno));
    _exit(127);
  }

  int status = 0;
  int result = 1;
  if (!WaitChild(pid, &status)) {
    fprintf(stderr, "snapshot: the program did not end within %d s\n", kTimeoutSeconds);
  } else if (WIFSIGNALED(status)) {
    fprintf(stderr, "snapshot: the program died of signal %d\n", WTERMSIG(status));
  } else if (WEXITSTATUS(status) == 3) {
    fprintf(stderr, "snapshot: the program did not end (headless max-ticks reached)\n");
  } else if (WEXITSTATUS(status) != 0) {
    fprintf(stderr, "snapshot: the program ended with exit code %d\n", WEXITSTATUS(status));
  } else {
    const int presents = CountPresents(dir + "/trace.txt");
    const int failedLoads = WarnFailedLoads(dir + "/trace.txt");
    if (presents < o.frames) {
      fprintf(stderr, "snapshot: the program presented %d of %d frames\n", presents, o.frames);
    } else if (!CopyFile(dir + "/last.png", o.out)) {
      fprintf(stderr, "snapshot: cannot write %s\n", o.out.c_str());
    } else {
      printf("snapshot: %d frame%s at %dx%d -> %s\n", presents, presents == 1 ? "" : "s", o.width,
             o.height, o.out.c_str());
      result = o.strict && failedLoads > 0 ? 1 : 0;
    }
  }
  RemoveDir(dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (getenv(kChildMarker)) {
    unsetenv(kChildMarker);
    static char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  }
  return RunParent(argc, argv);
}
