#include "Parser.h"

#include <algorithm>
#include <cmath>

namespace xfile {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool Parser::ReadUInt(uint32_t* v) {
  if (tok_.kind == Tok::Integer) {
    if (tok_.integer < 0 || tok_.integer > 0xFFFFFFFFll) return false;
    *v = uint32_t(tok_.integer);
  } else if (tok_.kind == Tok::Float) {
    // A count written as "3.000000" still means 3.
    const float f = tok_.number;
    if (!(f >= 0.0f && f < 4294967296.0f) || std::floor(f) != f) return false;
    *v = uint32_t(f);
  } else {
    return false;
  }
  Advance();
  return true;
}

bool Parser::ReadFloat(float* v) {
  if (tok_.kind != Tok::Float && tok_.kind != Tok::Integer) return false;
  *v = tok_.number;
  Advance();
  return true;
}

bool Parser::ReadFloats(float* v, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (tok_.kind != Tok::Float && tok_.kind != Tok::Integer) return false;
    v[i++] = tok_.number;
    i += lex_->TakeFloats(v + i, n - i);
    Advance();
  }
  return true;
}

// n whole numbers, each below limit. Out of a binary list they are read in place.
bool Parser::ReadIndices(uint32_t* v, size_t n, uint32_t limit) {
  size_t i = 0;
  while (i < n) {
    if (tok_.kind != Tok::Integer) {
      uint32_t x;
      if (!ReadUInt(&x) || x >= limit) return false;
      v[i++] = x;
      continue;
    }
    if (tok_.integer < 0 || tok_.integer >= int64_t(limit)) return false;
    v[i++] = uint32_t(tok_.integer);
    size_t left;
    const unsigned char* p = lex_->PeekIntegers(&left);
    const size_t k = std::min(left, n - i);
    for (size_t j = 0; j < k; ++j) {
      const uint32_t x = ListItem(p, j);
      if (x >= limit) return false;
      v[i + j] = x;
    }
    lex_->SkipIntegers(k);
    i += k;
    Advance();
  }
  return true;
}

bool Parser::ReadString(std::string_view* s) {
  if (tok_.kind != Tok::String) return false;
  *s = tok_.text;
  Advance();
  return true;
}

// Every value takes at least one byte in either encoding, so a count that needs more values
// than there are bytes left is a lie, caught before anything is reserved for it. The slack
// covers the token already read ahead.
bool Parser::CountFits(uint64_t count, uint64_t valuesEach) const {
  return count * valuesEach <= uint64_t(lex_->BytesLeft()) + 16;
}

// Type [name] [<guid>] '{'. On success the body is open and counted in depth_.
bool Parser::ReadHeader(Header* h) {
  h->type = tok_.text;
  h->offset = tok_.offset;
  h->name = {};
  Advance();
  // Exporters name objects after what the user typed, digits first included ("Frame 1 {"),
  // which the text lexer reads as a number; in this position it can only be the name.
  if (tok_.kind == Tok::Name ||
      ((tok_.kind == Tok::Integer || tok_.kind == Tok::Float) && !tok_.text.empty())) {
    h->name = tok_.text;
    Advance();
  }
  if (tok_.kind == Tok::Guid) Advance();
  if (tok_.kind != Tok::OpenBrace) return false;
  if (++depth_ > kMaxDepth) return false;
  Advance();
  return true;
}

// '{' [name] [<guid>] '}'
bool Parser::ReadReference(std::string_view* name) {
  Advance();
  *name = {};
  if (tok_.kind == Tok::Name ||
      ((tok_.kind == Tok::Integer || tok_.kind == Tok::Float) && !tok_.text.empty())) {
    *name = tok_.text;
    Advance();
  }
  if (tok_.kind == Tok::Guid) Advance();
  if (tok_.kind != Tok::CloseBrace) return false;
  Advance();
  return true;
}

bool Parser::SkipBody() {
  int open = 1;
  while (open > 0) {
    switch (tok_.kind) {
      case Tok::OpenBrace:
        if (depth_ + open >= kMaxDepth) return false;
        ++open;
        break;
      case Tok::CloseBrace: --open; break;
      case Tok::End:
      case Tok::Error: return false;
      default: break;
    }
    Advance();
  }
  --depth_;
  return true;
}

bool Parser::SkipTemplate() {
  Advance();
  while (tok_.kind != Tok::OpenBrace) {
    if (tok_.kind == Tok::End || tok_.kind == Tok::Error || tok_.kind == Tok::CloseBrace)
      return false;
    Advance();
  }
  if (++depth_ > kMaxDepth) return false;
  Advance();
  return SkipBody();
}

// The rest of a body whose children we do not need: data is skipped, objects are skipped
// whole, references are ignored.
bool Parser::EndBody() {
  return Children([this](const Header&) { return SkipBody(); });
}

void Parser::Register(const Header& h, Kind kind) {
  if (h.name.empty()) return;
  named_.try_emplace(h.name, Named{kind, h.offset, 0});
}

void Parser::Finished(const Header& h) {
  if (h.name.empty()) return;
  auto it = named_.find(h.name);
  if (it != named_.end() && it->second.begin == h.offset && it->second.end == 0)
    it->second.end = tok_.offset > h.offset ? tok_.offset : h.offset + 1;
}

Status Parser::Run() { return TopLevel() ? Status::Ok : Status::InvalidData; }

bool Parser::TopLevel() {
  Advance();
  const Matrix identity;
  for (;;) {
    switch (tok_.kind) {
      case Tok::End: return true;
      case Tok::Template:
        if (!SkipTemplate()) return false;
        break;
      case Tok::Name: {
        Header h;
        if (!ReadHeader(&h)) return false;
        bool ok;
        if (SameName(h.type, "Mesh")) {
          ok = Mesh(h, identity);
        } else if (SameName(h.type, "Frame")) {
          ok = Frame(h, identity);
        } else if (SameName(h.type, "Material")) {
          xfile::Material m;
          ok = Material(h, &m);
        } else {
          ok = SkipBody();
        }
        if (!ok) return false;
        break;
      }
      case Tok::OpenBrace: {
        std::string_view n;
        if (!ReadReference(&n)) return false;
        break;
      }
      default: return false;
    }
  }
}

// A FrameTransformMatrix changes the transform of what follows it in this frame; several
// accumulate in file order, and the frame's own transform goes before its parent's.
bool Parser::Frame(const Header& h, const Matrix& parent) {
  Register(h, Kind::Frame);
  Matrix local;
  Matrix world = parent;
  const bool ok = Children(
      [&](const Header& c) {
        if (SameName(c.type, "FrameTransformMatrix")) {
          Matrix m;
          const bool read = ReadFloats(m.m, 16) && EndBody();
          local = Multiply(local, m);
          world = Multiply(local, parent);
          return read;
        }
        if (SameName(c.type, "Mesh")) return Mesh(c, world);
        if (SameName(c.type, "Frame")) return Frame(c, world);
        return SkipBody();
      },
      [&](std::string_view n) { return FollowReference(n, world); });
  if (!ok) return false;
  Finished(h);
  return true;
}

// A frame may name a Mesh or Frame defined earlier; it is read again from where it starts,
// under this frame's transform. Objects still open (a reference to itself or to a frame it
// sits in) are ignored, and the bytes read again are budgeted so chains of references cannot
// multiply the work.
bool Parser::FollowReference(std::string_view name, const Matrix& world) {
  auto it = named_.find(name);
  if (it == named_.end() || it->second.end == 0) return true;
  const Named target = it->second;
  const size_t cost = target.end - target.begin;
  if (cost > refBudget_) return false;
  refBudget_ -= cost;

  const LexState saved = lex_->Save();
  const Token savedTok = tok_;
  lex_->Restore(LexState{target.begin, 0, 0, false});
  Advance();
  Header h;
  bool ok = tok_.kind == Tok::Name && ReadHeader(&h);
  if (ok) ok = target.kind == Kind::Mesh ? Mesh(h, world) : Frame(h, world);
  lex_->Restore(saved);
  tok_ = savedTok;
  return ok;
}

}  // namespace xfile
