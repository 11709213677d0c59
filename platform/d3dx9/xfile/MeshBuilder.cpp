#include "MeshBuilder.h"

#include <cmath>
#include <cstring>

namespace xfile {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kNoColor = 0x00FFFFFFu;

// Normals are told apart by value, except that NaN matches a NaN of the same bits so a NaN
// normal does not copy a vertex once per corner. These bits give exactly that equality: the
// two zeros become one, every other value keeps its own bits.
uint32_t NormalBits(float f) {
  if (f == 0.0f) return 0;
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

size_t MeshBuilder::CopyHash::operator()(const CopyKey& k) const {
  uint64_t h = (uint64_t(k.vertex) << 32 | k.x) * 0x9E3779B97F4A7C15ull;
  h ^= (uint64_t(k.y) << 32 | k.z) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
  h *= 0x94D049BB133111EBull;
  return size_t(h ^ (h >> 31));
}

MeshBuilder::CopySlot& MeshBuilder::FindCopy(const CopyKey& key) {
  size_t i = CopyHash()(key) & copyMask_;
  for (;;) {
    CopySlot& slot = s_.copies[i];
    if (slot.value == kEmptySlot || slot.key == key) return slot;
    i = (i + 1) & copyMask_;
  }
}

// Gives every face corner an output vertex: a vertex keeps the first normal it is used with,
// and each further distinct normal value makes a copy numbered after the original vertices,
// in the order the corners first need it. Returns the local vertex count.
uint32_t MeshBuilder::SplitByNormals(const RawMesh& raw) {
  const uint32_t nv = raw.vertexCount;
  const size_t nc = raw.corners.size();
  if (!raw.hasNormals) {
    s_.cornerVertex.assign(raw.corners.begin(), raw.corners.end());
    return nv;
  }
  s_.cornerVertex.resize(nc);
  s_.vertexNormal.assign(nv, kNone);
  s_.sourceVertex.resize(nv);
  for (uint32_t v = 0; v < nv; ++v) s_.sourceVertex[v] = v;
  const float* normals = raw.normals.data();
  auto bits = [normals](uint32_t n) {
    const float* value = normals + 3 * size_t(n);
    return CopyKey{0, NormalBits(value[0]), NormalBits(value[1]), NormalBits(value[2])};
  };
  // Only corners whose normal differs from their vertex's first one need the table of copies;
  // exported meshes mostly have none, so it is sized and cleared only once one turns up.
  bool tableReady = false;
  for (size_t c = 0; c < nc; ++c) {
    const uint32_t v = raw.corners[c];
    const uint32_t n = raw.normalCorners[c];
    const uint32_t first = s_.vertexNormal[v];
    if (first == kNone) {
      s_.vertexNormal[v] = n;
      s_.cornerVertex[c] = v;
      continue;
    }
    if (first == n) {
      s_.cornerVertex[c] = v;
      continue;
    }
    CopyKey key = bits(n);
    if (key == bits(first)) {
      s_.cornerVertex[c] = v;
      continue;
    }
    if (!tableReady) {
      size_t capacity = 16;
      while (capacity < 2 * nc) capacity <<= 1;
      s_.copies.assign(capacity, CopySlot{CopyKey{0, 0, 0, 0}, kEmptySlot});
      copyMask_ = capacity - 1;
      tableReady = true;
    }
    key.vertex = v;
    CopySlot& slot = FindCopy(key);
    if (slot.value == kEmptySlot) {
      slot.key = key;
      slot.value = uint32_t(s_.vertexNormal.size());
      s_.vertexNormal.push_back(n);
      s_.sourceVertex.push_back(v);
    }
    s_.cornerVertex[c] = slot.value;
  }
  return uint32_t(s_.vertexNormal.size());
}

void MeshBuilder::Add(const RawMesh& raw, const Matrix& world) {
  ++meshCount_;
  const uint32_t localCount = SplitByNormals(raw);
  const size_t base = out_->positions.size() / 3;
  const float* m = world.m;
  const bool identity = std::memcmp(m, Matrix().m, sizeof(Matrix().m)) == 0;
  const bool projective = m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f;

  out_->positions.resize((base + localCount) * 3);
  out_->normals.resize((base + localCount) * 3, 0.0f);
  out_->texCoords.resize((base + localCount) * 2, 0.0f);
  out_->colors.resize(base + localCount, kNoColor);
  out_->hasNormals |= raw.hasNormals;
  out_->hasTexCoords |= raw.hasTexCoords;
  out_->hasColors |= raw.hasColors;

  // One pass per stream, each without a test per vertex for what the mesh has.
  const uint32_t* source = raw.hasNormals ? s_.sourceVertex.data() : nullptr;
  const float* inPositions = raw.positions.data();
  float* positions = out_->positions.data() + base * 3;
  if (identity) {
    // Top-level meshes: the values as stored, so an infinite coordinate does not turn its
    // neighbours into NaN through a multiplication by zero.
    for (uint32_t i = 0; i < localCount; ++i)
      std::memcpy(positions + size_t(i) * 3, inPositions + size_t(source ? source[i] : i) * 3, 12);
  } else {
    for (uint32_t i = 0; i < localCount; ++i) {
      const float* p = inPositions + size_t(source ? source[i] : i) * 3;
      float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
      float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
      float z = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
      // Frame matrices are affine in practice; honour a projective one the way a coordinate
      // transform does, but never divide by zero. The affine case must not compute w at all:
      // an infinite coordinate times 0 would turn the whole vertex into NaN.
      const float w = projective ? p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15] : 1.0f;
      if (w != 1.0f && w != 0.0f) {
        x /= w;
        y /= w;
        z /= w;
      }
      float* o = positions + size_t(i) * 3;
      o[0] = x;
      o[1] = y;
      o[2] = z;
    }
  }
  if (raw.hasNormals) {
    float* normals = out_->normals.data() + base * 3;
    for (uint32_t i = 0; i < localCount; ++i) {
      if (s_.vertexNormal[i] == kNone) continue;
      const float* n = &raw.normals[size_t(s_.vertexNormal[i]) * 3];
      float nx = n[0] * m[0] + n[1] * m[4] + n[2] * m[8];
      float ny = n[0] * m[1] + n[1] * m[5] + n[2] * m[9];
      float nz = n[0] * m[2] + n[1] * m[6] + n[2] * m[10];
      const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      if (len > 0.0f) {
        nx /= len;
        ny /= len;
        nz /= len;
      }
      float* on = normals + size_t(i) * 3;
      on[0] = nx;
      on[1] = ny;
      on[2] = nz;
    }
  }
  if (raw.hasTexCoords) {
    float* uv = out_->texCoords.data() + base * 2;
    for (uint32_t i = 0; i < localCount; ++i)
      std::memcpy(uv + size_t(i) * 2, &raw.texCoords[size_t(source ? source[i] : i) * 2], 8);
  }
  if (raw.hasColors) {
    uint32_t* colors = out_->colors.data() + base;
    for (uint32_t i = 0; i < localCount; ++i) colors[i] = raw.colors[source ? source[i] : i];
  }

  const uint32_t materialBase = uint32_t(out_->materials.size());
  if (raw.hasMaterialList) {
    anyMaterialList_ = true;
    out_->materials.insert(out_->materials.end(), raw.materials.begin(), raw.materials.end());
  } else {
    out_->materials.emplace_back().isDefault = true;
  }

  const uint32_t faces = raw.FaceCount();
  size_t triangles = 0;
  for (uint32_t f = 0; f < faces; ++f) triangles += raw.faceStart[f + 1] - raw.faceStart[f] - 2;
  const size_t firstIndex = out_->indices.size(), firstTriangle = out_->attributes.size();
  out_->indices.resize(firstIndex + triangles * 3);
  out_->attributes.resize(firstTriangle + triangles);
  uint32_t* index = out_->indices.data() + firstIndex;
  uint32_t* attribute = out_->attributes.data() + firstTriangle;
  const uint32_t b = uint32_t(base);
  const uint32_t* corner = s_.cornerVertex.data();
  for (uint32_t f = 0; f < faces; ++f) {
    const uint32_t first = raw.faceStart[f], end = raw.faceStart[f + 1];
    const uint32_t id = materialBase + (raw.hasMaterialList ? raw.faceMaterial[f] : 0);
    const uint32_t v0 = b + corner[first];
    for (uint32_t c = first + 1; c + 1 < end; ++c) {
      index[0] = v0;
      index[1] = b + corner[c];
      index[2] = b + corner[c + 1];
      index += 3;
      *attribute++ = id;
    }
  }
}

void MeshBuilder::Finish() {
  if (!out_->hasNormals) std::vector<float>().swap(out_->normals);
  if (!out_->hasTexCoords) std::vector<float>().swap(out_->texCoords);
  if (!out_->hasColors) std::vector<uint32_t>().swap(out_->colors);
  if (!anyMaterialList_) {
    // No list anywhere: one default material for the whole merged mesh.
    out_->materials.assign(1, Material());
    out_->materials[0].isDefault = true;
    for (uint32_t& a : out_->attributes) a = 0;
  }
  out_->meshCount = meshCount_;
}

}  // namespace xfile
