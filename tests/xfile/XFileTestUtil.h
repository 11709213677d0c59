#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "XFile.h"

namespace xfile_test {

inline std::string TestData(const std::string& name) {
  return std::string(TESSAROK_TESTDATA) + "/" + name;
}

// A test file that is not there ends the test as a failure that names it (Google Test reports
// the exception), rather than handing an empty file to code that indexes what it loaded.
inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing test file " + path);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
}

struct Loaded {
  xfile::Status status;
  xfile::Mesh mesh;
};

inline Loaded LoadBytes(const void* data, size_t size) {
  Loaded r;
  r.status = xfile::Load(data, size, &r.mesh);
  return r;
}
inline Loaded LoadText(const std::string& s) { return LoadBytes(s.data(), s.size()); }
inline Loaded LoadFile(const std::string& name) {
  const std::vector<unsigned char> b = ReadFile(TestData(name));
  return LoadBytes(b.data(), b.size());
}

inline void PutU16(std::vector<unsigned char>* out, size_t v) {
  out->push_back((unsigned char)(v & 0xFF));
  out->push_back((unsigned char)((v >> 8) & 0xFF));
}
inline void PutU32(std::vector<unsigned char>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back((unsigned char)(v >> (8 * i)));
}

// Compresses a body the way the format's encoder does: blocks of at most `blockSize` bytes,
// each a complete raw deflate stream that may copy from the previous 32 KB of output.
inline std::vector<unsigned char> Compress(const char* header16, const std::string& body,
                                           size_t blockSize) {
  std::vector<unsigned char> out(header16, header16 + 16);
  PutU32(&out, uint32_t(body.size() + 16));
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  for (size_t at = 0; at < body.size(); at += blockSize) {
    const size_t n = std::min(blockSize, body.size() - at);
    deflateReset(&zs);
    if (at > 0) {
      const size_t dict = std::min<size_t>(at, 32768);
      deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(body.data() + at - dict),
                           uInt(dict));
    }
    std::vector<unsigned char> packed(deflateBound(&zs, uLong(n)) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
    zs.avail_in = uInt(n);
    zs.next_out = packed.data();
    zs.avail_out = uInt(packed.size());
    deflate(&zs, Z_FINISH);
    const size_t packedSize = packed.size() - zs.avail_out;
    PutU16(&out, n);
    PutU16(&out, packedSize + 2);
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.begin() + packedSize);
  }
  deflateEnd(&zs);
  return out;
}

}  // namespace xfile_test
