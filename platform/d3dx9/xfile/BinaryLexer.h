#pragma once

#include "Token.h"

namespace xfile {

class Inflation;

// Tokens of a "bin " body: a stream of little-endian u16 token codes, some followed by a
// payload. INTEGER_LIST and FLOAT_LIST are handed out one item at a time, so the parser reads
// both encodings the same way.
class BinaryLexer final : public TokenSource {
 public:
  BinaryLexer(const unsigned char* data, size_t size, bool doubles)
      : p_(data), size_(size), total_(size), doubles_(doubles) {}
  // Reads a body that is still being inflated: only the bytes the inflation has made so far
  // are looked at, and the lexer waits for more when a token needs them.
  BinaryLexer(Inflation* source, bool doubles);
  void Next(Token* t) override;
  size_t BytesLeft() const override { return total_ - pos_; }
  size_t TakeFloats(float* dst, size_t n) override;
  const unsigned char* PeekIntegers(size_t* count) override;
  void SkipIntegers(size_t n) override;
  LexState Save() const override { return LexState{pos_, listLeft_, listKind_, failed_}; }
  void Restore(const LexState& s) override {
    pos_ = s.pos;
    listLeft_ = s.listLeft;
    listKind_ = s.listKind;
    failed_ = s.failed;
  }

 private:
  bool Fail(Token* t);
  // True when n bytes from pos_ on are there, after waiting for the inflation if need be.
  bool Have(uint64_t n) { return size_ - pos_ >= n || Wait(n); }
  bool Wait(uint64_t n);
  const unsigned char* p_;
  size_t size_;   // bytes there to read
  size_t total_;  // bytes the body will have
  Inflation* source_ = nullptr;
  bool doubles_;
  size_t pos_ = 0;
  uint32_t listLeft_ = 0;
  uint8_t listKind_ = 0;  // the list token code while listLeft_ > 0
  bool failed_ = false;
};

}  // namespace xfile
