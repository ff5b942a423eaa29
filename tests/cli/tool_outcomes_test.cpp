// The tools give every file an honest outcome: what is not text is refused, every format is
// read from a pipe, output that cannot be written fails, odd subtitle timing lines are never
// learned, and each failure names its real cause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/sources/dialogue_lists.h"
#include "support/odd_input.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::BaseTool;
using test::ImportTool;
using test::TempFolder;
using test::ToolRun;
using test::W1251;

const std::string kSent = W1251("Привет\r\nКак дела?\r\n");
const std::string kWords = W1251("Привет>1-\r\nдела>2-\r\n");
const std::string kDialogue = W1251("Какая сегодня погода\r\nСолнечная\r\n");

// Files that are not text, each refused as a dialogue file, a book and subtitles alike.
struct NotText {
  const char* what;
  std::string bytes;
  bool zip = false;  // read as a zipped book when it is taken for a book
};
std::vector<NotText> NotTextFiles() {
  const std::string text = W1251("Привет, как дела?\r\nХорошо\r\n");
  return {
      {"a program", std::string("\x7f"
                                "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                16) +
                        text},
      {"a zipped book named .zip", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + text, true},
      {"a picture", "\x89PNG\r\n\x1a\n" + text},
      {"gzip", "\x1f\x8b\x08" + text},
      {"a PDF", "%PDF-1.4\n" + text},
      {"text with a NUL byte inside", text + std::string(1, '\0') + text},
  };
}

// Learning a program (or any file that is not text) fails with "not a text file" and changes
// nothing: the base appended to keeps its bytes, no new base is made, nothing is extracted.
TEST(ToolOutcomes, WhatIsNotTextIsRefused) {
  for (const NotText& c : NotTextFiles()) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("Base/SentList.dat", kSent);
    dir.Write("Base/WordList.dat", kWords);
    dir.Write("input.txt", c.bytes);
    const std::string input = (dir / "input.txt").string();
    const std::vector<std::vector<std::string>> runs = {
        {"--append", input, (dir / "Base").string()},
        {input, (dir / "New").string()},
        {"--format", "book", input, (dir / "New").string()},
        {"--format", "subtitles", input, (dir / "New").string()},
        {"--extract", "--format", "book", input},
    };
    for (const auto& args : runs) {
      if (c.zip && std::find(args.begin(), args.end(), "book") != args.end()) continue;
      SCOPED_TRACE(testing::PrintToString(args));
      const ToolRun r = ImportTool(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(": not a text file"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(dir.Read("Base/SentList.dat"), kSent);
    EXPECT_EQ(dir.Read("Base/WordList.dat"), kWords);
    EXPECT_FALSE(dir.Exists("New"));
    EXPECT_FALSE(dir.Exists("Base/SentList.bk1"));
  }
  // The program the tests run as, the real thing.
  TempFolder dir;
  const ToolRun self = ImportTool({"/proc/self/exe", (dir / "New").string()});
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.err.find("not a text file"), std::string::npos) << self.err;
}

// UTF-16 text holds NUL bytes of its own, and is learned as before.
TEST(ToolOutcomes, Utf16IsStillText) {
  const std::u16string talk = u"Какая сегодня погода\r\nСолнечная\r\n";
  std::string marked = "\xFF\xFE", unmarked;
  for (char16_t c : talk) {
    for (std::string* s : {&marked, &unmarked}) {
      *s += static_cast<char>(c & 0xFF);
      *s += static_cast<char>(c >> 8);
    }
  }
  for (const std::string& bytes : {marked, unmarked}) {
    TempFolder dir;
    dir.Write("talk.txt", bytes);
    const ToolRun r = ImportTool({(dir / "talk.txt").string(), (dir / "New").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("New/SentList.dat"), W1251("Привет\r\nСолнечная\r\n"));
  }
}

// Books, subtitles and chats are read from a pipe as a dialogue file is, and give what the
// file gives.
TEST(ToolOutcomes, EveryFormatIsReadFromAPipe) {
  struct Case {
    const char* fixture;
    const char* format;
  } cases[] = {{"film.srt", "subtitles"},
               {"book.fb2", "book"},
               {"book_wrapped.txt", "book"},
               {"chat.json", "telegram"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = test::FixtureBytes(c.fixture);
    TempFolder dir;
    dir.Write(c.fixture, bytes);
    const ToolRun fromFile =
        ImportTool({"--extract", "--format", c.format, (dir / c.fixture).string()});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    const test::FilledPipe pipe(bytes);
    const ToolRun fromPipe = ImportTool({"--extract", "--format", c.format, pipe.Path().string()});
    ASSERT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, fromFile.out);
    EXPECT_FALSE(fromPipe.out.empty());

    // Past the limit, the pipe is refused with the limit named.
    const test::FilledPipe over(bytes);
    const ToolRun refused = ImportTool({"--extract", "--format", c.format, over.Path().string()},
                                       false, bytes.size() - 1);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("more than " + std::to_string(bytes.size() - 1) + " bytes"),
              std::string::npos)
        << refused.err;
  }
}

// Standard output that cannot be written (a full device) fails the run with a message, for
// every command that writes there.
TEST(ToolOutcomes, OutputThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempFolder dir;
  dir.Write("Base/SentList.dat", kSent);
  dir.Write("Base/WordList.dat", kWords);
  dir.Write("talk.txt", kDialogue);
  dir.Write("film.srt", test::FixtureBytes("film.srt"));
  const std::string base = (dir / "Base").string();
  struct Case {
    std::vector<std::string> args;
    bool baseTool;
  } cases[] = {
      {{"export", base}, true},
      {{"find", base, "дела"}, true},
      {{"stats", base}, true},
      {{"check", base}, true},
      {{"--help"}, true},
      {{"--extract", (dir / "film.srt").string()}, false},
      {{"--append", (dir / "talk.txt").string(), base}, false},
      {{"--help"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::ofstream full("/dev/full");
    std::ostringstream err;
    const int status =
        c.baseTool ? RunBaseTool(c.args, full, err) : RunImportTool(c.args, full, err, false);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("cannot write to standard output: no space left on the device"),
              std::string::npos)
        << err.str();
  }
}

// A line with "-->" between two times is a timing line whatever the width of its fields; one
// whose times cannot be read is skipped with a warning. Neither is learned, nor is a cue's
// number.
TEST(ToolOutcomes, OddTimingLinesAreNeverLearned) {
  const std::string srt = W1251(
      "1\r\n00:01,000 --> 00:02,000\r\nКак тебя зовут?\r\n\r\n"
      "2\r\n0000000000000000000:00:02,500 --> 0:0:3,5\r\nМеня зовут Анна.\r\n\r\n"
      "3\r\n99999999999999:00:04,000 --> 00:00:05,000\r\nА меня Иван.\r\n\r\n"
      "4\r\n00:00:05,200 --> 00:00:06,000 X1:40 X2:600\r\nОчень приятно.\r\n");
  TempFolder dir;
  dir.Write("film.srt", srt);
  const ToolRun r = ImportTool({"--extract", (dir / "film.srt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Как тебя зовут?\r\nМеня зовут Анна.\r\n-----\r\nМеня зовут Анна.\r\nА меня Иван.\r\n"
            "-----\r\nА меня Иван.\r\nОчень приятно.\r\n-----\r\n");
  EXPECT_NE(r.err.find("parlovex-import: warning: 1 timing line could not be read and was "
                       "skipped (the first on line 10)"),
            std::string::npos)
      << r.err;
}

// Memory running out while a chat is read is told as such, not as an input/output error.
TEST(ToolOutcomes, MemoryRunningOutWhileReadingAChatIsNamed) {
  if (!test::CanLimitMemory()) GTEST_SKIP() << "the sanitizers reserve too much address space";
  const auto readEndless = [] {
    const ToolRun r = ImportTool({"--extract", "--format", "telegram", "/dev/zero"});
    return r.status == 1 &&
           r.err == "parlovex-import: cannot read the file '/dev/zero': not enough memory\n";
  };
  EXPECT_EXIT(test::RunWithLittleMemory(size_t{96} << 20, readEndless),
              ::testing::ExitedWithCode(0), "");
}

// Each failure names its real cause.
TEST(ToolOutcomes, MessagesNameTheRealCause) {
  TempFolder dir;
  dir.Write("Base/SentList.dat", kSent);
  dir.Write("Base/WordList.dat", kWords);
  dir.Write("file", "a file, not a folder");
  dir.Write("empty.fb2.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  dir.Write("damaged.fb2.zip", "PK\x03\x04 damaged beyond its first bytes");
  dir.Write("talk.txt", kDialogue);
  struct Case {
    ToolRun run;
    std::string message;
  } cases[] = {
      {ImportTool({"--extract", (dir / "empty.fb2.zip").string()}),
       "parlovex-import: cannot read '" + (dir / "empty.fb2.zip").string() +
           "' as a book: the zip archive is empty\n"},
      {ImportTool({"--extract", (dir / "damaged.fb2.zip").string()}), "not a zip archive"},
      {BaseTool({"stats", (dir / "file").string()}),
       "parlovex-base: '" + (dir / "file").string() + "' is not a folder\n"},
      {BaseTool({"stats", (dir / "none").string()}), "does not exist"},
      {ImportTool({"--append", (dir / "talk.txt").string(), (dir / "file").string()}),
       "is not a folder; without --append a new base is made"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run.status, 1);
    EXPECT_NE(c.run.err.find(c.message), std::string::npos) << c.run.err;
  }
  EXPECT_EQ(dir.Read("Base/SentList.dat"), kSent);

  // A folder that may not be looked into is not one that holds no base.
  if (::geteuid() == 0) GTEST_SKIP() << "root may look into every folder";
  ASSERT_EQ(::chmod((dir / "Base").c_str(), 0), 0);
  const ToolRun closed = BaseTool({"stats", (dir / "Base").string()});
  const ToolRun appended =
      ImportTool({"--append", (dir / "talk.txt").string(), (dir / "Base").string()});
  ::chmod((dir / "Base").c_str(), 0755);
  for (const ToolRun& r : {closed, appended}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("holds no base"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace pvx
