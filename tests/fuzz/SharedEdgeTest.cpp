// Adjacency where many faces share one edge: the shape a hostile mesh uses to make the pairing
// quadratic (a million faces on one edge). The pairing rule itself must hold at any count:
// faces pair off in face order, oppositely wound ones first, then whatever is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeshOps.h"

namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;

// Faces on the edge between points 0 and 1, 'F' wound 0->1 and 'B' wound 1->0, each with a
// third point of its own; returns the face across that edge for every face.
std::vector<DWORD> AcrossSharedEdge(const std::string& windings) {
  const DWORD n = DWORD(windings.size());
  std::vector<float> positions = {0, 0, 0, 1, 0, 0};
  std::vector<uint32_t> indices;
  for (DWORD f = 0; f < n; ++f) {
    positions.insert(positions.end(), {float(f), 1.0f, float(f % 5)});
    const uint32_t a = windings[f] == 'F' ? 0 : 1;
    indices.insert(indices.end(), {a, 1 - a, f + 2});
  }
  std::vector<DWORD> adjacency(size_t(n) * 3);
  d3dx::ComputeAdjacency(reinterpret_cast<const uint8_t*>(positions.data()), 12, n + 2,
                         d3dx::IndexView{indices.data(), true}, n, adjacency.data());
  std::vector<DWORD> across(n);
  for (DWORD f = 0; f < n; ++f) {
    across[f] = adjacency[size_t(f) * 3];
    // The other two edges are the face's own.
    EXPECT_EQ(adjacency[size_t(f) * 3 + 1], kNone);
    EXPECT_EQ(adjacency[size_t(f) * 3 + 2], kNone);
  }
  return across;
}

TEST(SharedEdge, FacesPairOffInFaceOrderOppositeWindingFirst) {
  const struct {
    const char* windings;
    std::vector<DWORD> across;
  } cases[] = {
      {"FB", {1, 0}},
      {"FF", {1, 0}},  // a consistently wound pair is still a pair
      {"FFBB", {2, 3, 0, 1}},
      {"FFF", {1, 0, kNone}},
      {"BFFBF", {1, 0, 3, 2, kNone}},
      {"FFBFB", {2, 4, 0, kNone, 1}},
      {"FFFFBB", {4, 5, 3, 2, 0, 1}},  // the opposite pairs first, then the rest in order
  };
  for (const auto& c : cases) EXPECT_EQ(AcrossSharedEdge(c.windings), c.across) << c.windings;
}

TEST(SharedEdge, ThousandsOfFacesOnOneEdgeStillPairInOrder) {
  const std::vector<DWORD> across = AcrossSharedEdge(std::string(20001, 'F'));
  for (DWORD f = 0; f + 1 < 20001; ++f) ASSERT_EQ(across[f], f ^ 1u) << f;
  EXPECT_EQ(across[20000], kNone);
}

}  // namespace
