// Walks the objects of a token stream: skips templates and unknown objects, follows Frames
// with their transforms, reads Mesh objects and their children, resolves references, and
// hands every finished mesh to the builder.
#pragma once

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "MeshBuilder.h"
#include "MeshData.h"
#include "Token.h"
#include "XFile.h"

namespace xfile {

constexpr int kMaxDepth = 64;

// Item i of the in-place integers TokenSource::PeekIntegers hands out.
inline uint32_t ListItem(const unsigned char* p, size_t i) {
  uint32_t v;
  std::memcpy(&v, p + 4 * i, 4);
  return v;
}

class Parser {
 public:
  // `raw` holds one mesh at a time while it is read; the caller may keep it between loads.
  Parser(TokenSource* lex, MeshBuilder* builder, size_t dataSize, RawMesh* raw)
      : lex_(lex), builder_(builder), refBudget_(dataSize * 4 + (size_t(1) << 20)), raw_(*raw) {}
  // Ok once the whole stream was read (even with no mesh in it), InvalidData otherwise.
  Status Run();

 private:
  enum class Kind : uint8_t { Mesh, Frame };
  struct Named {
    Kind kind;
    size_t begin;    // offset of the type name token
    size_t end = 0;  // offset after the closing brace; 0 while the object is being read
  };
  struct Header {
    std::string_view type, name;
    size_t offset = 0;
  };

  // Token helpers (Parser.cpp).
  void Advance() { lex_->Next(&tok_); }
  bool ReadUInt(uint32_t* v);
  bool ReadFloat(float* v);
  bool ReadFloats(float* v, size_t n);
  bool ReadIndices(uint32_t* v, size_t n, uint32_t limit);
  bool ReadString(std::string_view* s);
  bool CountFits(uint64_t count, uint64_t valuesEach) const;
  bool ReadHeader(Header* h);
  bool ReadReference(std::string_view* name);
  bool SkipBody();
  bool SkipTemplate();
  bool EndBody();  // after the known members: skips trailing data and nested objects
  // The children left in a body, up to and including its closing brace: data tokens are passed
  // over, each child object goes to onChild (which reads or skips it whole, given its header)
  // and each `{ name }` reference to onReference. False for a malformed body or when a handler
  // fails.
  template <typename OnChild, typename OnReference>
  bool Children(OnChild onChild, OnReference onReference);
  template <typename OnChild>
  bool Children(OnChild onChild) {
    return Children(onChild, [](std::string_view) { return true; });
  }
  void Register(const Header& h, Kind kind);
  void Finished(const Header& h);

  // Objects (Parser.cpp).
  bool TopLevel();
  bool Frame(const Header& h, const Matrix& parent);
  bool FollowReference(std::string_view name, const Matrix& world);

  // Mesh and its children (MeshObjects.cpp).
  bool Mesh(const Header& h, const Matrix& world);
  bool MeshFaces(std::vector<uint32_t>* start, std::vector<uint32_t>* corners, uint32_t indexLimit);
  bool MeshNormals();
  bool MeshTextureCoords();
  bool MeshVertexColors();
  bool MeshMaterialList();
  bool Material(const Header& h, xfile::Material* m);

  TokenSource* lex_;
  MeshBuilder* builder_;
  Token tok_;
  int depth_ = 0;
  size_t refBudget_;
  RawMesh& raw_;
  std::unordered_map<std::string_view, Named> named_;              // Mesh and Frame objects by name
  std::unordered_map<std::string_view, uint32_t> materialByName_;  // first of each name wins
  std::vector<xfile::Material> materials_;
};

bool SameName(std::string_view a, std::string_view b);

template <typename OnChild, typename OnReference>
bool Parser::Children(OnChild onChild, OnReference onReference) {
  for (;;) {
    switch (tok_.kind) {
      case Tok::CloseBrace:
        Advance();
        --depth_;
        return true;
      case Tok::Name: {
        Header c;
        if (!ReadHeader(&c) || !onChild(c)) return false;
        break;
      }
      case Tok::OpenBrace: {
        std::string_view n;
        if (!ReadReference(&n) || !onReference(n)) return false;
        break;
      }
      case Tok::Integer:
      case Tok::Float:
      case Tok::String:
      case Tok::Guid: Advance(); break;
      default: return false;
    }
  }
}

}  // namespace xfile
