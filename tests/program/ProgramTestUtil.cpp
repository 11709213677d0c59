/*
 * Builds what the program tests stand on: a main window, a full-screen device left in the
 * program's globals, a recorder of trace lines and a file writer. The window comes first because
 * InitialDirect3D makes the device for it. A recorder hands its own address to the trace, so it
 * must stay in place until its destructor clears the sink.
 */
#include "ProgramTestUtil.h"

#include <sys/stat.h>

#include <fstream>

#include "common/Trace.h"
#include "graphics/Direct3D.h"

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

HWND MakeMainWindow(int width, int height) {
  // Registering the same class name twice fails, so it is done once per process.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WndProc;
    wc.lpszClassName = "WINDOWSCLASS";
    RegisterClassExA(&wc);
    registered = true;
  }
  return CreateWindowExA(WS_EX_CLIENTEDGE, "WINDOWSCLASS", "Tessarok", WS_OVERLAPPEDWINDOW, 0, 0, width,
                         height, NULL, NULL, NULL, NULL);
}

void MakeFullScreenDevice() { InitialDirect3D(MakeMainWindow(), 1280, 1024, TRUE); }

TraceRecorder::TraceRecorder() { trace::SetSink(&TraceRecorder::Sink, this); }
TraceRecorder::~TraceRecorder() { trace::SetSink(nullptr, nullptr); }
void TraceRecorder::Sink(const char* line, void* user) { static_cast<TraceRecorder*>(user)->lines_.push_back(line); }

void WriteTextFile(const std::string& path, const std::string& text) {
  // Starting at 1 skips the leading slash: /a/b/c.txt makes /a, then /a/b. The result of mkdir is
  // ignored, since a folder may already exist.
  for (size_t i = 1; i < path.size(); i++)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  std::ofstream(path, std::ios::binary) << text;
}
