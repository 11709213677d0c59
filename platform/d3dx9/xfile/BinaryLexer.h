#pragma once

#include "Token.h"

namespace xfile {

// Tokens of a "bin " body: a stream of little-endian u16 token codes, some followed by a
// payload. INTEGER_LIST and FLOAT_LIST are handed out one item at a time, so the parser reads
// both encodings the same way.
class BinaryLexer final : public TokenSource {
 public:
  BinaryLexer(const unsigned char* data, size_t size, bool doubles)
      : p_(data), size_(size), doubles_(doubles) {}
  void Next(Token* t) override;
  size_t BytesLeft() const override { return size_ - pos_; }
  size_t TakeFloats(float* dst, size_t n) override;
  LexState Save() const override { return LexState{pos_, listLeft_, listKind_, failed_}; }
  void Restore(const LexState& s) override {
    pos_ = s.pos;
    listLeft_ = s.listLeft;
    listKind_ = s.listKind;
    failed_ = s.failed;
  }

 private:
  bool Fail(Token* t);
  const unsigned char* p_;
  size_t size_;
  bool doubles_;
  size_t pos_ = 0;
  uint32_t listLeft_ = 0;
  uint8_t listKind_ = 0;  // the list token code while listLeft_ > 0
  bool failed_ = false;
};

}  // namespace xfile
