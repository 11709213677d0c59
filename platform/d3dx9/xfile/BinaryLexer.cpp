/*
 * Splits a binary body into tokens, either from a complete buffer or from one still being
 * inflated. Next reads a 16-bit code, checks that its payload is present and fills in the token. A
 * list code just records the kind and item count, after which Next hands out one item per call, or
 * TakeFloats and SkipIntegers consume several at once. All of them advance the same position and
 * remaining count, so single and bulk reads can be mixed. An error sticks until Restore brings
 * back an earlier state.
 */
#include "BinaryLexer.h"

#include <cstring>

#include "Inflation.h"

namespace xfile {
namespace {

// The two list codes are also stored in listKind_, so they must fit in 8 bits.
enum Code : uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOpenBrace = 10,
  kCloseBrace = 11,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
};

uint32_t U32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // the machines we build for are little-endian, as the format is
}

}  // namespace

// size_ starts at 0, so the first Have goes through Wait. p_ is fetched once, so the inflation's
// buffer must stay in place while the lexer reads.
BinaryLexer::BinaryLexer(Inflation* source, bool doubles)
    : p_(source->data()), size_(0), total_(source->size()), source_(source), doubles_(doubles) {}

bool BinaryLexer::Wait(uint64_t n) {
  // Refuses a request past the body's end without waiting for it, which also keeps pos_ + n from
  // overflowing. A lexer over a complete buffer has no source and ends here.
  if (!source_ || n > total_ - pos_) return false;
  size_ = source_->WaitFor(pos_ + size_t(n));
  // WaitFor may come back with fewer bytes than asked for, so the count is tested again.
  return size_ - pos_ >= n;
}

// Copies up to n items and returns how many, so 5 remaining with n = 8 gives 5. No Have is needed,
// because Next confirmed the whole list before setting listLeft_.
size_t BinaryLexer::TakeFloats(float* dst, size_t n) {
  if (failed_ || n == 0 || listLeft_ == 0 || listKind_ != kFloatList) return 0;
  const size_t k = n < listLeft_ ? n : listLeft_;
  if (doubles_) {
    for (size_t i = 0; i < k; ++i) {
      double d;
      std::memcpy(&d, p_ + pos_ + 8 * i, 8);
      dst[i] = float(d);
    }
    pos_ += 8 * k;
  } else {
    std::memcpy(dst, p_ + pos_, 4 * k);
    pos_ += 4 * k;
  }
  listLeft_ -= uint32_t(k);
  return k;
}

// Points at the raw little-endian items without consuming them; SkipIntegers does that. The
// address may not be 4-byte aligned, since names of any length can come before it.
const unsigned char* BinaryLexer::PeekIntegers(size_t* count) {
  if (failed_ || listLeft_ == 0 || listKind_ != kIntegerList) {
    *count = 0;
    return nullptr;
  }
  *count = listLeft_;
  return p_ + pos_;
}

void BinaryLexer::SkipIntegers(size_t n) {
  if (failed_ || listKind_ != kIntegerList) return;
  const uint32_t k = n < listLeft_ ? uint32_t(n) : listLeft_;
  pos_ += 4 * size_t(k);
  listLeft_ -= k;
}

bool BinaryLexer::Fail(Token* t) {
  failed_ = true;
  t->kind = Tok::Error;
  return false;
}

void BinaryLexer::Next(Token* t) {
  if (failed_) {
    t->kind = Tok::Error;
    return;
  }
  t->text = {};
  for (;;) {
    t->offset = pos_;
    if (listLeft_ > 0) {
      --listLeft_;
      if (listKind_ == kIntegerList) {
        const uint32_t v = U32(p_ + pos_);
        pos_ += 4;
        t->kind = Tok::Integer;
        t->integer = v;
        t->number = float(v);
      } else if (doubles_) {
        double d;
        std::memcpy(&d, p_ + pos_, 8);
        pos_ += 8;
        t->kind = Tok::Float;
        t->number = float(d);
      } else {
        float f;
        std::memcpy(&f, p_ + pos_, 4);
        pos_ += 4;
        t->kind = Tok::Float;
        t->number = f;
      }
      return;
    }
    if (!Have(2)) {
      // Nothing left is the clean end; a single stray byte is not.
      if (pos_ == size_ && size_ == total_) {
        // An inflation that stopped early leaves size_ below total_, so it is reported as an error
        // and not as the end.
        t->kind = Tok::End;
        return;
      }
      Fail(t);
      return;
    }
    const uint16_t code = uint16_t(p_[pos_] | p_[pos_ + 1] << 8);
    pos_ += 2;
    switch (code) {
      case kName:
      case kString: {
        // Each break in this switch leads to the Fail below it, so a short payload ends as an
        // error token.
        if (!Have(4)) break;
        const uint32_t n = U32(p_ + pos_);
        // pos_ is still at the length field, hence the extra 4. The sum is 64-bit, so a length
        // near 2^32 cannot wrap. The text is a view into the body, not a copy.
        if (!Have(4 + uint64_t(n))) break;
        t->kind = code == kName ? Tok::Name : Tok::String;
        t->text = std::string_view(reinterpret_cast<const char*>(p_ + pos_ + 4), n);
        pos_ += 4 + size_t(n);
        return;
      }
      case kInteger: {
        if (!Have(4)) break;
        const uint32_t v = U32(p_ + pos_);
        pos_ += 4;
        t->kind = Tok::Integer;
        t->integer = v;
        t->number = float(v);
        return;
      }
      case kGuid:
        if (!Have(16)) break;
        // The 16 bytes are stepped over and their value is not passed on.
        pos_ += 16;
        t->kind = Tok::Guid;
        t->text = {};
        return;
      case kIntegerList:
      case kFloatList: {
        if (!Have(4)) break;
        const uint32_t n = U32(p_ + pos_);
        const size_t item = code == kIntegerList ? 4 : (doubles_ ? 8 : 4);
        // The whole list must be there before any item is handed out.
        if (!Have(4 + uint64_t(n) * item)) break;
        pos_ += 4;
        listKind_ = uint8_t(code);
        listLeft_ = n;
        // The first item comes from the top of the loop; an empty list simply yields nothing.
        continue;
      }
      case kOpenBrace: t->kind = Tok::OpenBrace; return;
      case kCloseBrace: t->kind = Tok::CloseBrace; return;
      case kComma:
      // Separators are swallowed by going round the loop again, so the parser does not see them.
      case kSemicolon: continue;
      case kTemplate: t->kind = Tok::Template; return;
      default:
        // Punctuation 12..18 and the primitive type keywords 40..52 only appear in templates.
        if ((code >= 12 && code <= 18) || (code >= 40 && code <= 52)) {
          t->kind = Tok::Other;
          return;
        }
        break;
    }
    Fail(t);
    return;
  }
}

}  // namespace xfile
