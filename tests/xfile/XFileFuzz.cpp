// libFuzzer entry for the .x reader (not part of the normal build):
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I platform/d3dx9/xfile \
//     tests/xfile/XFileFuzz.cpp platform/d3dx9/xfile/*.cpp -lz -o xfile_fuzz
//   ./xfile_fuzz -max_total_time=60 corpus/   (seed corpus: the shared .x files)
// The first input byte chooses the target: odd bytes feed the decompressor alone, even bytes
// the whole loader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "XFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    std::vector<uint8_t> out;
    xfile::Decompress(data + 1, size - 1, &out);
  } else {
    xfile::Mesh mesh;
    // The seed files start with 'x' (even), so they reach the loader unchanged.
    xfile::Load(data, size, &mesh);
  }
  return 0;
}
