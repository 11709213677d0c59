// The token stream both encodings reduce to. The parser sees only this, so text and binary
// files go through the same object code. Tokens point into the file buffer; nothing is copied.
// Separators (';' and ',') never reach the parser: exporters put them in too many odd places
// for them to mean anything, and values are told apart without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xfile {

enum class Tok : uint8_t {
  End,      // clean end of the data
  Error,    // malformed bytes; the lexer stays on Error from here on
  Name,     // identifier: object type, object name, template member type
  String,   // quoted text, without the quotes, exactly as stored
  Integer,  // a whole number (text without a fraction, binary INTEGER / INTEGER_LIST item)
  Float,    // a number with a fraction or exponent (binary FLOAT_LIST item)
  Guid,     // <...> in text, a 16-byte GUID in binary; contents are never needed
  OpenBrace,
  CloseBrace,
  Template,  // the `template` keyword
  Other,     // any other punctuation or keyword; appears only inside templates
};

struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // Name and String; in text files also the spelling of a number
  int64_t integer = 0;    // Integer
  float number = 0.0f;    // Integer and Float, as a float
  size_t offset = 0;      // where the token starts, for Restore()
};

// Position of a lexer, restorable: the byte offset plus whatever is left of a binary list.
struct LexState {
  size_t pos = 0;
  uint32_t listLeft = 0;
  uint8_t listKind = 0;
  bool failed = false;
};

class TokenSource {
 public:
  virtual ~TokenSource() = default;
  virtual void Next(Token* t) = 0;
  // Bytes not yet consumed: a count of N values needs at least N of them.
  virtual size_t BytesLeft() const = 0;
  virtual LexState Save() const = 0;
  // Copies up to n values straight out of a binary FLOAT_LIST the lexer is inside, skipping the
  // token-at-a-time path for long arrays; returns how many it copied (0 for text).
  virtual size_t TakeFloats(float* dst, size_t n) { return 0; }
  // The items left in a binary INTEGER_LIST the lexer is inside, in place as little-endian
  // u32s (nullptr and 0 elsewhere), for a reader that walks many of them at once; it then
  // consumes the ones it used with SkipIntegers.
  virtual const unsigned char* PeekIntegers(size_t* count) {
    *count = 0;
    return nullptr;
  }
  virtual void SkipIntegers(size_t n) {}
  virtual void Restore(const LexState& s) = 0;
};

}  // namespace xfile
