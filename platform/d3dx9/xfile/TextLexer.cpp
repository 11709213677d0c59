#include "TextLexer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fast_float/fast_float.h>

namespace xfile {
namespace {

// Byte classes. Any byte at or below ' ', ';' and ',' is white space; the punctuation below
// ends a word.
// '.', '-', '+' and '#' stay inside words: numbers need them, names use hyphens (mesh-guard),
// and the C runtime of old exporters writes "1.#QNAN0".
enum : uint8_t { kWord = 0, kSpace = 1, kPunct = 2 };

struct ClassTable {
  uint8_t c[256];
  constexpr ClassTable() : c() {
    for (int i = 0; i <= ' '; ++i) c[i] = kSpace;
    c[int(';')] = c[int(',')] = kSpace;  // see Token.h
    for (unsigned char p : {'{', '}', '"', '<', '>', '[', ']', '(', ')'}) c[p] = kPunct;
  }
};
constexpr ClassTable kClass;

bool EndsWord(const unsigned char* p, size_t i, size_t size) {
  return i >= size || kClass.c[p[i]] != kWord || (p[i] == '/' && i + 1 < size && p[i + 1] == '/');
}

constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// "1.#INF00", "-1.#IND00", "1.#QNAN0": the suffix after the '#' decides the value.
bool SpecialFloat(std::string_view s, bool negative, float* out) {
  if (s.substr(0, 4) == "#INF") {
    *out =
        negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return true;
  }
  if (s.substr(0, 4) == "#IND" || s.substr(0, 5) == "#QNAN" || s.substr(0, 5) == "#SNAN") {
    *out = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  return false;
}

// Any spelling from_chars accepts, correctly rounded; out of float range gives infinity or
// zero, a value rather than an error (fast_float's rule too). fast_float rather than
// std::from_chars: not every C++ library has the floating-point overloads.
bool SlowFloat(const char* d, const char* e, bool negative, float* out) {
  float f = 0.0f;
  const auto r = fast_float::from_chars(d, e, f, fast_float::chars_format::general);
  if (r.ec != std::errc()) return false;
  if (r.ptr == e) {
    *out = negative ? -f : f;
    return true;
  }
  return *r.ptr == '#' && SpecialFloat(std::string_view(r.ptr, size_t(e - r.ptr)), negative, out);
}

// Appends the run of digits at *i to *m; stops before 19 digits in all, where a u64 could
// overflow (the caller then sees no word end and takes the slow path).
int ScanDigits(const unsigned char* p, size_t size, size_t* i, uint64_t* m, int before) {
  // Locals, not the pointers: stores through them would alias the byte pointer and force a
  // reload per digit.
  size_t at = *i;
  uint64_t value = *m;
  const size_t stop = std::min(size, at + size_t(18 - before));
  while (at < stop && unsigned(p[at] - '0') <= 9) value = value * 10 + unsigned(p[at++] - '0');
  const int count = int(at - *i);
  *i = at;
  *m = value;
  return count;
}

}  // namespace

void TextLexer::Next(Token* t) {
  if (failed_) {
    t->kind = Tok::Error;
    return;
  }
  // White space and comments.
  // A local position: stores to the member could alias the bytes and cost a reload per byte.
  size_t pos = pos_;
  for (;;) {
    while (pos < size_ && kClass.c[p_[pos]] == kSpace) ++pos;
    if (pos >= size_) {
      pos_ = pos;
      t->kind = Tok::End;
      t->offset = pos;
      return;
    }
    const unsigned char c = p_[pos];
    if (c == '#' || (c == '/' && pos + 1 < size_ && p_[pos + 1] == '/')) {
      while (pos < size_ && p_[pos] != '\n') ++pos;
      continue;
    }
    break;
  }
  pos_ = pos;
  t->offset = pos_;
  const unsigned char c = p_[pos_];
  switch (c) {
    case '{':
      ++pos_;
      t->kind = Tok::OpenBrace;
      return;
    case '}':
      ++pos_;
      t->kind = Tok::CloseBrace;
      return;
    case '[':
    case ']':
    case '(':
    case ')':
    case '>':
      ++pos_;
      t->kind = Tok::Other;
      return;
    case '"': {
      size_t end = pos_ + 1;
      while (end < size_ && p_[end] != '"') ++end;
      if (end >= size_) break;
      t->kind = Tok::String;
      t->text = std::string_view(reinterpret_cast<const char*>(p_ + pos_ + 1), end - pos_ - 1);
      pos_ = end + 1;
      return;
    }
    case '<': {
      // A GUID is 36 characters; allow spaces around it but not an unbounded scan.
      size_t end = pos_ + 1;
      while (end < size_ && p_[end] != '>' && end - pos_ < 64) ++end;
      if (end >= size_ || p_[end] != '>') break;
      t->kind = Tok::Guid;
      t->text = std::string_view(reinterpret_cast<const char*>(p_ + pos_ + 1), end - pos_ - 1);
      pos_ = end + 1;
      return;
    }
    default: Word(t); return;
  }
  failed_ = true;
  t->kind = Tok::Error;
}

void TextLexer::Word(Token* t) {
  const size_t start = pos_;
  const unsigned char c = p_[start];
  if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
    // The fast path covers what exporters print: [-]digits[.digits]. A whole number is an
    // Integer; a fraction whose digits fit 24 bits and has at most 10 decimals is one exact
    // float division, which rounds exactly as a full conversion would.
    size_t i = start + ((c == '-' || c == '+') ? 1 : 0);
    uint64_t m = 0;
    int digits = ScanDigits(p_, size_, &i, &m, 0);
    int fraction = -1;
    if (i < size_ && p_[i] == '.') {
      ++i;
      fraction = ScanDigits(p_, size_, &i, &m, digits);
      digits += fraction;
    }
    if (digits > 0 && EndsWord(p_, i, size_)) {
      const bool negative = c == '-';
      pos_ = i;
      t->text = std::string_view(reinterpret_cast<const char*>(p_ + start), i - start);
      if (fraction < 0) {
        t->kind = Tok::Integer;
        t->integer = negative ? -int64_t(m) : int64_t(m);
        t->number = float(t->integer);
        return;
      }
      if (m < (uint64_t(1) << 24) && fraction <= 10) {
        const float f = float(m) / kPow10[fraction];
        t->kind = Tok::Float;
        t->number = negative ? -f : f;
        return;
      }
    }
  }
  while (!EndsWord(p_, pos_, size_)) ++pos_;
  const char* b = reinterpret_cast<const char*>(p_ + start);
  const char* e = reinterpret_cast<const char*>(p_ + pos_);
  t->text = std::string_view(b, size_t(e - b));
  if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
    const bool negative = c == '-';
    float f;
    if (SlowFloat((c == '-' || c == '+') ? b + 1 : b, e, negative, &f)) {
      t->kind = Tok::Float;
      t->number = f;
      return;
    }
    // Not a number after all ("3ds-object"): a name, which a data body will refuse.
  }
  t->kind = t->text == "template" ? Tok::Template : Tok::Name;
}

}  // namespace xfile
