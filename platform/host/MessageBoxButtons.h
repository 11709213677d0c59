// The buttons of a message box as Windows lays them out for its MB_* type, for every host that
// shows one, and what a host does when it cannot show one.
#pragma once

namespace hostbox {

// ID* values as the program expects them.
enum : int { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7,
             kIdTryAgain = 10, kIdContinue = 11 };

struct Button {
  int id;
  const char* text;
};

struct Buttons {
  Button button[3];  // in screen order
  int count;
  int defaultIndex;  // what Return takes: MB_DEFBUTTON2/3 where there is such a button
  int escapeId;      // what Escape takes: Cancel where there is one, or the lone OK; 0: none
};

// An unknown type is shown as OK, as Windows does.
Buttons ButtonsFor(unsigned type);

// Where no box can be shown: the text goes to stderr, and the answer is 0 (Host.h).
int NotShown(const char* captionUtf8, const char* textUtf8);

}  // namespace hostbox
