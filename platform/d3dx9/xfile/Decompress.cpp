// MSZIP as the .x format uses it. Each block is a complete raw deflate stream, but the
// encoder keeps its 32 KB window across blocks, so a block may copy from the previous block's
// output: every block is inflated with the last 32 KB produced so far as its dictionary.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "XFile.h"

namespace xfile {
namespace {

constexpr size_t kBlockHeader = 4;  // u16 uncompressed size, u16 compressed size

uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

struct Inflater {
  z_stream zs{};
  bool ready = false;
  bool Init() {
    ready = inflateInit2(&zs, -15) == Z_OK;
    return ready;
  }
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
};

}  // namespace

Status Decompress(const void* payload, size_t size, std::vector<uint8_t>* out) {
  if (!out) return Status::InvalidData;
  out->clear();
  if (!payload || size < 4) return Status::InvalidData;
  try {
    const unsigned char* p = static_cast<const unsigned char*>(payload);
    const uint32_t total = ReadU32(p);
    if (total < 16) return Status::InvalidData;
    const size_t expected = size_t(total) - 16;
    if (expected > kMaxDecompressed) return Status::InvalidData;
    // The total is only a claim: reserve for what a typical ratio would give and let real
    // output grow the buffer, so a lying total costs nothing.
    out->reserve(std::min(expected, (size - 4) * 16 + 65536));

    Inflater inf;
    if (!inf.Init()) return Status::OutOfMemory;
    size_t pos = 4;
    while (out->size() < expected) {
      if (size - pos < kBlockHeader) return out->clear(), Status::InvalidData;
      const size_t rawSize = ReadU16(p + pos);
      const size_t packedSize = ReadU16(p + pos + 2);
      pos += kBlockHeader;
      if (packedSize < 2 || packedSize > size - pos) return out->clear(), Status::InvalidData;
      if (p[pos] != 'C' || p[pos + 1] != 'K') return out->clear(), Status::InvalidData;
      if (rawSize == 0 || rawSize > expected - out->size())
        return out->clear(), Status::InvalidData;

      // The stream's own window already holds the last 32 KB of output, which is exactly the
      // dictionary the next block needs: resetting while keeping it saves copying that window
      // back in through inflateSetDictionary for every block.
      if (inflateResetKeep(&inf.zs) != Z_OK) return out->clear(), Status::InvalidData;
      const size_t start = out->size();
      out->resize(start + rawSize);
      inf.zs.next_in = const_cast<Bytef*>(p + pos + 2);
      inf.zs.avail_in = uInt(packedSize - 2);
      inf.zs.next_out = out->data() + start;
      inf.zs.avail_out = uInt(rawSize);
      // Not Z_FINISH: with it zlib skips filling its window when a block completes in one
      // call, and the window is the next block's dictionary.
      const int rc = inflate(&inf.zs, Z_NO_FLUSH);
      // The block must end its deflate stream exactly where its declared size says.
      if (rc != Z_STREAM_END || inf.zs.avail_out != 0) return out->clear(), Status::InvalidData;
      pos += packedSize;
    }
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    out->clear();
    return Status::OutOfMemory;
  }
}

}  // namespace xfile
