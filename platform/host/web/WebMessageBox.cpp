// Message boxes as a modal dialog in the page, with the buttons the MB_* type names. The loop
// waits in the dialog, as the program's thread waits in MessageBoxA on Windows.
#include <emscripten.h>
#include <stdio.h>

#include "WebHost.h"

namespace {

// clang-format off
// buttons: "id:text" pairs joined by '|', in screen order. Enter takes the default button,
// Escape the cancel one (0 when there is none: the dialog then stays open).
EM_ASYNC_JS(int, ShowDialog, (const char* text, const char* caption, const char* buttons, int defaultIndex,
                              int escapeId), {
  var dialog = document.createElement('dialog');
  dialog.className = 'tessarok-message';
  var title = document.createElement('h2');
  title.textContent = UTF8ToString(caption);
  var body = document.createElement('p');
  body.textContent = UTF8ToString(text);
  body.style.whiteSpace = 'pre-wrap';
  var row = document.createElement('div');
  dialog.append(title, body, row);
  var pressed = await new Promise(function(resolve) {
    UTF8ToString(buttons).split('|').forEach(function(pair, i) {
      var at = pair.indexOf(':');
      var button = document.createElement('button');
      button.textContent = pair.substring(at + 1);
      button.onclick = function() { resolve(parseInt(pair.substring(0, at), 10)); };
      row.append(button);
      if (i === defaultIndex) button.autofocus = true;
    });
    dialog.addEventListener('cancel', function(e) {
      e.preventDefault();
      if (escapeId) resolve(escapeId);
    });
    if (document.pointerLockElement) document.exitPointerLock();
    document.body.append(dialog);
    dialog.showModal();
  });
  dialog.close();
  dialog.remove();
  return pressed;
});
// clang-format on

// ID* values as the program expects them; the buttons below carry theirs in the text.
enum : int { kIdOk = 1, kIdCancel = 2 };

// The buttons of an MB_* type in screen order; OK alone for a type Windows shows as OK.
const char* ButtonsFor(unsigned type, int* count) {
  switch (type & 0x0F) {
    case 1: *count = 2; return "1:OK|2:Cancel";
    case 2: *count = 3; return "3:Abort|4:Retry|5:Ignore";
    case 3: *count = 3; return "6:Yes|7:No|2:Cancel";
    case 4: *count = 2; return "6:Yes|7:No";
    case 5: *count = 2; return "4:Retry|2:Cancel";
    case 6: *count = 3; return "2:Cancel|10:Try Again|11:Continue";
    default: *count = 1; return "1:OK";
  }
}

}  // namespace

namespace host {

int MessageBox(WindowId, const char* textUtf8, const char* captionUtf8, unsigned type) {
  webhost::State& s = webhost::Started();
  const char* text = textUtf8 ? textUtf8 : "";
  const char* caption = captionUtf8 ? captionUtf8 : "";
  if (!s.ok) {
    fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
  }
  int count = 0;
  const char* buttons = ButtonsFor(type, &count);
  int defaultIndex = int((type >> 8) & 0x0F);
  if (defaultIndex >= count) defaultIndex = 0;
  // Escape gives Cancel where there is one, or the lone OK, as on Windows.
  const unsigned kind = type & 0x0F;
  const int escapeId = count == 1 ? kIdOk : (kind == 1 || kind == 3 || kind == 5 || kind == 6) ? kIdCancel : 0;
  s.inMessageBox = true;
  const int pressed = ShowDialog(text, caption, buttons, defaultIndex, escapeId);
  s.inMessageBox = false;
  s.lastYield = Now();
  return pressed;
}

}  // namespace host
