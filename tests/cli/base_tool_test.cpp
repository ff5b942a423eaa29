// The base tool: its arguments, each command on small fixture bases, and failures that write
// nothing.
#include "cli/base_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "hardening/write_failure.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

using test::TempFolder;
using test::W1251;

using test::BaseTool;
using test::ToolRun;

// Each UTF-8 literal becomes Windows-1251 text ending in CR LF, the form in which the base files
// are written and compared.
std::string Crlf(std::initializer_list<const char*> utf8) {
  std::string out;
  for (const char* line : utf8) out += W1251(line) + "\r\n";
  return out;
}

// A sound base and one with a fault of every kind.
const std::string kSentences = Crlf({"Привет", "Как дела?", "Хорошо", "как ДЕЛА?", "Пока"});
// Keyword lines hold a keyword, '>', then 1-based sentence ids, each ended by '-'. The line
// without '>' is not a fault: check calls this base sound, and forget keeps that line.
const std::string kKeywords =
    Crlf({"Привет>1-", "дела>3-", "здорово>2-4-", "заметка без стрелки", "пока>5-2-"});
const std::string kFaultySentences = Crlf({"Привет", "", "Пока"});
// Each faulty keyword line except the second carries one fault, in the order check reports them:
// id 9 past three sentences, the malformed id x, ПРИВЕТ repeating Привет in another case, an empty
// keyword, a line with no id, and a trailing 2 after the last '-'. The second line points at the
// blank sentence 2.
const std::string kFaultyKeywords =
    Crlf({"Привет>1-9-", "пусто>2-", "пока>x-3-", "ПРИВЕТ>3-", ">1-", "кот>", "ёж>1-2"});

// A failed stat gives 0, so a missing file compares equal to an earlier missing one.
ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class BaseToolTest : public ::testing::Test {
 protected:
  BaseToolTest() {
    dir.Write("sound/SentList.dat", kSentences);
    dir.Write("sound/WordList.dat", kKeywords);
    dir.Write("faulty/sentlist.dat", kFaultySentences);  // names in any letter case
    dir.Write("faulty/WORDLIST.DAT", kFaultyKeywords);
  }
  std::string Folder(const char* name) const { return (dir / name).string(); }
  // Whether neither file of the folder was written: same bytes and the same file.
  void ExpectUntouched(const char* name, const std::string& sent, const std::string& words) {
    EXPECT_EQ(dir.Read(std::string(name) + "/SentList.dat"), sent);
    EXPECT_EQ(dir.Read(std::string(name) + "/WordList.dat"), words);
    EXPECT_EQ(Inode(dir / name / "SentList.dat"), sentInode_);
    EXPECT_EQ(Inode(dir / name / "WordList.dat"), wordInode_);
  }
  void NoteInodes(const char* name) {
    sentInode_ = Inode(dir / name / "SentList.dat");
    wordInode_ = Inode(dir / name / "WordList.dat");
  }

  TempFolder dir;

 private:
  ino_t sentInode_ = 0, wordInode_ = 0;
};

// Each malformed command line exits with status 2, prints usage on stderr and writes nothing to
// stdout; --help alone prints usage on stdout and exits 0.
TEST_F(BaseToolTest, WrongArgumentsAreRefusedWithUsage) {
  const std::string sound = Folder("sound");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"stats"},
      {"bogus", sound},
      {"stats", ""},
      {"check", sound, "extra"},
      {"forget", sound},
      {"find", sound},
      {"--stats", sound},
      {"export", sound, sound},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ToolRun r = BaseTool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: parlovex-base"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  const ToolRun help = BaseTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: parlovex-base"), std::string::npos);
}

TEST_F(BaseToolTest, AFolderWithoutABaseFails) {
  dir.Write("half/SentList.dat", kSentences);
  std::filesystem::create_directory(dir / "empty");
  // Each read command fails with status 1 on a missing folder, an empty one, one with only half a
  // pair, or a path to a file; the half pair is not completed.
  const struct {
    std::string folder;
    const char* message;
  } cases[] = {
      {Folder("missing"), "does not exist"},
      {Folder("empty"), "holds no base"},
      {Folder("half"), "holds no base"},
      {(dir / "half" / "SentList.dat").string(), "SentList.dat' is not a folder"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"stats", "check", "repair", "export"}) {
      SCOPED_TRACE(c.folder + " " + command);
      const ToolRun r = BaseTool({command, c.folder});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(dir.Read("half/SentList.dat"), kSentences);
  EXPECT_FALSE(dir.Exists("half/WordList.dat"));
}

// The counts follow the faulty lines above: one blank sentence, one id out of range (9), one line
// without ids (кот>), one empty keyword (>1-) and one duplicate (ПРИВЕТ). The count of lines
// without '>' is 0 because every faulty line has one.
TEST_F(BaseToolTest, StatsCountTheBase) {
  const ToolRun r = BaseTool({"stats", Folder("faulty")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "sentences                      3\n"
            "keyword lines                  7\n"
            "lines without '>'              0\n"
            "links                          5\n"
            "blank sentences                1\n"
            "ids out of range               1\n"
            "malformed ids                  2\n"
            "keyword lines without ids      1\n"
            "empty keywords                 1\n"
            "duplicate keyword lines        1\n"
            "sentences no keyword reaches   0\n");
}

// Faults are listed as file:line with the file name as spelt on disk, followed by a count; any
// fault makes the exit status 1.
TEST_F(BaseToolTest, CheckListsTheFaults) {
  const ToolRun sound = BaseTool({"check", Folder("sound")});
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.out, "the base is sound\n");

  const ToolRun faulty = BaseTool({"check", Folder("faulty")});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(faulty.out,
            "sentlist.dat:2: blank sentence\n"
            "WORDLIST.DAT:1: id \"9\" is out of range (the base has 3 sentences)\n"
            "WORDLIST.DAT:3: malformed id \"x\"\n"
            "WORDLIST.DAT:4: keyword \"ПРИВЕТ\" repeats line 1\n"
            "WORDLIST.DAT:5: empty keyword\n"
            "WORDLIST.DAT:6: no id names a sentence\n"
            "WORDLIST.DAT:7: text \"2\" after the last \"-\"\n"
            "7 faults\n");
}

// A sound base keeps both inodes, so neither file is rewritten.
TEST_F(BaseToolTest, RepairMendsAFaultyBaseAndLeavesASoundOneAlone) {
  NoteInodes("sound");
  const ToolRun sound = BaseTool({"repair", Folder("sound")});
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.out, "the base is sound; nothing written\n");
  ExpectUntouched("sound", kSentences, kKeywords);

  const ToolRun r = BaseTool({"repair", Folder("faulty")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("repaired; wrote sentlist.dat and WORDLIST.DAT"), std::string::npos);
  EXPECT_EQ(dir.Read("faulty/sentlist.dat"), Crlf({"Привет", "Пока"}));
  EXPECT_EQ(dir.Read("faulty/WORDLIST.DAT"), Crlf({"Привет>1-2-", "пока>2-", "ёж>1-"}));
  EXPECT_EQ(BaseTool({"check", Folder("faulty")}).status, 0);
}

// LF-only files are read as well as CR LF ones. Check and repair find this sound base without
// fault and write nothing, so LF stays until forget writes.
TEST_F(BaseToolTest, ABaseWithLfLineEndsIsReadByLfAndWrittenWithCrLf) {
  const auto lf = [](std::string text) {
    std::string out;
    for (const char c : text) {
      if (c != '\r') out += c;
    }
    return out;
  };
  dir.Write("lf/SentList.dat", lf(kSentences));
  dir.Write("lf/WordList.dat", lf(kKeywords));
  for (const char* command : {"check", "repair"}) {
    const ToolRun r = BaseTool({command, Folder("lf")});
    EXPECT_EQ(r.status, 0) << command << r.err;
    EXPECT_EQ(r.out.find("fault"), std::string::npos) << command << r.out;
  }
  EXPECT_EQ(dir.Read("lf/WordList.dat"), lf(kKeywords));  // sound: nothing written
  // find prints the id, the sentence and its keywords, separated by tabs, in UTF-8.
  EXPECT_EQ(BaseTool({"find", Folder("lf"), "пока"}).out, "5\tПока\tпока\n");

  const ToolRun r = BaseTool({"forget", Folder("lf"), "КАК дела?", "хорошо"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("SentList.dat ended its lines with LF alone; it is written with CR LF"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.Read("lf/SentList.dat"), Crlf({"Привет", "Пока"}));
  EXPECT_EQ(dir.Read("lf/WordList.dat"), Crlf({"Привет>1-", "заметка без стрелки", "пока>2-"}));
}

// Texts are matched whole and without regard to case, so КАК дела? takes sentences 2 and 4 and
// хорошо takes 3, leaving Привет as 1 and Пока as 2. The ids removed are 3 from дела, 2 and 4 from
// здорово, and 2 from пока, four in all. дела and здорово lose their lines, and пока>5-2- becomes
// пока>2-.
TEST_F(BaseToolTest, ForgetRemovesEverySentenceEqualToATextAndMovesTheIds) {
  const ToolRun r = BaseTool({"forget", Folder("sound"), "КАК дела?", "хорошо"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "forgot 3 sentences, 4 ids on keyword lines and 2 keyword lines left without ids\n");
  EXPECT_EQ(dir.Read("sound/SentList.dat"), Crlf({"Привет", "Пока"}));
  EXPECT_EQ(dir.Read("sound/WordList.dat"), Crlf({"Привет>1-", "заметка без стрелки", "пока>2-"}));
  EXPECT_EQ(BaseTool({"check", Folder("sound")}).status, 0);
}

// Every text must equal some sentence before anything is written. Part of a sentence does not
// count, and text that Windows-1251 cannot hold is refused.
TEST_F(BaseToolTest, ForgetWritesNothingUnlessEveryTextIsFound) {
  NoteInodes("sound");
  const struct {
    std::vector<std::string> texts;
    const char* message;
  } cases[] = {
      {{"Пока", "Нет такого"}, "no sentence equals 'Нет такого'"},
      {{"Как дела"}, "no sentence equals 'Как дела'"},  // equal, not a part
      {{"日本"}, "cannot hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"forget", Folder("sound")};
    args.insert(args.end(), c.texts.begin(), c.texts.end());
    const ToolRun r = BaseTool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    ExpectUntouched("sound", kSentences, kKeywords);
  }
}

// An argument already in Windows-1251 is taken as it is; here sentence 5 goes.
TEST_F(BaseToolTest, ForgetTakesAWindows1251Argument) {
  const ToolRun r = BaseTool({"forget", Folder("sound"), W1251("пока")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("sound/SentList.dat"), Crlf({"Привет", "Как дела?", "Хорошо", "как ДЕЛА?"}));
}

// A sentence is listed when it holds every word, regardless of case. Its keywords are those whose
// ids name it, so sentence 2 shows здорово and пока but not дела, whose id is 3. No match exits
// with status 1 and nothing on stdout.
TEST_F(BaseToolTest, FindListsSentencesWithTheirKeywords) {
  const ToolRun r = BaseTool({"find", Folder("sound"), "дела", "КАК"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2\tКак дела?\tздорово, пока\n4\tкак ДЕЛА?\tздорово\n");
  const ToolRun none = BaseTool({"find", Folder("sound"), "дела", "нет"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no sentence holds"), std::string::npos);
}

// Each keyword line with ids gives one line: the keyword, '>', then its sentences in the order of
// its ids, joined by ' | '. The line without '>' is not exported.
TEST_F(BaseToolTest, ExportWritesUtf8) {
  const ToolRun r = BaseTool({"export", Folder("sound")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Привет > Привет\n"
            "дела > Хорошо\n"
            "здорово > Как дела? | как ДЕЛА?\n"
            "пока > Пока | Как дела?\n");
}

// Under a full disk, a file size limit and a read-only folder, repair and forget must each fail
// with status 1 and 'cannot write' and leave both files byte for byte. A result that starts with
// SKIP passes that kind over.
TEST_F(BaseToolTest, WritesThatFailChangeNothing) {
  using test::WriteFailure;
  for (const WriteFailure kind :
       {WriteFailure::DiskFull, WriteFailure::FileSizeLimit, WriteFailure::ReadOnlyFolder}) {
    SCOPED_TRACE(test::WriteFailureName(kind));
    const std::string result = test::RunWithWriteFailure(
        kind, dir.path(), dir / "base",
        [&] {
          // The first callback lays down the faulty base. The second runs the tools and returns
          // their failed expectations as text, which is empty when all of them hold.
          dir.Write("base/SentList.dat", kFaultySentences);
          dir.Write("base/WordList.dat", kFaultyKeywords);
        },
        [&] {
          test::Findings f;
          for (const std::vector<std::string>& args :
               {std::vector<std::string>{"repair", Folder("base")},
                std::vector<std::string>{"forget", Folder("base"), "Пока"}}) {
            const ToolRun r = BaseTool(args);
            f.Expect(r.status == 1, args[0] + " did not fail");
            f.Expect(r.err.find("cannot write") != std::string::npos, "no message: " + r.err);
            f.Expect(dir.Read("base/SentList.dat") == kFaultySentences, "SentList.dat changed");
            f.Expect(dir.Read("base/WordList.dat") == kFaultyKeywords, "WordList.dat changed");
          }
          return f.Text();
        });
    if (result.rfind("SKIP", 0) == 0) continue;
    EXPECT_EQ(result, "");
  }
}

}  // namespace
}  // namespace pvx
