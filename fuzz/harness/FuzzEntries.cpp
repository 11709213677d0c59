#include "FuzzEntries.h"

#include <string.h>

#include <vector>

#include "XFile.h"
#include "common/pixelformat.h"
#include "d3dx9/image/ImageDecode.h"

namespace fuzzentry {
namespace {

constexpr size_t kHeader = 16;

bool StartsWith(const uint8_t* data, size_t size, const char* magic) {
  const size_t n = strlen(magic);
  return size >= n && memcmp(data, magic, n) == 0;
}

// The input with its .x header replaced by `format` ("txt ", "bin ", ...) and `floats`. A copy
// of exactly the right size, so a read past the end is a read past the allocation.
std::vector<uint8_t> WithHeader(const uint8_t* data, size_t size, const char* format,
                                const char* floats) {
  const bool hasHeader = StartsWith(data, size, "xof ") && size >= kHeader;
  const uint8_t* body = hasHeader ? data + kHeader : data;
  const size_t bodySize = hasHeader ? size - kHeader : size;
  std::vector<uint8_t> file(kHeader + bodySize);
  memcpy(file.data(), "xof 0303", 8);
  memcpy(file.data() + 8, format, 4);
  memcpy(file.data() + 12, floats, 4);
  if (bodySize) memcpy(file.data() + kHeader, body, bodySize);
  return file;
}

bool Uses64(const uint8_t* data, size_t size) {
  return size >= kHeader && memcmp(data + 12, "0064", 4) == 0;
}

bool Empty(const xfile::Mesh& m) {
  return m.positions.empty() && m.normals.empty() && m.texCoords.empty() && m.colors.empty() &&
         m.indices.empty() && m.attributes.empty() && m.materials.empty();
}

// What XFile.h promises of a loaded mesh, which the D3DX wrapper relies on without checking.
bool Consistent(const xfile::Mesh& m) {
  const size_t nv = m.VertexCount();
  if (m.positions.size() != nv * 3 || m.indices.size() % 3 != 0) return false;
  if (m.hasNormals ? m.normals.size() != nv * 3 : !m.normals.empty()) return false;
  if (m.hasTexCoords ? m.texCoords.size() != nv * 2 : !m.texCoords.empty()) return false;
  if (m.hasColors ? m.colors.size() != nv : !m.colors.empty()) return false;
  if (m.materials.empty() || m.attributes.size() != m.TriangleCount()) return false;
  for (uint32_t i : m.indices)
    if (i >= nv) return false;
  for (uint32_t a : m.attributes)
    if (a >= m.materials.size()) return false;
  return true;
}

// XFile.h promises memory in proportion to the input. The reader re-reads referenced objects
// within a budget of 4 x the file + 1 MB, and one byte read gives at most a few output bytes
// (a polygon corner of two text bytes is a 16-byte triangle, a new normal a 36-byte vertex):
// 32 bytes a byte read is far above any honest file and far below a blow-up.
size_t OutputBytes(const xfile::Mesh& m) {
  size_t n = (m.positions.size() + m.normals.size() + m.texCoords.size()) * sizeof(float) +
             (m.colors.size() + m.indices.size() + m.attributes.size()) * sizeof(uint32_t);
  for (const xfile::Material& mat : m.materials) n += sizeof(mat) + mat.textureName.size();
  return n;
}

bool LoadChecked(const std::vector<uint8_t>& file) {
  xfile::Mesh mesh;
  const xfile::Status status = xfile::Load(file.data(), file.size(), &mesh);
  if (status != xfile::Status::Ok) return Empty(mesh);
  const size_t mostRead = file.size() * 5 + (size_t(1) << 20);
  return Consistent(mesh) && OutputBytes(mesh) <= 32 * mostRead;
}

uint32_t Half(uint32_t v) { return v > 1 ? v / 2 : 1; }
bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A texture-ready chain: power-of-two level 0, each level half the last, down to 1x1, every
// level exactly the bytes its format and size need.
bool Consistent(const image::Texture& t) {
  if (t.levels.empty()) return false;
  uint32_t w = uint32_t(t.levels[0].width), h = uint32_t(t.levels[0].height);
  if (!PowerOfTwo(w) || !PowerOfTwo(h) || w > 8192 || h > 8192) return false;
  for (size_t i = 0; i < t.levels.size(); ++i) {
    const image::Level& l = t.levels[i];
    if (uint32_t(l.width) != w || uint32_t(l.height) != h) return false;
    uint32_t pitch;
    uint64_t bytes;
    if (!pixel::RowPitch(t.format, w, &pitch) || pitch != l.pitch ||
        !pixel::SurfaceSize(t.format, w, h, &bytes) || bytes != l.bytes.size())
      return false;
    w = Half(w);
    h = Half(h);
  }
  return t.levels.back().width == 1 && t.levels.back().height == 1;
}

// The viewer's limits but for the memory: 256 MB a decode runs at a few decodes a second under
// the sanitizers, 32 MB takes the same paths (the limit checks included) fifty times faster.
image::Limits FuzzLimits() {
  image::Limits limits;
  limits.maxBytes = 32u << 20;
  return limits;
}

bool DecodeChecked(const uint8_t* data, size_t size) {
  image::Info info;
  const bool known = image::GetImageInfo(data, size, &info);
  image::Texture texture;
  if (!image::DecodeTexture(data, size, &texture, FuzzLimits())) return texture.levels.empty();
  // Whatever decodes must also have been recognised by the header-only path.
  return known && Consistent(texture);
}

}  // namespace

bool XfileText(const uint8_t* data, size_t size) {
  return LoadChecked(WithHeader(data, size, "txt ", "0032"));
}

bool XfileBinary(const uint8_t* data, size_t size) {
  return LoadChecked(WithHeader(data, size, "bin ", Uses64(data, size) ? "0064" : "0032"));
}

bool XfileCompressed(const uint8_t* data, size_t size) {
  const bool text = size >= kHeader && memcmp(data + 8, "tzip", 4) == 0;
  return LoadChecked(
      WithHeader(data, size, text ? "tzip" : "bzip", Uses64(data, size) ? "0064" : "0032"));
}

bool Mszip(const uint8_t* data, size_t size) {
  // A whole compressed .x file or its payload alone.
  const bool hasHeader = StartsWith(data, size, "xof ") && size >= kHeader;
  std::vector<uint8_t> payload(data + (hasHeader ? kHeader : 0), data + size);
  std::vector<uint8_t> out;
  const xfile::Status status = xfile::Decompress(payload.data(), payload.size(), &out);
  if (status != xfile::Status::Ok) return out.empty();
  // Ok means exactly the size the payload announced (which counts the 16 header bytes).
  if (payload.size() < 4) return false;
  const uint32_t total = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 |
                         uint32_t(payload[2]) << 16 | uint32_t(payload[3]) << 24;
  return total >= 16 && out.size() == size_t(total) - 16 && out.size() <= xfile::kMaxDecompressed;
}

bool Dds(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (file.size() >= 4) memcpy(file.data(), "DDS ", 4);
  return DecodeChecked(file.data(), file.size());
}

bool Stb(const uint8_t* data, size_t size) {
  if (StartsWith(data, size, "DDS ")) return true;  // the DDS target's input
  std::vector<uint8_t> file(data, data + size);
  return DecodeChecked(file.data(), file.size());
}

const Target kTargets[] = {
    {"xfile_text", XfileText}, {"xfile_binary", XfileBinary}, {"xfile_compressed", XfileCompressed},
    {"mszip", Mszip},          {"dds", Dds},                  {"stb", Stb},
};
const size_t kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]);

}  // namespace fuzzentry
