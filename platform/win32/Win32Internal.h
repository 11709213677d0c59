// The Win32 layer's own records, shared by its files: window classes, the window handle table,
// the thread's message queue and the activation state. Nothing outside platform/win32 (and its
// tests) includes this; other parts of the platform use WindowState.h.
//
// Everything runs on the program's one thread. Window procedures re-enter us freely (a
// procedure may create or destroy windows, post, send, or show a message box while we are
// inside a send), so no code here keeps a Window* across a call into a procedure: it keeps the
// HWND and looks the record up again.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "host/Host.h"

namespace win32 {

// --- classes (WindowClass.cpp) ---
struct WindowClass {
  bool live = false;
  ATOM atom = 0;
  std::string name;  // matched without regard to ASCII case, as Windows does
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  int windows = 0;  // live windows of the class: unregistering waits for them
};
// The colour of a stock brush (GetStockObject's handles), 0x00RRGGBB; false for NULL_BRUSH and
// anything that is not a stock brush.
bool StockBrushColour(HBRUSH brush, uint32_t* rgb);
// The class a CreateWindowExA name or atom refers to; null when there is none.
WindowClass* FindClass(LPCSTR nameOrAtom);
WindowClass* ClassByAtom(ATOM atom);

// --- windows (WindowTable.cpp) ---
struct Window {
  bool live = false;
  uint16_t generation = 0;
  HWND self = nullptr;
  ATOM classAtom = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect = {0, 0, 0, 0};  // outer rectangle, screen coordinates
  std::string titleUtf8;
  host::WindowId hostWindow = 0;
  bool visible = false;
  bool minimized = false;
  bool destroying = false;  // DestroyWindow is under way: no second round of messages
  bool sizeSent = false;    // WM_SIZE/WM_MOVE go out at the first show, as for any hidden window
  bool needsPaint = false;  // the update region, reduced to "some" or "none"
  uint32_t deactivations = 0;
};

// A live window for a handle, or null for a null, stale or made-up handle. The pointer is good
// until the next call into a window procedure.
Window* LookUp(HWND hwnd);
// A fresh record; null when the table is full. The caller fills it and sets live.
Window* NewWindow();
void FreeWindow(HWND hwnd);
HWND WindowFromHost(host::WindowId id);
// Handles of live windows in creation order (a copy: safe to walk while procedures run).
std::vector<HWND> LiveWindows();
// The most windows we keep at once; CreateWindowExA fails beyond it.
constexpr size_t kMaxWindows = 4096;

// The non-client frame for a style pair, each side's thickness.
RECT FrameFor(DWORD style, DWORD exStyle);
// The client area's size: the outer rectangle less the frame; 0 x 0 while minimised.
SIZE ClientSize(const Window& w);
// WM_SIZE with the current client size, WM_MOVE with the client area's screen origin.
void SendSize(HWND hwnd, WPARAM kind);
void SendMove(HWND hwnd);
// ShowWindow without the trace line, for our own callers.
BOOL Show(HWND hwnd, int command);

// --- messages (MessageQueue.cpp, Send.cpp) ---
// Calls the window's procedure directly; 0 for a dead window.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posted messages for a window that is being destroyed go with it.
void DropPostedFor(HWND hwnd);
// Turns everything the host has for us into messages and window state changes.
void PumpHostEvents();
// PostQuitMessage was called and WM_QUIT has not been taken yet.
bool QuitPending();
// Keys as the messages so far told them (generic VK codes), for TranslateMessage.
bool KeyIsDown(uint32_t vk);
// The posted queue's bound, like the system's per-thread quota.
constexpr size_t kMaxPosted = 10000;

// Destroys a window as DestroyWindow does, without tracing (DefWindowProcA calls it too).
BOOL Destroy(HWND hwnd);

// --- activation (Activation.cpp) ---
HWND ActiveWindow();
HWND FocusWindow();
// Makes hwnd the active window with the focus, sending the activation messages.
void Activate(HWND hwnd);
// The active window loses the activation (another application came to the front, the window
// was hidden or minimised, or it goes away).
void Deactivate(HWND hwnd);
// Moves the keyboard focus inside our application; hwnd may be null.
HWND SetFocusTo(HWND hwnd);

// --- code page (CodePage1251.cpp) ---
std::string AnsiToUtf8(const char* ansi);

// --- last error and clock (LastError.cpp, Time.cpp) ---
// SetLastError / GetTickCount without a trace line: our own errors and timestamps are not
// calls the program made.
void SetError(DWORD code);
DWORD TickCount();

// --- tracing helpers (TraceText.cpp) ---
// "NULL" or "0x10001": handles print as numbers, stable within one run.
std::string HandleText(const void* handle);
// A quoted text, NULL, or #32512 for an integer resource or atom.
std::string NameText(LPCSTR name);

// --- test support ---
// Back to the state of a fresh process: no windows, classes, messages, activation, cursor
// count 0, COM not initialised, last error 0. Host windows are not touched (tests reset the
// host themselves).
void ResetForTests();
void ResetClasses();
void ResetWindows();
void ResetQueue();
void ResetKeys();
void ResetActivation();
void ResetCursor();
void ResetCom();

}  // namespace win32
