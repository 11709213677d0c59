// Shared set-up for tests that call the program's routines directly.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <string>
#include <vector>

// A hidden main window of the program's class, as WinMain makes it.
HWND MakeMainWindow(int width = 1280, int height = 1024);

// The device of InitialDirect3D, full screen, for a fresh main window; released by the
// fixture's teardown through ReleaseDirect3D.
void MakeFullScreenDevice();

// Collects the trace of platform calls while alive.
class TraceRecorder {
 public:
  TraceRecorder();
  ~TraceRecorder();
  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  static void Sink(const char* line, void* user);
  std::vector<std::string> lines_;
};

// Writes text to path, making folders as needed.
void WriteTextFile(const std::string& path, const std::string& text);
