/*
 * Turns script text into a Script, one line at a time. Each line loses its comment, is split into
 * words and is dispatched on the first one, while a LineParser cursor walks the rest. A reader
 * that fails writes its reason and returns false; ParseScript puts the line number in front and
 * stops there. Values are stored as they are read, so a failed parse can leave some of them in the
 * Script.
 */
#include "Script.h"

#include <limits.h>

namespace headless {
namespace {

// Limits that keep a typo from turning into a huge allocation or a silent wrap.
constexpr int64_t kMaxScreenSide = 16384;
constexpr int64_t kMaxRefresh = 1000;
constexpr int64_t kMaxMotion = 1000000;

// Runs of blanks count as one separator, so no word is ever empty. A carriage return is a blank
// too, which lets files with CRLF line ends parse the same.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Blanks at the end of the line land here; without the break an empty word would be added.
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Decimal or 0x hex with an optional sign; octal is deliberately not a thing here, so "010" is ten.
bool ParseNumber(const std::string& word, int64_t lo, int64_t hi, int64_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
    negative = word[i] == '-';
    ++i;
  }
  int base = 10;
  // The prefix comes after the sign, so "-0x10" is -16.
  if (i + 1 < word.size() && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches an empty word, a lone sign and a bare "0x", none of which has a digit.
  if (i >= word.size()) return false;
  uint64_t value = 0;
  for (; i < word.size(); ++i) {
    char c = word[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * uint64_t(base) + uint64_t(digit);
    if (value > (uint64_t(1) << 62)) return false;
  }
  int64_t v = negative ? -int64_t(value) : int64_t(value);
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A cursor over one line's words. It only refers to the words and the error string, so both must
// outlive it, and a reader that succeeds moves `next` past what it took.
struct LineParser {
  const std::vector<std::string>& words;
  size_t next;
  std::string* error;

  bool More() const { return next < words.size(); }

  bool Number(const char* what, int64_t lo, int64_t hi, int64_t* out) {
    if (!More()) {
      *error = std::string("missing ") + what;
      return false;
    }
    const std::string& word = words[next++];
    if (!ParseNumber(word, lo, hi, out)) {
      *error = std::string("bad ") + what + " '" + word + "' (expected " + std::to_string(lo) +
               ".." + std::to_string(hi) + ")";
      return false;
    }
    return true;
  }

  bool Word(const char* what, std::string* out) {
    if (!More()) {
      *error = std::string("missing ") + what;
      return false;
    }
    *out = words[next++];
    return true;
  }

  // Called after the last argument, so that surplus words are an error instead of being ignored:
  // "max-ticks 5 6" fails on '6'.
  bool End() {
    if (More()) {
      *error = "unexpected '" + words[next] + "'";
      return false;
    }
    return true;
  }

  bool Key(ScriptedEvent* ev) {
    int64_t vk, dik;
    if (!Number("VK", 0, 255, &vk) || !Number("DIK", 0, 255, &dik)) return false;
    ev->vk = uint32_t(vk);
    ev->dik = uint32_t(dik);
    return true;
  }

  // Reads the event name and its arguments, then checks for the end of the line itself, so a
  // caller has nothing left to check.
  bool Event(ScriptedEvent* ev) {
    std::string name;
    if (!Word("EVENT", &name)) return false;
    if (name == "key" || name == "keydown" || name == "keyup") {
      ev->action = name == "key" ? Action::Key : name == "keydown" ? Action::KeyDown : Action::KeyUp;
      if (!Key(ev)) return false;
    } else if (name == "close") {
      ev->action = Action::Close;
    } else if (name == "focus-lost") {
      ev->action = Action::FocusLost;
    } else if (name == "focus-gained") {
      ev->action = Action::FocusGained;
    } else if (name == "hide") {
      ev->action = Action::Hide;
    } else if (name == "show") {
      ev->action = Action::Show;
    } else if (name == "quit") {
      ev->action = Action::Quit;
    } else if (name == "mouse") {
      ev->action = Action::Mouse;
      int64_t dx, dy, dz = 0;
      if (!Number("DX", -kMaxMotion, kMaxMotion, &dx) || !Number("DY", -kMaxMotion, kMaxMotion, &dy))
        return false;
      // DZ is read only if a word remains: "mouse 5 -3" leaves dz at 0, "mouse 5 -3 120" sets it
      // to 120.
      if (More() && !Number("DZ", -kMaxMotion, kMaxMotion, &dz)) return false;
      // The kMaxMotion range checked above makes these narrowing casts lossless.
      ev->dx = int32_t(dx);
      ev->dy = int32_t(dy);
      ev->dz = int32_t(dz);
    } else if (name == "button") {
      ev->action = Action::Button;
      int64_t index, state;
      if (!Number("button index", 0, 3, &index) || !Number("button state", 0, 1, &state)) return false;
      ev->button = int(index);
      ev->down = state != 0;
    } else {
      *error = "unknown event '" + name + "'";
      return false;
    }
    return End();
  }
};

bool ParseLine(const std::vector<std::string>& words, Script* script, std::string* error) {
  // Starts at 1 because words[0] is the command; the caller must not pass an empty list.
  LineParser p{words, 1, error};
  const std::string& command = words[0];
  if (command == "screen") {
    int64_t w, h, refresh = 0;
    if (!p.Number("W", 1, kMaxScreenSide, &w) || !p.Number("H", 1, kMaxScreenSide, &h)) return false;
    if (p.More() && !p.Number("REFRESH", 0, kMaxRefresh, &refresh)) return false;
    script->hasScreen = true;
    script->screen = {int(w), int(h), int(refresh)};
    return p.End();
  }
  // A file name is a single word, so it cannot contain blanks, and a repeated command replaces the
  // earlier name.
  if (command == "trace") return p.Word("FILE", &script->traceFile) && p.End();
  if (command == "capture") return p.Word("FILE", &script->captureFile) && p.End();
  if (command == "capture-frames") return p.Word("DIR", &script->captureDir) && p.End();
  if (command == "answer") {
    int64_t id;
    if (!p.Number("ID", 0, 11, &id)) return false;
    script->answers.push_back(int(id));
    return p.End();
  }
  if (command == "fault") {
    // The count stays -1, meaning always, when COUNT is left out. A written COUNT starts at 0, so
    // a script cannot ask for -1 itself.
    Fault fault{std::string(), -1};
    if (!p.Word("NAME", &fault.name)) return false;
    if (p.More() && !p.Number("COUNT", 0, INT64_C(1) << 40, &fault.count)) return false;
    script->faults.push_back(fault);
    return p.End();
  }
  if (command == "at" || command == "after-present") {
    // Zeroed first, so the event fields this action does not set are 0.
    ScheduledEvent scheduled{};
    int64_t n;
    if (command == "at") {
      scheduled.trigger = ScheduledEvent::Trigger::AtTick;
      // Ticks are accepted from 1, whereas after-present also takes 0.
      if (!p.Number("TICK", 1, INT64_C(1) << 40, &n)) return false;
    } else {
      scheduled.trigger = ScheduledEvent::Trigger::AfterPresent;
      if (!p.Number("N", 0, INT64_C(1) << 40, &n)) return false;
    }
    scheduled.n = uint64_t(n);
    if (!p.Event(&scheduled.event)) return false;
    script->events.push_back(scheduled);
    return true;
  }
  if (command == "max-ticks") {
    int64_t n;
    // The minimum is 1 because 0 in Script::maxTicks stands for not set.
    if (!p.Number("N", 1, INT64_C(1) << 40, &n)) return false;
    script->maxTicks = uint64_t(n);
    return p.End();
  }
  *error = "unknown command '" + command + "'";
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, Script* script, std::string* error) {
  size_t lineNumber = 0;
  size_t pos = 0;
  // The <= lets an empty text or a final newline yield one last empty line, which is skipped. For
  // "a\nb", pos goes 0, 2, 4 and the loop ends, having read b without a newline after it.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank lines are skipped, so reported numbers match the file.
    ++lineNumber;
    // The cut is made even inside a word: "trace a#b" names the file a.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    std::string reason;
    if (!ParseLine(words, script, &reason)) {
      *error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
  }
  return true;
}

}  // namespace headless
