#pragma once

#include "Token.h"

namespace xfile {

// Tokens of a "txt " body. Comments run from `//` or `#` to the end of the line; any byte
// at or below ' ' is white space, so CRLF and stray control bytes need no special case.
class TextLexer final : public TokenSource {
 public:
  TextLexer(const unsigned char* data, size_t size) : p_(data), size_(size) {}
  void Next(Token* t) override;
  size_t BytesLeft() const override { return size_ - pos_; }
  LexState Save() const override { return LexState{pos_, 0, 0, failed_}; }
  void Restore(const LexState& s) override {
    pos_ = s.pos;
    failed_ = s.failed;
  }

 private:
  void Word(Token* t);
  const unsigned char* p_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace xfile
