// Load-time figures for the .x reader: xfile_bench [runs] file...
// Prints, per file, the merged counts and the median / minimum time of `runs` loads from
// memory (the file is read once, so disk time is not measured).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "XFile.h"

int main(int argc, char** argv) {
  int first = 1;
  int runs = 21;
  if (argc > 1 && std::atoi(argv[1]) > 0) {
    runs = std::atoi(argv[1]);
    first = 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [runs] file.x...\n", argv[0]);
    return 2;
  }
  for (int a = first; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::printf("%s: cannot read\n", argv[a]);
      continue;
    }
    std::vector<double> ms;
    xfile::Mesh mesh;
    xfile::Status st = xfile::Status::Ok;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      st = xfile::Load(bytes.data(), bytes.size(), &mesh);
      const auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "%s: status %d, %zu bytes, %u meshes, %zu vertices, %zu triangles, %zu materials, "
        "normals %d uv %d colors %d; median %.3f ms, min %.3f ms over %d runs\n",
        argv[a], int(st), bytes.size(), mesh.meshCount, mesh.VertexCount(), mesh.TriangleCount(),
        mesh.materials.size(), mesh.hasNormals, mesh.hasTexCoords, mesh.hasColors,
        ms[ms.size() / 2], ms[0], runs);
  }
  return 0;
}
