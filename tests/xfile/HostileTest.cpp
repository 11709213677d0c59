// Damaged and hostile input: every failure is InvalidData (or NoMesh), never a crash, a hang,
// a read outside the data or an allocation the input does not pay for. Run these under the
// sanitizer build (TESSAROK_SANITIZE) to see the reads.
#include <gtest/gtest.h>

#include <cmath>

#include "XFileTestUtil.h"

using namespace xfile_test;

namespace {

// The header proper is 16 bytes; the newline is the 17th and already belongs to the body.
const std::string kText = "xof 0303txt 0032\n";

TEST(XFileTruncation, EveryPrefixOfTheCubesFailsCleanly) {
  for (const char* f : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"}) {
    const std::vector<unsigned char> full = ReadFile(TestData(f));
    ASSERT_FALSE(full.empty());
    // The loop stops one byte short of the full file, which is the only length that should load.
    for (size_t n = 0; n < full.size(); ++n) {
      // A copy of exactly n bytes, so a read past the end is a read outside the allocation.
      const std::vector<unsigned char> cut(full.begin(), full.begin() + n);
      const Loaded r = LoadBytes(cut.data(), cut.size());
      // NoMesh is a fair answer too: a cut between top-level objects can leave a well-formed file
      // whose mesh has not begun.
      ASSERT_TRUE(r.status == xfile::Status::InvalidData || r.status == xfile::Status::NoMesh)
          << f << " cut at " << n << " gave " << int(r.status);
      // A failed load must not hand out the part of the mesh read so far.
      ASSERT_TRUE(r.mesh.positions.empty());
    }
  }
}

TEST(XFileTruncation, ByteFlipsNeverCrash) {
  // Deterministic corruption of the three encodings; only the absence of faults is checked.
  uint32_t seed = 12345;
  // The arithmetic wraps at 32 bits and the seed is fixed, so every run makes the same damage and
  // a failure can be repeated. The seed runs on from file to file.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const char* f : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"}) {
    const std::vector<unsigned char> full = ReadFile(TestData(f));
    for (int round = 0; round < 300; ++round) {
      std::vector<unsigned char> b = full;
      const int flips = 1 + int(next() % 4);
      // Offsets start at 16, which keeps the header intact so that the damage reaches the code
      // behind it. The new value comes from the generator's high byte, because its low bits repeat
      // after few steps.
      for (int i = 0; i < flips; ++i)
        b[16 + next() % (b.size() - 16)] = (unsigned char)(next() >> 24);
      const Loaded r = LoadBytes(b.data(), b.size());
      // A damaged file may still load. Its indices must then stay in range, since whoever uses the
      // mesh looks up vertices and materials with them.
      if (r.status == xfile::Status::Ok) {
        for (uint32_t idx : r.mesh.indices) ASSERT_LT(idx, r.mesh.VertexCount());
        for (uint32_t a : r.mesh.attributes) ASSERT_LT(a, r.mesh.materials.size());
      }
    }
  }
}

// The body is a whole file, header included, so that a case can also break the header. The label
// is what a failure prints.
struct BadCase {
  const char* what;
  std::string body;
};

TEST(XFileBadData, BrokenMeshesAreInvalidData) {
  // The three corners of a sound triangle, numbered 0 to 2, for the cases to build on. A face of
  // 0,1,3 therefore points one past the last vertex. The huge counts still fit in 32 unsigned
  // bits, so they parse as numbers; 4000000000 vertices of three floats would ask for 48 GB.
  const std::string tri = "3; 0;0;0;, 1;0;0;, 0;1;0;;\n";
  const BadCase cases[] = {
      {"bad header", "xof 0304txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
      {"vertex index out of range", kText + "Mesh { " + tri + " 1; 3;0,1,3;; }"},
      {"face of two corners", kText + "Mesh { " + tri + " 1; 2;0,1;; }"},
      {"huge vertex count", kText + "Mesh { 4000000000; 0;0;0;; 1; 3;0,0,0;; }"},
      {"huge face count", kText + "Mesh { " + tri + " 3000000000; 3;0,1,2;; }"},
      {"huge corner count", kText + "Mesh { " + tri + " 1; 4000000000;0,1,2;; }"},
      {"negative count", kText + "Mesh { -3; 0;0;0;; 1; 3;0,0,0;; }"},
      {"material id out of range", kText + "Mesh { " + tri +
                                       " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1; Material { "
                                       "1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
      {"fewer materials than declared",
       kText + "Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 2; 1; 0; } }"},
      {"unresolved material reference",
       kText + "Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0; { Nowhere } } }"},
      {"normal index out of range",
       kText + "Mesh { " + tri + " 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"},
      {"normal faces of another shape",
       kText + "Mesh { " + tri +
           " 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
      {"texture coordinate count differs",
       kText + "Mesh { " + tri + " 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
      {"colour index out of range",
       kText + "Mesh { " + tri + " 1; 3;0,1,2;; MeshVertexColors { 1; 3; 1;1;1;1;;; } }"},
      {"word where a number belongs",
       kText + "Mesh { 3; 0;0;0;, 1;zero;0;, 0;1;0;; 1; 3;0,1,2;; }"},
      {"unterminated string", kText + "Mesh { " + tri + " 1; 3;0,1,2;; Material { \"abc } }"},
      {"unclosed object", kText + "Mesh { " + tri + " 1; 3;0,1,2;;"},
      {"stray close brace", kText + "}"},
      {"unclosed template", kText + "template T { <11111111-2222-3333-4444-555555555555> DWORD x;"},
  };
  for (const BadCase& c : cases)
    EXPECT_EQ(LoadText(c.body).status, xfile::Status::InvalidData) << c.what;
}

TEST(XFileBadData, NoMeshIsNoMesh) {
  EXPECT_EQ(LoadText(kText).status, xfile::Status::NoMesh);
  // Empty frames and a lone header object are well formed, so the file is not damaged; it just
  // holds no mesh.
  EXPECT_EQ(LoadText(kText + "Frame { Frame { } }\nHeader { 1; 0; 1; }\n").status,
            xfile::Status::NoMesh);
  // No bytes at all means no header either, so this is damage and not a missing mesh.
  EXPECT_EQ(LoadBytes(nullptr, 0).status, xfile::Status::InvalidData);
}

TEST(XFileBadData, NonFiniteFloatsAreValues) {
  // The C runtime spellings of old exporters, and values out of float range.
  const Loaded ok = LoadText(
      kText + "Mesh { 3; 1.#INF00;-1.#IND00;1.#QNAN0;, 1e39;-1e39;1e-50;, 0;0;0;; 1; 3;0,1,2;; }");
  // The checks below index the positions, so the test has to stop here if the load failed.
  ASSERT_EQ(ok.status, xfile::Status::Ok);
  EXPECT_TRUE(std::isinf(ok.mesh.positions[0]));
  EXPECT_TRUE(std::isnan(ok.mesh.positions[1]));
  // Positions are stored flat, x, y, z for each vertex, so 3 to 5 belong to the second one. 1e39
  // is beyond the largest float, about 3.4e38, and becomes infinite; 1e-50 is below the smallest
  // and becomes 0.
  EXPECT_TRUE(std::isinf(ok.mesh.positions[3]) && ok.mesh.positions[4] < 0);
  EXPECT_EQ(ok.mesh.positions[5], 0.0f);
}

TEST(XFileNesting, DeepNestingIsRefusedNotRecursed) {
  for (const char* type : {"Frame", "Unknown"}) {
    std::string s = kText;
    // A parser that made a nested call for each level without a limit would run out of stack here.
    // The second type name is not one of the format's own, so skipping an object is held to the
    // same rule as reading one.
    for (int i = 0; i < 100000; ++i) (s += type) += " {\n";
    EXPECT_EQ(LoadText(s).status, xfile::Status::InvalidData) << type;
  }
  // 60 levels are fine.
  std::string s = kText;
  for (int i = 0; i < 60; ++i) s += "Frame {\n";
  s += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
  for (int i = 0; i < 60; ++i) s += "}\n";
  EXPECT_EQ(LoadText(s).status, xfile::Status::Ok);
}

TEST(XFileNesting, ReferencesCannotLoopOrMultiplyWork) {
  // A frame naming itself is ignored.
  EXPECT_EQ(
      LoadText(kText + "Frame A { { A } Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }").status,
      xfile::Status::Ok);
  // Each frame names the previous one twice: without a budget this doubles 40 times.
  std::string s = kText + "Frame F0 { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n";
  // F1 reaches the mesh twice, F2 four times and F40 2^40 times, over a million million visits
  // from some forty short lines. The load has to give up with an error rather than follow them
  // all.
  for (int i = 1; i <= 40; ++i)
    s += "Frame F" + std::to_string(i) + " { {F" + std::to_string(i - 1) + "} {F" +
         std::to_string(i - 1) + "} }\n";
  EXPECT_EQ(LoadText(s).status, xfile::Status::InvalidData);
}

// Builds a binary file: the 16-byte header without the string's terminator, then 16-bit values,
// then raw bytes. A 32-bit count takes two of the values, low half first.
std::vector<unsigned char> Binary(std::initializer_list<uint16_t> tokensThenRaw,
                                  std::vector<unsigned char> tail = {}) {
  const char* h = "xof 0303bin 0032";
  std::vector<unsigned char> b(h, h + 16);
  for (uint16_t t : tokensThenRaw) PutU16(&b, t);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

TEST(XFileBinaryLies, CountsBeyondTheDataAreRefused) {
  // NAME of 0xFFFFFFFF bytes, INTEGER_LIST and FLOAT_LIST of 0x40000000 items.
  for (uint16_t token : {1, 2, 6, 7}) {
    // The two halves make a count of 0x3FFFFFFF, over a thousand million, while only four bytes
    // follow it.
    const std::vector<unsigned char> b = Binary({token, 0xFFFF, 0x3FFF}, {0, 0, 0, 0});
    EXPECT_EQ(LoadBytes(b.data(), b.size()).status, xfile::Status::InvalidData) << token;
  }
  // An unknown token code.
  const std::vector<unsigned char> u = Binary({99});
  EXPECT_EQ(LoadBytes(u.data(), u.size()).status, xfile::Status::InvalidData);
  // A million empty lists in a row are read in a loop, not a recursion; they hold nothing.
  std::vector<unsigned char> e = Binary({});
  // Six bytes make one empty list: the token 6 in two bytes and a count of zero in four.
  for (int i = 0; i < 1000000; ++i) e.insert(e.end(), {6, 0, 0, 0, 0, 0});
  EXPECT_EQ(LoadBytes(e.data(), e.size()).status, xfile::Status::NoMesh);
}

TEST(XFileCompressedLies, SizesThatDoNotMatchTheBlocksAreRefused) {
  // The header is cut off because Compress gets its own. Only the newline remains of it, and the
  // body comes to 50 bytes.
  const std::string body = kText.substr(16) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
  const std::vector<unsigned char> good = Compress("xof 0303tzip0032", body, 4096);
  // The untouched file has to load first; otherwise the refusals below would prove nothing about
  // the changed fields.
  ASSERT_EQ(LoadBytes(good.data(), good.size()).status, xfile::Status::Ok);
  struct Lie {
    const char* what;
    size_t at;  // offset of a little-endian field to overwrite
    uint32_t value;
    int bytes;
  } lies[] = {
      {"total far larger than the blocks", 16, 0xFFFFFFF0u, 4},
      {"total above the cap", 16, uint32_t(xfile::kMaxDecompressed + 17), 4},
      {"total smaller than the header", 16, 3, 4},
      {"total smaller than the first block", 16, 30, 4},
      {"block claims more output than it has", 20, uint32_t(body.size() + 100), 2},
      {"block claims less output than it has", 20, uint32_t(body.size() - 1), 2},
      {"block claims more input than the file", 22, 0xFFFF, 2},
      {"block too short for its signature", 22, 1, 2},
      {"signature missing", 24, 'X', 1},
  };
  for (const Lie& l : lies) {
    std::vector<unsigned char> b = good;
    // Writes the low byte first: 30 over four bytes becomes 1E 00 00 00.
    for (int i = 0; i < l.bytes; ++i) b[l.at + i] = (unsigned char)(l.value >> (8 * i));
    std::vector<uint8_t> out;
    // Decompress starts behind the 16-byte header, while LoadBytes takes the whole file. Both must
    // refuse, and no partial output may remain.
    EXPECT_EQ(xfile::Decompress(b.data() + 16, b.size() - 16, &out), xfile::Status::InvalidData)
        << l.what;
    EXPECT_TRUE(out.empty()) << l.what;
    EXPECT_EQ(LoadBytes(b.data(), b.size()).status, xfile::Status::InvalidData) << l.what;
  }
  // Blocks with a broken deflate stream.
  std::vector<unsigned char> b = good;
  // Sizes and signature stay intact, so only the inflater can notice. A first byte of 0xFF selects
  // the reserved block type 3, which no valid stream uses.
  for (size_t i = 26; i < b.size(); ++i) b[i] = 0xFF;
  EXPECT_EQ(LoadBytes(b.data(), b.size()).status, xfile::Status::InvalidData);
}

}  // namespace
