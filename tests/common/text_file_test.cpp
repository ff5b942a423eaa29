#include "common/text_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace pvx {
namespace {

struct SplitCase {
  std::string name;
  std::string bytes;
  Lines lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, FollowsTheLineRules) { EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLinesTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
                      SplitCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      SplitCase{"LoneLfBelongsToTheLine", "a\nb\r\n", {"a\nb"}},
                      SplitCase{"EmptyLastLine", "a\r\n\r\n", {"a", ""}},
                      SplitCase{"OneEmptyLine", "\r\n", {""}},
                      SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"OnlyLf", "\n", {"\n"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(TextFileTest, WritesEveryLineWithCrLfAndReadsItBack) {
  test::TempFolder dir;
  const auto file = dir / "x.dat";
  ASSERT_EQ(WriteLines(file, {"one", "", "two\n"}), FsError::None);
  EXPECT_EQ(dir.Read("x.dat"), "one\r\n\r\ntwo\n\r\n");
  Lines back;
  ASSERT_EQ(ReadLines(file, back), FsError::None);
  EXPECT_EQ(back, (Lines{"one", "", "two\n"}));
}

TEST(TextFileTest, ReplaceLeavesNoTemporaryFilesBehind) {
  test::TempFolder dir;
  ASSERT_EQ(ReplaceFile(dir / "a", "old"), FsError::None);
  ASSERT_EQ(ReplaceFile(dir / "a", "new"), FsError::None);
  EXPECT_EQ(dir.Read("a"), "new");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(TextFileTest, FailuresAreToldApart) {
  test::TempFolder dir;
  std::string bytes;
  EXPECT_EQ(ReadFile(dir / "missing", bytes), FsError::FileNotFound);
  EXPECT_EQ(CopyFile(dir / "missing", dir / "b"), FsError::FileNotFound);
  EXPECT_FALSE(dir.Exists("b"));
  EXPECT_EQ(RemoveFile(dir / "missing"), FsError::FileNotFound);
  EXPECT_EQ(MakeFolder(dir / "f"), FsError::None);
  EXPECT_EQ(MakeFolder(dir / "f"), FsError::FolderExists);
  EXPECT_EQ(MakeFolder(dir / "no" / "f"), FsError::FileNotFound);
  EXPECT_EQ(ReplaceFile(dir / "no" / "x", "a"), FsError::FileNotFound);
}

TEST(TextFileTest, CopyOverAnExistingTargetKeepsItWhenTheSourceIsMissing) {
  test::TempFolder dir;
  dir.Write("t", "keep");
  EXPECT_EQ(CopyFile(dir / "s", dir / "t"), FsError::FileNotFound);
  EXPECT_EQ(dir.Read("t"), "keep");
  dir.Write("s", std::string("a\0b\r\n", 5));
  EXPECT_EQ(CopyFile(dir / "s", dir / "t"), FsError::None);
  EXPECT_EQ(dir.Read("t"), std::string("a\0b\r\n", 5));
}

}  // namespace
}  // namespace pvx
