/*
 * Matches four 4-byte fields at offsets 0, 4, 8 and 12, from which Load picks the lexer and
 * decides whether to inflate the body.
 */
#include "Header.h"

#include <cstring>

namespace xfile {

bool ParseHeader(const unsigned char* data, size_t size, Header* out) {
  if (!data || size < kHeaderSize) return false;
  const char* p = reinterpret_cast<const char*>(data);
  if (std::memcmp(p, "xof ", 4) != 0) return false;
  if (std::memcmp(p + 4, "0302", 4) != 0 && std::memcmp(p + 4, "0303", 4) != 0) return false;
  // Filled locally and copied out only after the last field passes, so a false return leaves *out
  // untouched.
  Header h;
  if (std::memcmp(p + 8, "txt ", 4) == 0) {
    h.encoding = Encoding::Text;
  } else if (std::memcmp(p + 8, "bin ", 4) == 0) {
    h.encoding = Encoding::Binary;
  } else if (std::memcmp(p + 8, "tzip", 4) == 0) {
    h.encoding = Encoding::Text;
    h.compressed = true;
  } else if (std::memcmp(p + 8, "bzip", 4) == 0) {
    h.encoding = Encoding::Binary;
    h.compressed = true;
  } else {
    return false;
  }
  // Checked for text files too, although Load hands doubles only to BinaryLexer.
  if (std::memcmp(p + 12, "0032", 4) == 0) {
    h.doubles = false;
  } else if (std::memcmp(p + 12, "0064", 4) == 0) {
    h.doubles = true;
  } else {
    return false;
  }
  *out = h;
  return true;
}

}  // namespace xfile
