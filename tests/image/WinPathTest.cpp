#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/winpath.h"

namespace {

// A scratch folder tree that becomes the working directory for the test.
class WinPathTree : public testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    oldCwd_ = cwd;
    char pattern[] = "/tmp/winpath_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_EQ(chdir(root_.c_str()), 0);
    Dir("Object");
    Dir("Object/Sub Dir");
    File("Object/Model.X", "model");
    File("Object/Sub Dir/tex.JPG", "tex");
    File("lobbyxpos.JPG", "sky");
    File("Same.txt", "upper");
    File("same.txt", "lower");
    File("\xC3\x96l.txt", "umlaut");  // "Öl.txt" in UTF-8
    File("empty.bin", "");
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  static void Dir(const char* p) { ASSERT_EQ(mkdir(p, 0755), 0); }
  static void File(const char* p, const std::string& text) {
    FILE* f = fopen(p, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  std::string oldCwd_, root_;
};

TEST_F(WinPathTree, FindsNamesTheWayWindowsWould) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Object\\Model.X", "Object/Model.X"},
      {"object\\model.x", "Object/Model.X"},
      {"OBJECT/MODEL.X", "Object/Model.X"},
      {"Object\\\\Model.x", "Object/Model.X"},  // a doubled backslash is one separator
      {"Object/\\/Model.x", "Object/Model.X"},
      {".\\Object\\.\\Model.x", "Object/Model.X"},
      {"LobbyXPos.jpg", "lobbyxpos.JPG"},
      {"object\\SUB DIR\\Tex.jpg", "Object/Sub Dir/tex.JPG"},
      {"Same.txt", "Same.txt"},  // the exact name wins over a case-folded one
      {"same.txt", "same.txt"},
      {"SAME.TXT", "Same.txt"},  // several folded matches: byte-wise smallest
      {"\xC3\x96l.txt", "\xC3\x96l.txt"},
      {"Object", "Object"},
  };
  for (PathOrigin origin : {PathOrigin::Caller, PathOrigin::File})
    for (const auto& c : cases) {
      std::string out;
      EXPECT_TRUE(ResolveWindowsPath(c.name, origin, &out)) << c.name;
      EXPECT_EQ(out, c.expected) << c.name;
    }
}

// The caller's own name may start at the root or climb with "..", as on Windows; the same names
// from inside a file are refused.
TEST_F(WinPathTree, TheCallerMayNameAnyPathAFileMayNot) {
  const std::string up = ".." + root_.substr(root_.rfind('/'));  // "../winpath_test_XXXXXX"
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {root_ + "/Object/Model.X", root_ + "/Object/Model.X"},
      {root_ + "\\OBJECT\\model.x", root_ + "/Object/Model.X"},
      {up + "\\Object\\Model.x", up + "/Object/Model.X"},
      {"Object\\..\\Object\\Model.x", "Object/../Object/Model.X"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(ResolveWindowsPath(c.name.c_str(), PathOrigin::Caller, &out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
    out = "untouched";
    EXPECT_FALSE(ResolveWindowsPath(c.name.c_str(), PathOrigin::File, &out)) << c.name;
    EXPECT_EQ(out, "untouched") << c.name;
  }
}

TEST_F(WinPathTree, RefusesNamesThatAreNotPlainRelativeOnes) {
  // Refused from the caller and from a file alike.
  const char* refused[] = {
      "",
      "\\\\server\\share\\Model.x",
      "//etc/passwd",
      "C:\\Object\\Model.x",
      "c:Model.x",
      "Model.x:stream",
      "Object\\..\\missing.x",
      "Object\\Model.x\\",
      "Object\\Model.x\\more",  // a file used as a folder
      "Obj\tect\\Model.x",
      "Object\\Model.x\x7F",
      "missing.x",
      "Object\\missing.x",
      "\xC3\xB6l.txt",  // only ASCII letters fold: "öl.txt" does not find "Öl.txt"
      ".",
  };
  for (PathOrigin origin : {PathOrigin::Caller, PathOrigin::File}) {
    for (const char* name : refused) {
      std::string out = "untouched";
      EXPECT_FALSE(ResolveWindowsPath(name, origin, &out)) << name;
      EXPECT_EQ(out, "untouched") << name;
    }
    std::string out;
    EXPECT_FALSE(ResolveWindowsPath(nullptr, origin, &out));
  }
  // From a file: nothing that leaves the working directory.
  for (const char* name : {"/etc/passwd", "\\Object\\Model.x", "..\\Object\\Model.x", "Object\\..", "Object\\..\\Object\\Model.x"}) {
    std::string out = "untouched";
    EXPECT_FALSE(ResolveWindowsPath(name, PathOrigin::File, &out)) << name;
    EXPECT_EQ(out, "untouched") << name;
  }
}

TEST(WinPathBaseName, LastComponent) {
  EXPECT_EQ(WindowsBaseName("C:\\code\\data\\top.tga"), "top.tga");
  EXPECT_EQ(WindowsBaseName("earth\\\\earth.bmp"), "earth.bmp");
  EXPECT_EQ(WindowsBaseName("c:top.tga"), "top.tga");
  EXPECT_EQ(WindowsBaseName("plain.jpg"), "plain.jpg");
  EXPECT_EQ(WindowsBaseName("folder\\"), "");
  EXPECT_EQ(WindowsBaseName(nullptr), "");
}

TEST_F(WinPathTree, ReadWholeFile) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile("Object/Model.X", 100, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "model");
  EXPECT_TRUE(ReadWholeFile("Object/Model.X", 5, &bytes));  // exactly at the limit
  EXPECT_TRUE(ReadWholeFile("empty.bin", 0, &bytes));
  EXPECT_TRUE(bytes.empty());

  bytes = {1, 2, 3};
  EXPECT_FALSE(ReadWholeFile("Object/Model.X", 4, &bytes));  // over the limit
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadWholeFile("Object", 100, &bytes));  // a folder
  // A named pipe without a writer: refused at once, not waited on for ever.
  ASSERT_EQ(mkfifo("pipe.bmp", 0644), 0);
  EXPECT_FALSE(ReadWholeFile("pipe.bmp", 100, &bytes));
  EXPECT_FALSE(ReadWholeFile("missing", 100, &bytes));
  EXPECT_FALSE(ReadWholeFile("", 100, &bytes));
}

}  // namespace
