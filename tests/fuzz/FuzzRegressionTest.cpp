// Replays the saved fuzz findings. A finding is kept in fuzz/regressions/<target>/ as the exact
// input the target stopped on; here it goes through the same entry point in the normal build,
// where it must now fail cleanly or give a consistent result. The sanitizer CI build catches
// the reads and leaks a plain build would not notice.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace {

struct Finding {
  const fuzzentry::Target* target;
  std::string file;  // name inside fuzz/regressions/<target>/
};

// How Google Test shows a finding (in the test list too): <target>/<file>.
void PrintTo(const Finding& f, std::ostream* os) { *os << f.target->name << "/" << f.file; }

std::vector<Finding> AllFindings() {
  std::vector<Finding> out;
  for (size_t i = 0; i < fuzzentry::kTargetCount; ++i) {
    const fuzzentry::Target& t = fuzzentry::kTargets[i];
    const std::string dir = std::string(TESSAROK_FUZZ_DIR) + "/regressions/" + t.name;
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && n != "README.md") names.push_back(n);
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back({&t, n});
  }
  return out;
}

class FuzzRegression : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzRegression, FailsCleanlyOrLoadsConsistently) {
  const Finding& f = GetParam();
  const std::string path =
      std::string(TESSAROK_FUZZ_DIR) + "/regressions/" + f.target->name + "/" + f.file;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  EXPECT_TRUE(f.target->run(bytes.data(), bytes.size())) << path;
}

std::string FindingName(const ::testing::TestParamInfo<Finding>& info) {
  std::string n = std::string(info.param.target->name) + "_" + info.param.file;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzRegression, ::testing::ValuesIn(AllFindings()), FindingName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
