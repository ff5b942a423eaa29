#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/odd_input.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

struct SplitCase {
  std::string name;
  std::string bytes;
  Lines lines;
};

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, FollowsTheLineRules) {
  EXPECT_EQ(SplitLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLinesTest,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
                      SplitCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      SplitCase{"LoneLfBelongsToTheLine", "a\nb\r\n", {"a\nb"}},
                      SplitCase{"EmptyLastLine", "a\r\n\r\n", {"a", ""}},
                      SplitCase{"OneEmptyLine", "\r\n", {""}},
                      SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"OnlyLf", "\n", {""}},
                      SplitCase{"NoCrAtAllEndsLinesWithLf", "a\nb\n\nc", {"a", "b", "", "c"}}),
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

// Base and settings files are read only when they are regular files; anything else is
// unreadable and is found out at once, never waited on.
TEST(TextFileTest, OnlyRegularFilesAreReadAsBaseFiles) {
  test::TempFolder dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  const test::FilledPipe pipe("a\r\n");
  for (const std::filesystem::path& path :
       {dir / "fifo", dir / "folder", std::filesystem::path("/dev/zero"), pipe.Path()}) {
    SCOPED_TRACE(path.string());
    std::string bytes = "old";
    EXPECT_EQ(ReadFile(path, bytes), FsError::Other);
    EXPECT_TRUE(bytes.empty());
    Lines lines{"old"};
    EXPECT_EQ(ReadLines(path, lines), FsError::Other);
    EXPECT_TRUE(lines.empty());
    dir.Write("target", "keep");
    EXPECT_EQ(CopyFile(path, dir / "target"), FsError::Other);
    EXPECT_EQ(dir.Read("target"), "keep");
  }
}

// Imported files may come from a pipe or a device: they are read up to a limit beyond the size
// they had when opened, and refused past it.
TEST(TextFileTest, InputIsReadUpToItsLimit) {
  test::TempFolder dir;
  const std::string hundred(100, 'x');
  struct Case {
    const char* name;
    size_t limit;
    FsError result;
  } cases[] = {{"below the limit", 1000, FsError::None},
               {"exactly at the limit", 100, FsError::None},
               {"one byte past the limit", 99, FsError::TooLarge},
               {"far past the limit", 0, FsError::TooLarge}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::FilledPipe pipe(hundred);
    std::string bytes = "old";
    EXPECT_EQ(ReadInput(pipe.Path(), bytes, c.limit), c.result);
    EXPECT_EQ(bytes, c.result == FsError::None ? hundred : "");
  }

  // A device that never ends.
  std::string bytes;
  EXPECT_EQ(ReadInput("/dev/zero", bytes, size_t{1} << 20), FsError::TooLarge);
  EXPECT_TRUE(bytes.empty());

  // A regular file is read whole whatever the limit: it only bounds what lies beyond its size.
  dir.Write("big", hundred);
  EXPECT_EQ(ReadInput(dir / "big", bytes, 0), FsError::None);
  EXPECT_EQ(bytes, hundred);

  // A named pipe that no one writes to reads as empty, without waiting for a writer.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  bytes = "old";
  EXPECT_EQ(ReadInput(dir / "fifo", bytes), FsError::None);
  EXPECT_TRUE(bytes.empty());

  EXPECT_EQ(ReadInput(dir / "missing", bytes), FsError::FileNotFound);
  EXPECT_EQ(ReadInput(dir.path(), bytes), FsError::Other);
}

// With little memory, reading more than fits gives OutOfMemory instead of ending the program.
TEST(TextFileTest, RunningOutOfMemoryIsAFailureNotACrash) {
  if (!test::CanLimitMemory()) GTEST_SKIP() << "the sanitizers reserve too much address space";
  const auto readEndless = [] {
    std::string bytes;
    return ReadInput("/dev/zero", bytes, size_t{1} << 30) == FsError::OutOfMemory && bytes.empty();
  };
  EXPECT_EXIT(test::RunWithLittleMemory(size_t{64} << 20, readEndless),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pvx
