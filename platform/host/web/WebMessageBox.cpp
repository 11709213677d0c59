// Message boxes as a modal dialog in the page, with the buttons the MB_* type names. The loop
// waits in the dialog, as the program's thread waits in MessageBoxA on Windows.
#include <emscripten.h>

#include <string>

#include "WebHost.h"
#include "host/MessageBoxButtons.h"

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

// The dialog's form of the buttons.
std::string Joined(const hostbox::Buttons& b) {
  std::string out;
  for (int i = 0; i < b.count; ++i) {
    if (i) out += '|';
    out += std::to_string(b.button[i].id) + ':' + b.button[i].text;
  }
  return out;
}

}  // namespace

namespace host {

int MessageBox(WindowId, const char* textUtf8, const char* captionUtf8, unsigned type) {
  webhost::State& s = webhost::Started();
  const char* text = textUtf8 ? textUtf8 : "";
  const char* caption = captionUtf8 ? captionUtf8 : "";
  if (!s.ok) return hostbox::NotShown(caption, text);
  const hostbox::Buttons b = hostbox::ButtonsFor(type);
  const std::string buttons = Joined(b);
  s.inMessageBox = true;
  const int pressed = ShowDialog(text, caption, buttons.c_str(), b.defaultIndex, b.escapeId);
  s.inMessageBox = false;
  s.lastYield = Now();
  return pressed;
}

}  // namespace host
