// The fixed 16-byte file header: "xof " version(4) format(4) float size(4).
#pragma once

#include <cstddef>

namespace xfile {

enum class Encoding { Text, Binary };

struct Header {
  Encoding encoding = Encoding::Text;
  bool compressed = false;
  bool doubles = false;  // "0064": binary FLOAT_LISTs hold 8-byte values
};

constexpr size_t kHeaderSize = 16;

// False for anything we do not read: wrong magic, version other than 0302/0303, unknown format
// or float size, fewer than 16 bytes.
bool ParseHeader(const unsigned char* data, size_t size, Header* out);

}  // namespace xfile
