// Mesh and the children we read: MeshNormals, MeshTextureCoords, MeshVertexColors,
// MeshMaterialList, Material. Everything else inside a Mesh (skin weights, DeclData,
// XSkinMeshHeader, VertexDuplicationIndices, ...) is skipped whole.
#include <algorithm>
#include <cmath>

#include "Parser.h"

namespace xfile {
namespace {

uint32_t ColorByte(float x) {
  if (!(x > 0.0f)) return 0;  // NaN lands here too
  if (x >= 1.0f) return 255;
  return uint32_t(x * 255.0f + 0.5f);
}

}  // namespace

// nFaces; then per face: n; n indices. Each index < indexLimit, each face at least a triangle.
bool Parser::MeshFaces(std::vector<uint32_t>* start, std::vector<uint32_t>* corners,
                       uint32_t indexLimit) {
  uint32_t faces;
  if (!ReadUInt(&faces) || !CountFits(faces, 4)) return false;
  start->clear();
  corners->clear();
  start->reserve(size_t(faces) + 1);
  corners->reserve(size_t(faces) * 3);
  start->push_back(0);
  uint32_t f = 0;
  while (f < faces) {
    // In a binary list the faces lie in memory one after the other: walk them there while
    // they are whole, and leave anything else to the token path below.
    size_t left;
    const unsigned char* p = lex_->PeekIntegers(&left);
    if (p != nullptr && tok_.kind == Tok::Integer && tok_.integer >= 3 &&
        uint64_t(tok_.integer) <= left) {
      size_t used = 0;
      uint32_t n = uint32_t(tok_.integer);
      for (;;) {
        for (uint32_t k = 0; k < n; ++k) {
          const uint32_t v = ListItem(p, used + k);
          if (v >= indexLimit) return false;
          corners->push_back(v);
        }
        used += n;
        start->push_back(uint32_t(corners->size()));
        if (++f == faces || used == left) break;
        const uint32_t next = ListItem(p, used);
        if (next < 3 || next > left - used - 1) break;
        n = next;
        ++used;
      }
      lex_->SkipIntegers(used);
      Advance();
      continue;
    }
    uint32_t n;
    if (!ReadUInt(&n) || n < 3 || !CountFits(n, 1)) return false;
    const size_t at = corners->size();
    corners->resize(at + n);
    if (!ReadIndices(corners->data() + at, n, indexLimit)) return false;
    start->push_back(uint32_t(corners->size()));
    ++f;
  }
  return true;
}

bool Parser::Mesh(const Header& h, const Matrix& world) {
  Register(h, Kind::Mesh);
  RawMesh& r = raw_;
  r.Clear();
  uint32_t nv;
  if (!ReadUInt(&nv) || !CountFits(nv, 3)) return false;
  r.vertexCount = nv;
  r.positions.resize(size_t(nv) * 3);
  if (!ReadFloats(r.positions.data(), r.positions.size())) return false;
  if (!MeshFaces(&r.faceStart, &r.corners, nv)) return false;

  const bool ok = Children([&](const Header& c) {
    // A second child of the same kind is skipped: the first one counts.
    if (SameName(c.type, "MeshNormals") && !r.hasNormals) return MeshNormals();
    if (SameName(c.type, "MeshTextureCoords") && !r.hasTexCoords) return MeshTextureCoords();
    if (SameName(c.type, "MeshVertexColors") && !r.hasColors) return MeshVertexColors();
    if (SameName(c.type, "MeshMaterialList") && !r.hasMaterialList) return MeshMaterialList();
    return SkipBody();
  });
  if (!ok) return false;
  Finished(h);
  builder_->Add(r, world);
  return true;
}

// The face list of MeshNormals must have the shape of the mesh's own faces: corner for
// corner, it says which normal that corner uses.
bool Parser::MeshNormals() {
  RawMesh& r = raw_;
  uint32_t nn;
  if (!ReadUInt(&nn) || !CountFits(nn, 3)) return false;
  r.normals.resize(size_t(nn) * 3);
  if (!ReadFloats(r.normals.data(), r.normals.size())) return false;
  std::vector<uint32_t> start;
  if (!MeshFaces(&start, &r.normalCorners, nn)) return false;
  if (start != r.faceStart) return false;
  r.hasNormals = true;
  return EndBody();
}

bool Parser::MeshTextureCoords() {
  RawMesh& r = raw_;
  uint32_t n;
  if (!ReadUInt(&n) || !CountFits(n, 2) || n != r.vertexCount) return false;
  r.texCoords.resize(size_t(n) * 2);
  if (!ReadFloats(r.texCoords.data(), r.texCoords.size())) return false;
  r.hasTexCoords = true;
  return EndBody();
}

bool Parser::MeshVertexColors() {
  RawMesh& r = raw_;
  uint32_t n;
  if (!ReadUInt(&n) || !CountFits(n, 5)) return false;
  r.colors.assign(r.vertexCount, 0x00FFFFFFu);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t v;
    float c[4];
    if (!ReadUInt(&v) || v >= r.vertexCount || !ReadFloats(c, 4)) return false;
    r.colors[v] =
        ColorByte(c[3]) << 24 | ColorByte(c[0]) << 16 | ColorByte(c[1]) << 8 | ColorByte(c[2]);
  }
  r.hasColors = true;
  return EndBody();
}

// nMaterials; nFaceIndexes; ids; then the materials, inline or as references. Fewer ids than
// faces repeat the last id (exporters write a single id meant for every face); extra ids are
// ignored. A list with no materials counts as no list.
bool Parser::MeshMaterialList() {
  RawMesh& r = raw_;
  uint32_t nm, ni;
  if (!ReadUInt(&nm) || !ReadUInt(&ni) || !CountFits(ni, 1)) return false;
  const uint32_t faces = r.FaceCount();
  r.faceMaterial.assign(faces, 0);
  const uint32_t kept = std::min(ni, faces);
  if (!ReadIndices(r.faceMaterial.data(), kept, nm)) return false;
  uint32_t last = kept > 0 ? r.faceMaterial[kept - 1] : 0;
  for (uint32_t i = kept; i < ni; ++i) {
    if (!ReadUInt(&last) || last >= nm) return false;
  }
  for (uint32_t i = ni; i < faces; ++i) r.faceMaterial[i] = last;

  r.materials.clear();
  const bool ok = Children(
      [&](const Header& c) {
        if (!SameName(c.type, "Material")) return SkipBody();
        xfile::Material m;
        if (!Material(c, &m)) return false;
        if (r.materials.size() < nm) r.materials.push_back(std::move(m));
        return true;
      },
      [&](std::string_view n) {
        // Only materials read earlier resolve; a dangling reference is a broken file.
        auto it = materialByName_.find(n);
        if (it == materialByName_.end()) return false;
        if (r.materials.size() < nm) {
          // Three bytes of "{M}" copy the whole material, texture name and all: the copies
          // share the budget of re-read references, or a long name referenced over and over
          // costs gigabytes.
          const xfile::Material& m = materials_[it->second];
          const size_t cost = sizeof(xfile::Material) + m.textureName.size();
          if (cost > refBudget_) return false;
          refBudget_ -= cost;
          r.materials.push_back(m);
        }
        return true;
      });
  if (!ok || r.materials.size() < nm) return false;
  r.materials.resize(nm);
  r.hasMaterialList = nm > 0;
  return true;
}

// faceColor RGBA; power; specularColor RGB; emissiveColor RGB; [TextureFilename { "name"; }]
bool Parser::Material(const Header& h, xfile::Material* m) {
  if (!ReadFloats(m->diffuse, 4) || !ReadFloat(&m->power) || !ReadFloats(m->specular, 3) ||
      !ReadFloats(m->emissive, 3))
    return false;
  const bool ok = Children([&](const Header& c) {
    if (!SameName(c.type, "TextureFilename") || m->hasTexture) return SkipBody();
    std::string_view s;
    if (!ReadString(&s) || !EndBody()) return false;
    m->hasTexture = true;
    m->textureName.assign(s.data(), s.size());
    return true;
  });
  if (!ok) return false;
  if (!h.name.empty() && materialByName_.try_emplace(h.name, uint32_t(materials_.size())).second)
    materials_.push_back(*m);
  return true;
}

}  // namespace xfile
