// The headless import tool: its arguments, its failures (which change nothing), and bases
// byte-identical to what the import dialog writes.
#include "import/import_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "support/core_fixture.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::TempFolder;
using test::W1251;

// One call of the tool as the tests see it: the status it returned and everything it wrote to its
// output and error streams.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs RunImportTool in process on two string streams, so each test can read the output as text;
// bar picks the progress form, a percentage line when false and a redrawn bar when true.
ToolRun Tool(std::vector<std::string> args, bool bar = false) {
  std::ostringstream out, err;
  const int status = RunImportTool(args, out, err, bar);
  return {status, out.str(), err.str()};
}

// A dialogue with repeated answers, two long words per question, separators and odd lines.
const std::string kDialogue = W1251(
    "Привет, как твои дела?\r\n- Хорошо, спасибо\r\n\r\nЧто делаешь сегодня?\r\nХорошо\r\n"
    "-----\r\nДобрый вечер\r\n  0 \r\nДобрый вечер!\r\nКакая погода сегодня\r\nхорошо\r\n"
    "Останешься\r\n");

// Each list is wrong in its own way: no arguments, only the dialogue path, a third path, an
// unknown long or short option, an empty dialogue path or an empty folder path.
TEST(ImportTool, WrongArgumentsAreRefusedWithUsage) {
  TempFolder dir;
  dir.Write("d.txt", kDialogue);
  const std::string file = (dir / "d.txt").string();
  const std::string folder = (dir / "base").string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {file},
      {file, folder, "extra"},
      {"--bogus", file, folder},
      {"-x", file, folder},
      {"", folder},
      {file, ""},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ToolRun r = Tool(args);
    // A refusal exits with status 2, prints the usage to the error stream and prints nothing to
    // the output.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: parlovex-import"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  // The dialogue file exists in every case, yet no refusal may make the base folder.
  EXPECT_FALSE(dir.Exists("base"));

  // --help alone is not an error: it exits with 0 and prints the usage to the output, not the
  // error stream.
  const ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: parlovex-import"), std::string::npos);
}

TEST(ImportTool, FailuresSayWhyAndChangeNothing) {
  TempFolder dir;
  dir.Write("d.txt", kDialogue);
  // A folder that already holds a sentence file, so a new base may not be made there.
  dir.Write("existing/SentList.dat", "keep\r\n");
  dir.Write("nobase/notes.txt", "x");
  // Holds only a sentence file in lower case and no word list, which the append case below must
  // treat as no base.
  dir.Write("half/sentlist.dat", "s\r\n");
  // A folder named like a file, so opening it as a dialogue fails.
  std::filesystem::create_directory(dir / "folder.txt");
  const std::string file = (dir / "d.txt").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"missing dialogue file",
       {(dir / "no.txt").string(), (dir / "new").string()},
       "cannot read the dialogue file"},
      {"dialogue file is a folder",
       {(dir / "folder.txt").string(), (dir / "new").string()},
       "cannot read the dialogue file"},
      {"folder exists", {file, (dir / "existing").string()}, "exists already"},
      {"parent folder missing", {file, (dir / "a" / "b").string()}, "cannot make the folder"},
      {"append to a missing folder", {"--append", file, (dir / "new").string()}, "does not exist"},
      {"append to a folder without base",
       {"--append", file, (dir / "nobase").string()},
       "holds no base"},
      {"append to half a base", {"--append", file, (dir / "half").string()}, "holds no base"},
  };
  // Each failure exits with 1 and gives its reason on the error stream.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // After all the failures, no folder was made, including no parent for a/b, and the folders that
  // were there are unchanged.
  EXPECT_FALSE(dir.Exists("new"));
  EXPECT_FALSE(dir.Exists("a"));
  EXPECT_EQ(dir.Read("existing/SentList.dat"), "keep\r\n");
  // The existing folder did not gain a word list, so a refused run writes neither file.
  EXPECT_FALSE(dir.Exists("existing/WordList.dat"));
  EXPECT_FALSE(dir.Exists("nobase/SentList.dat"));
  EXPECT_EQ(dir.Read("half/sentlist.dat"), "s\r\n");
  EXPECT_FALSE(dir.Exists("half/WordList.dat"));
}

// The dialog's import of `dialogue` into "BaseЦель" with the given options; new base unless
// the stored base exists already.
void DialogImport(CoreFixture& f, bool twoKeys, bool repeatCheck, bool append,
                  const std::string& dialogue = kDialogue) {
  f.dir.Write("dialogue.txt", dialogue);
  f.window.answers = append ? std::deque<bool>{true, false, false} : std::deque<bool>{false, false};
  FakeImportDialog dialog;
  ASSERT_EQ(f.core.StartImport(dialog, f.dir / "dialogue.txt", W1251("Цель"), twoKeys, repeatCheck),
            ImportStartOutcome::Imported);
}

// The tool's import of the dialog's file into the folder "tool" with the same options, which
// must write what the dialog wrote.
ToolRun ToolBesideDialog(CoreFixture& f, bool twoKeys, bool repeatCheck) {
  // Options go before the two paths, the order the tool accepts.
  std::vector<std::string> args;
  if (twoKeys) args.push_back("--two-keys");
  if (repeatCheck) args.push_back("--repeat-check");
  args.push_back((f.dir / "dialogue.txt").string());
  args.push_back((f.dir / "tool").string());
  // Writes into the fresh folder "tool" beside BaseЦель; failures are recorded and r is still
  // returned, so callers can check the summary and the progress.
  const ToolRun r = Tool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.dir.Read("tool/SentList.dat"), f.dir.Read("BaseЦель/SentList.dat"));
  EXPECT_EQ(f.dir.Read("tool/WordList.dat"), f.dir.Read("BaseЦель/WordList.dat"));
  return r;
}

// Every combination of the two options; each run gets its own fixture.
TEST(ImportTool, NewBaseIsWhatTheDialogWrites) {
  for (bool twoKeys : {false, true}) {
    for (bool repeatCheck : {false, true}) {
      SCOPED_TRACE(std::string("twoKeys ") + (twoKeys ? "on" : "off") + ", repeatCheck " +
                   (repeatCheck ? "on" : "off"));
      CoreFixture f;
      DialogImport(f, twoKeys, repeatCheck, false);
      const ToolRun r = ToolBesideDialog(f, twoKeys, repeatCheck);
      ASSERT_EQ(r.status, 0);
      // The summary's counts agree with the files (the seed's line is not added).
      unsigned linesRead = 0, pairs = 0, sentences = 0, keywordLines = 0;
      double seconds = -1;
      char end = 0;
      // All six fields must be filled. %c takes the character right after " s", which must be the
      // line end, so the summary is one line.
      EXPECT_EQ(std::sscanf(r.out.c_str(),
                            "read %u lines, learned %u pairs, added %u sentences and %u keyword "
                            "lines in %lf s%c",
                            &linesRead, &pairs, &sentences, &keywordLines, &seconds, &end),
                6)
          << r.out;
      // kDialogue's twelve lines, the empty line, the separator and the "  0 " line included, give
      // four pairs.
      EXPECT_EQ(linesRead, 12u);
      EXPECT_EQ(pairs, 4u);
      // Each file holds one line more than the count of lines the summary says were added.
      EXPECT_EQ(sentences + 1, SplitLines(f.dir.Read("tool/SentList.dat")).size());
      EXPECT_EQ(keywordLines + 1, SplitLines(f.dir.Read("tool/WordList.dat")).size());
      EXPECT_GE(seconds, 0);
      EXPECT_EQ(end, '\n');
      if (twoKeys && repeatCheck) {
        // Seven words of 4 letters or more in the questions, one of them twice; the last
        // answer is found again.
        EXPECT_EQ(r.out.substr(0, r.out.find(" in ")),
                  "read 12 lines, learned 4 pairs, added 3 sentences and 6 keyword lines");
      }
    }
  }
}

// The tool must append just as the dialog does, to base files whose names use another letter case.
TEST(ImportTool, AppendsLikeTheDialogToFilesInAnyLetterCase) {
  // Old files with a lone CR, no line end after the last line, and a keyword line without ">".
  const std::string oldSent = W1251("Привет\r\nХорошо\rДобрый вечер");
  const std::string oldWords = W1251("Привет>1-\r\nсегодня>2-\r\nбез стрелки");
  CoreFixture f;
  f.StoredBase("BaseЦель", oldSent, oldWords);
  DialogImport(f, true, true, true);
  // The tool's copy of the old base uses lower-case and upper-case file names.
  f.dir.Write("tool/sentlist.dat", oldSent);
  f.dir.Write("tool/WORDLIST.DAT", oldWords);

  const ToolRun r = Tool({"--append", "--two-keys", "--repeat-check",
                          (f.dir / "dialogue.txt").string(), (f.dir / "tool").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The tool rewrites the files under the names it found and makes no SentList.dat beside them.
  EXPECT_EQ(f.dir.Read("tool/sentlist.dat"), f.dir.Read("BaseЦель/SentList.dat"));
  EXPECT_EQ(f.dir.Read("tool/WORDLIST.DAT"), f.dir.Read("BaseЦель/WordList.dat"));
  EXPECT_NE(f.dir.Read("tool/WORDLIST.DAT"), oldWords);
  EXPECT_FALSE(f.dir.Exists("tool/SentList.dat"));
  // With both options on, appending adds two sentences, where a new base added three.
  EXPECT_NE(r.out.find("read 12 lines, learned 4 pairs, added 2 sentences and"), std::string::npos)
      << r.out;
}

// Progress goes only to the error stream; the output keeps the summary alone.
TEST(ImportTool, ProgressGoesToTheErrorStream) {
  TempFolder dir;
  dir.Write("d.txt", kDialogue);
  const ToolRun lines = Tool({(dir / "d.txt").string(), (dir / "a").string()}, false);
  ASSERT_EQ(lines.status, 0);
  EXPECT_TRUE(lines.err.ends_with("parlovex-import: 100% (12 of 12 lines)\n")) << lines.err;

  const ToolRun bar = Tool({(dir / "d.txt").string(), (dir / "b").string()}, true);
  ASSERT_EQ(bar.status, 0);
  // The bar form starts each redraw with a CR, so a terminal draws it over one line, and it ends
  // full with a newline.
  EXPECT_TRUE(bar.err.starts_with("\r["));
  EXPECT_TRUE(bar.err.ends_with("\r[##############################] 100% 12/12 lines\n"))
      << bar.err;
}

// A file of a megabyte and more still gives the dialog's bytes, and the progress ends at the
// file's count of lines.
TEST(ImportTool, LargeFileIsWhatTheDialogWrites) {
  const char* const words[] = {"погода", "работа", "семья",  "книга",   "музыка", "дорога",
                               "Привет", "ПРИВЕТ", "отпуск", "вечером", "кино",   "море"};
  std::string dialogue;
  size_t lines = 0, pairs = 0;
  // Grows the dialogue in pairs until it is more than a mebibyte plus 4096 bytes long; lines and
  // pairs count what was added.
  for (unsigned i = 0; dialogue.size() < (size_t{1} << 20) + 4096; ++i) {
    // The second word steps through the list by seven, so the two words of a question mostly
    // differ.
    const std::string a = words[i % 12], b = words[(i * 7 + 3) % 12];
    dialogue += W1251("- Как " + a + " и " + b + " " + std::to_string(i % 997) + "?\r\n");
    // Every fifth answer has no number, so some answers repeat.
    dialogue += W1251("Отлично, " + b + (i % 5 == 0 ? "" : " " + std::to_string(i % 131)) +
                      "\r\n");
    lines += 2;
    ++pairs;
    // Every fiftieth pair is followed by a separator, which counts as a line but makes no pair.
    if (i % 50 == 49) {
      dialogue += "-----\r\n";
      ++lines;
    }
  }
  for (bool both : {false, true}) {
    SCOPED_TRACE(both ? "both options" : "no options");
    CoreFixture f;
    DialogImport(f, both, both, false, dialogue);
    const ToolRun r = ToolBesideDialog(f, both, both);
    ASSERT_EQ(r.status, 0);
    const std::string total = std::to_string(lines);
    // The last progress line must reach the file's full count of lines, and the summary must show
    // the same counts.
    EXPECT_TRUE(r.err.ends_with("100% (" + total + " of " + total + " lines)\n")) << r.err;
    EXPECT_TRUE(r.out.starts_with("read " + total + " lines, learned " + std::to_string(pairs) +
                                  " pairs"))
        << r.out;
  }
}

}  // namespace
}  // namespace pvx
