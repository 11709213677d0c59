// The .x reader as the web build has it (zlib's inflate in place of ISA-L's), run under node on
// the real test files: every compressed file loads, and to the same mesh as its uncompressed
// twin. Prints one line per failure and "ok"; the exit code says the same.
//   node xfile_web_check.js tests/data/x
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "XFile.h"

namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++g_failures;
  printf("FAIL: %s\n", what.c_str());
}

bool LoadFile(const std::string& path, xfile::Mesh* mesh) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !bytes.empty() && xfile::Load(bytes.data(), bytes.size(), mesh) == xfile::Status::Ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    printf("usage: xfile_web_check TESTDATA_DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  xfile::Mesh text, packed, dwarf;
  Check(LoadFile(dir + "test_cube_text.x", &text), "test_cube_text.x loads");
  Check(LoadFile(dir + "test_cube_compressed.x", &packed), "test_cube_compressed.x loads");
  Check(packed.positions == text.positions && packed.indices == text.indices &&
            packed.normals == text.normals && packed.texCoords == text.texCoords,
        "the compressed cube is the text cube");
  // Many blocks, each inflated with the previous 32 KB as its dictionary.
  Check(LoadFile(dir + "Dwarf.x", &dwarf), "Dwarf.x loads");
  Check(dwarf.TriangleCount() == 5270 && dwarf.VertexCount() == 15806 && dwarf.meshCount == 6,
        "Dwarf.x has its 6 meshes, 5270 triangles and 15806 vertices");
  if (g_failures == 0) printf("ok\n");
  return g_failures == 0 ? 0 : 1;
}
