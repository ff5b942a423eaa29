// The headless import tool: its arguments, its failures (which change nothing), and bases
// byte-identical to what the import dialog writes.
#include "cli/import_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "support/core_fixture.h"
#include "support/tool_run.h"
#include "support/odd_input.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::TempFolder;
using test::W1251;

using test::ImportTool;
using test::ToolRun;

// A dialogue with repeated answers, two long words per question, separators and odd lines.
const std::string kDialogue = W1251(
    "Привет, как твои дела?\r\n- Хорошо, спасибо\r\n\r\nЧто делаешь сегодня?\r\nХорошо\r\n"
    "-----\r\nДобрый вечер\r\n  0 \r\nДобрый вечер!\r\nКакая погода сегодня\r\nхорошо\r\n"
    "Останешься\r\n");

// Each case is one malformed command line: no paths, one path, three positional arguments, an
// unknown long or short option, or an empty dialogue or folder path. Each must give exit status 2,
// the usage text on the error stream and nothing on standard output.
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
    const ToolRun r = ImportTool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: parlovex-import"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  // All seven refusals happen before anything is made, so the target folder "base" never appears.
  EXPECT_FALSE(dir.Exists("base"));

  // "--help" alone counts as a success: status 0, with the usage on standard output rather than on
  // the error stream.
  const ToolRun help = ImportTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: parlovex-import"), std::string::npos);
}

// The set-up gives each failure its own ground. "existing" holds a SentList.dat, "nobase" holds
// only an unrelated file, and "half" holds a lowercase sentlist.dat with no word list.
// "folder.txt" is a directory named like a text file.
TEST(ImportTool, FailuresSayWhyAndChangeNothing) {
  TempFolder dir;
  dir.Write("d.txt", kDialogue);
  dir.Write("existing/SentList.dat", "keep\r\n");
  dir.Write("nobase/notes.txt", "x");
  dir.Write("half/sentlist.dat", "s\r\n");
  std::filesystem::create_directory(dir / "folder.txt");
  const std::string file = (dir / "d.txt").string();
  // Every case here is a runtime failure with status 1, kept apart from the status 2 of usage
  // errors. Each is named by a piece of its message.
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = ImportTool(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // No case may leave a trace. The tool makes no new folder and no missing parent ("a" for "a/b").
  // It keeps the existing sentence file byte for byte and writes no word list beside the half
  // base.
  EXPECT_FALSE(dir.Exists("new"));
  EXPECT_FALSE(dir.Exists("a"));
  EXPECT_EQ(dir.Read("existing/SentList.dat"), "keep\r\n");
  EXPECT_FALSE(dir.Exists("existing/WordList.dat"));
  EXPECT_FALSE(dir.Exists("nobase/SentList.dat"));
  EXPECT_EQ(dir.Read("half/sentlist.dat"), "s\r\n");
  EXPECT_FALSE(dir.Exists("half/WordList.dat"));
}

// UTF-16 bytes of a text with its byte order mark, little-endian unless told otherwise.
std::string Utf16(std::u16string_view text, bool mark = true, bool bigEndian = false) {
  // The mark goes first, FF FE for little-endian or FE FF for big-endian, and is left out when
  // `mark` is false.
  std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char16_t unit : text) {
    // Each UTF-16 unit is split into two bytes. For 'К' (U+041A), high is 0x04 and low is 0x1A, so
    // little-endian writes 1A 04 and big-endian writes 04 1A.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// Every encoding is learned as the text it holds, and each guess or replacement is a warning
// line: nothing is stored garbled without a word.
// The tool's warning lines, each holding its piece of `expected`, in order.
void ExpectWarnings(const std::string& err, const std::vector<std::string>& expected) {
  // Only lines with the warning prefix are kept, so progress and other error-stream lines do not
  // count.
  std::vector<std::string> warnings;
  for (const std::string& line : SplitLines(err)) {
    if (line.starts_with("parlovex-import: warning: ")) warnings.push_back(line);
  }
  // The count must match exactly, so an extra warning fails the test. ASSERT stops here before the
  // loop below could index past `expected`.
  ASSERT_EQ(warnings.size(), expected.size()) << err;
  for (size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_NE(warnings[i].find(expected[i]), std::string::npos) << warnings[i];
  }
}

// Each case writes its bytes as d.txt and makes a new base from them. The base must hold the seed
// "Привет" and the decoded answer in Windows-1251 with CR LF, whatever encoding the input used.
TEST(ImportTool, EncodingsAreDecidedAndEveryGuessOrReplacementIsWarned) {
  // The three-byte UTF-8 byte order mark.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string dialogue = "Как погода сегодня?\r\nСолнечно\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string answer;                 // the sentence learned, UTF-8
    std::vector<std::string> warnings;  // a piece of each warning line, in order
  } cases[] = {
      {"Windows-1251", W1251(dialogue), "Солнечно", {}},
      {"UTF-8", dialogue, "Солнечно", {}},
      {"UTF-8 with its mark", mark + dialogue, "Солнечно", {}},
      {"UTF-16LE with its mark", Utf16(u"Как погода сегодня?\r\nСолнечно\r\n"), "Солнечно", {}},
      {"UTF-16BE with its mark",
       Utf16(u"Как погода сегодня?\r\nСолнечно\r\n", true, true),
       "Солнечно",
       {}},
      {"mark before Windows-1251 text",
       mark + W1251(dialogue),
       "Солнечно",
       {"starts with a UTF-8 byte order mark, but its text is not UTF-8: it was read as "
        "Windows-1251"}},
      {"UTF-8 but for one stray byte",
       "Как погода сегодня?\r\nСолн\xFF"
       "ечно\r\n",
       "Солн?ечно",
       {"the file is UTF-8 but for 1 byte, which was replaced by '?'"}},
      {"UTF-8 with a Windows-1251 word in it",
       "Как погода сегодня?\r\nСолнечно, " + W1251("жара") + "\r\n",
       "Солнечно, ????",
       {"the file is UTF-8 but for 4 bytes, which were replaced by '?'"}},
      {"UTF-16 without its mark",
       Utf16(u"Как погода сегодня?\r\nСолнечно\r\n", false),
       "Солнечно",
       {"no byte order mark; by its content it was read as UTF-16"}},
      {"characters Windows-1251 lacks",
       "Как погода сегодня?\r\nСолнечно \xE2\x98\x80\xF0\x9F\x98\x8E\r\n",
       "Солнечно ??",
       {"2 characters that Windows-1251 cannot hold became '?'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.Write("d.txt", c.bytes);
    const ToolRun r = ImportTool({(dir / "d.txt").string(), (dir / "base").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("base/SentList.dat"), W1251("Привет\r\n" + c.answer + "\r\n"));
    // The two lines form one question and its answer, so every case reads 2 lines and learns 1
    // pair.
    EXPECT_TRUE(r.out.starts_with("read 2 lines, learned 1 pairs")) << r.out;
    ExpectWarnings(r.err, c.warnings);
  }
}

// Books, subtitles and chats get the dialogue file's encoding decision and its warnings: a
// Telegram export behind a byte order mark is still a chat, and a FictionBook in Windows-1251
// whose declaration names no encoding or UTF-8 is read as what its bytes are.
TEST(ImportTool, SourcesAreDecodedAsDialoguesAreAndWarnedTheSameWay) {
  // Each source kind gets the same encoding decision and the same warnings as a plain dialogue.
  const std::string mark = "\xEF\xBB\xBF";
  const std::string book =
      "<FictionBook><body><section><p>— Как погода сегодня?</p><p>— Солнечно.</p></section>"
      "</body></FictionBook>";
  // The answer is pasted straight into a JSON string, so it must hold no quote or backslash. The
  // two messages come from different senders, "a" and "b".
  const auto chat = [](const std::string& answer) {
    return R"({"name": "Чат", "type": "personal_chat", "messages": [)"
           R"({"id": 1, "type": "message", "date_unixtime": "100", "from_id": "a", )"
           R"("text": "Как погода сегодня?"}, )"
           R"({"id": 2, "type": "message", "date_unixtime": "110", "from_id": "b", "text": ")" +
           answer + R"("}]})";
  };
  // Two cues, each with its number and timing line, whose texts are the question and the answer.
  const std::u16string subtitles =
      u"1\r\n00:00:01,000 --> 00:00:02,000\r\nКак погода сегодня?\r\n\r\n"
      u"2\r\n00:00:02,500 --> 00:00:03,000\r\nСолнечно.\r\n";
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    // Options go before the file path. The chat.txt case and one book case give their format
    // explicitly with --format.
    std::vector<std::string> args;      // before the file
    std::string answer;                 // the sentence learned, UTF-8
    std::vector<std::string> warnings;  // a piece of each warning line, in order
  } cases[] = {
      {"book in UTF-8", "b.fb2", book, {}, "Солнечно.", {}},
      {"book in Windows-1251 declared so",
       "b.fb2",
       W1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + book),
       {},
       "Солнечно.",
       {}},
      {"book in Windows-1251 without a declaration",
       "b.fb2",
       W1251(book),
       {},
       "Солнечно.",
       {"names no encoding in an XML declaration, which means UTF-8, but its text is not UTF-8: "
        "it was read as Windows-1251"}},
      {"book in Windows-1251 declared UTF-8",
       "b.fb2",
       W1251("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + book),
       {"--format", "book"},
       "Солнечно.",
       {"declaration names the encoding 'utf-8', but its text is not in it: it was read as "
        "Windows-1251"}},
      {"book in UTF-8 declared Windows-1251",
       "b.fb2",
       "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + book,
       {},
       "Солнечно.",
       {"names the encoding 'windows-1251', but its text is not in it: it was read as UTF-8"}},
      {"book in UTF-16 with its mark",
       "b.fb2",
       Utf16(u"<FictionBook><body><p>— Как погода "
             u"сегодня?</p><p>— Солнечно.</p></body>"
             u"</FictionBook>"),
       {},
       "Солнечно.",
       {}},
      {"chat with a UTF-8 mark", "result.json", mark + chat("Солнечно."), {}, "Солнечно.", {}},
      {"chat with a UTF-8 mark, its format given",
       "chat.txt",
       mark + chat("Солнечно."),
       {"--format", "telegram"},
       "Солнечно.",
       {}},
      {"chat in UTF-16 with its mark",
       "result.json",
       Utf16(u"{\"name\": \"Чат\", \"type\": \"personal_chat\", \"messages\": [{\"id\": 1, "
             u"\"type\": \"message\", \"from_id\": \"a\", \"text\": \"Как погода сегодня?\"}, "
             u"{\"id\": 2, \"type\": \"message\", \"from_id\": \"b\", \"text\": "
             u"\"Солнечно.\"}]}"),
       {},
       "Солнечно.",
       {}},
      {"chat with a character the code page lacks",
       "result.json",
       chat("Солнечно 中"),
       {},
       "Солнечно ?",
       {"1 character that Windows-1251 cannot hold became '?'"}},
      {"subtitles in UTF-16 without a mark",
       "film.srt",
       Utf16(subtitles, false),
       {},
       "Солнечно.",
       {"no byte order mark; by its content it was read as UTF-16"}},
      {"subtitles in UTF-8 but for a stray byte",
       "film.srt",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nКак погода сегодня?\r\n\r\n2\r\n"
       "00:00:02,500 --> 00:00:03,000\r\nСолн\xFF"
       "ечно.\r\n",
       {},
       "Солн?ечно.",
       {"the file is UTF-8 but for 1 byte, which was replaced by '?'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.Write(c.file, c.bytes);
    // The case's options, then the file, then the base folder, as the tool expects them in that
    // order.
    std::vector<std::string> args = c.args;
    args.push_back((dir / c.file).string());
    args.push_back((dir / "base").string());
    const ToolRun r = ImportTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Every source, like a plain dialogue, must leave the seed followed by the learned answer in
    // Windows-1251.
    EXPECT_EQ(dir.Read("base/SentList.dat"), W1251("Привет\r\n" + c.answer + "\r\n"));
    ExpectWarnings(r.err, c.warnings);
  }
}

// A dialogue from a pipe or a device is read up to the limit and refused past it, with a
// message and nothing made.
TEST(ImportTool, PipesAreReadUpToTheLimitAndRefusedPastIt) {
  TempFolder dir;
  const std::string dialogue = W1251("Как погода сегодня?\r\nСолнечно\r\n");
  {
    // FilledPipe offers the dialogue through a pipe path. The third argument of ImportTool is the
    // read limit, here exactly the dialogue's size, so a pipe of exactly the limit fits.
    const test::FilledPipe pipe(dialogue);
    const ToolRun r = ImportTool({pipe.Path().string(), (dir / "fits").string()}, false, dialogue.size());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("fits/SentList.dat"), W1251("Привет\r\nСолнечно\r\n"));
  }
  {
    const test::FilledPipe pipe(dialogue);
    // One byte under the size: a dialogue of N bytes against a limit of N-1 is refused, and the
    // message names N-1.
    const ToolRun r =
        ImportTool({pipe.Path().string(), (dir / "over").string()}, false, dialogue.size() - 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read the dialogue file '" + pipe.Path().string() +
                         "': it is a pipe or a device that gives more than " +
                         std::to_string(dialogue.size() - 1) + " bytes"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
  // /dev/zero never ends, so it always passes the limit. 1 << 20 is 1048576, the number the
  // message must name.
  const ToolRun endless = ImportTool({"/dev/zero", (dir / "zero").string()}, false, size_t{1} << 20);
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("more than 1048576 bytes"), std::string::npos) << endless.err;
  // Nothing was made but the one base that fitted, not even a hidden folder.
  size_t entries = 0;
  // Only "fits" may remain in the folder. "over" and "zero" must leave no folder, hidden or not.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

// Memory running out is a message and exit status 1, never an abort, and changes nothing.
TEST(ImportTool, RunningOutOfMemoryIsAMessage) {
  // With no read limit, reading /dev/zero grows until memory runs out.
  if (!test::CanLimitMemory()) GTEST_SKIP() << "the sanitizers reserve too much address space";
  TempFolder dir;
  // The check is true only if the run gives status 1, empty output, exactly this one message, and
  // an empty folder.
  const auto importEndless = [&] {
    const ToolRun r = ImportTool({"/dev/zero", (dir / "base").string()});
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
      ++entries;
    }
    return r.status == 1 && r.out.empty() &&
           r.err ==
               "parlovex-import: not enough memory to import '/dev/zero'; nothing was "
               "changed\n" &&
           entries == 0;
  };
  // EXPECT_EXIT runs this in a child process, so the 96 MiB limit (96 << 20 bytes) does not reach
  // the test runner. The child must exit with code 0.
  EXPECT_EXIT(test::RunWithLittleMemory(size_t{96} << 20, importEndless),
              ::testing::ExitedWithCode(0), "");
}

// The dialog's import of `dialogue` into "BaseЦель" with the given options; new base unless
// the stored base exists already.
void DialogImport(CoreFixture& f, bool twoKeys, bool repeatCheck, bool append,
                  const std::string& dialogue = kDialogue) {
  // The fake window's answers are taken in order. An append answers the first prompt yes and the
  // rest no, while a new base answers both prompts no.
  f.dir.Write("dialogue.txt", dialogue);
  f.window.answers = append ? std::deque<bool>{true, false, false} : std::deque<bool>{false, false};
  FakeImportDialog dialog;
  // ASSERT inside this void helper returns only from the helper, so a failed dialog import is
  // reported but the calling test goes on.
  ASSERT_EQ(f.core.StartImport(dialog, f.dir / "dialogue.txt", W1251("Цель"), twoKeys, repeatCheck),
            ImportStartOutcome::Imported);
}

// The tool's import of the dialog's file into the folder "tool" with the same options, which
// must write what the dialog wrote.
ToolRun ToolBesideDialog(CoreFixture& f, bool twoKeys, bool repeatCheck) {
  // The dialog's options are given as flags and the output goes to the folder "tool". Both files
  // are compared byte for byte with the dialog's "BaseЦель".
  std::vector<std::string> args;
  if (twoKeys) args.push_back("--two-keys");
  if (repeatCheck) args.push_back("--repeat-check");
  args.push_back((f.dir / "dialogue.txt").string());
  args.push_back((f.dir / "tool").string());
  const ToolRun r = ImportTool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.dir.Read("tool/SentList.dat"), f.dir.Read("BaseЦель/SentList.dat"));
  EXPECT_EQ(f.dir.Read("tool/WordList.dat"), f.dir.Read("BaseЦель/WordList.dat"));
  return r;
}

TEST(ImportTool, NewBaseIsWhatTheDialogWrites) {
  // All four combinations of the two options must match the dialog.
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
      // The trailing %c catches the character right after "s". So 6 fields, with end being '\n',
      // prove that the summary is one line and nothing follows the seconds.
      EXPECT_EQ(std::sscanf(r.out.c_str(),
                            "read %u lines, learned %u pairs, added %u sentences and %u keyword "
                            "lines in %lf s%c",
                            &linesRead, &pairs, &sentences, &keywordLines, &seconds, &end),
                6)
          << r.out;
      // kDialogue has 12 lines once the blank line, the separator and the "  0 " line are counted.
      EXPECT_EQ(linesRead, 12u);
      EXPECT_EQ(pairs, 4u);
      // Each file has one more line than the summary reports, because the seed line is already
      // there in a new base.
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

TEST(ImportTool, AppendsLikeTheDialogToFilesInAnyLetterCase) {
  // The old files mix CR LF with a lone CR and have no final line end. One word line has no '>',
  // so the append must keep whatever the dialog keeps.
  const std::string oldSent = W1251("Привет\r\nХорошо\rДобрый вечер");
  const std::string oldWords = W1251("Привет>1-\r\nсегодня>2-\r\nбез стрелки");
  CoreFixture f;
  f.StoredBase("BaseЦель", oldSent, oldWords);
  DialogImport(f, true, true, true);
  // The dialog kept the base as it was in the program's folder, which holds the bases; the
  // tool keeps it in the folder of the base it adds to, which it holds locked.
  EXPECT_EQ(f.dir.Read("SentList.bk1"), oldSent);
  EXPECT_EQ(f.dir.Read("WordList.bk1"), oldWords);
  std::filesystem::remove(f.dir / "SentList.bk1");
  std::filesystem::remove(f.dir / "WordList.bk1");
  // The tool's base uses lowercase and uppercase file names. The tool must find them and write
  // back under those same names, never making a SentList.dat beside them.
  f.dir.Write("tool/sentlist.dat", oldSent);
  f.dir.Write("tool/WORDLIST.DAT", oldWords);

  const ToolRun r = ImportTool({"--append", "--two-keys", "--repeat-check",
                          (f.dir / "dialogue.txt").string(), (f.dir / "tool").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(f.dir.Read("tool/sentlist.dat"), f.dir.Read("BaseЦель/SentList.dat"));
  EXPECT_EQ(f.dir.Read("tool/WORDLIST.DAT"), f.dir.Read("BaseЦель/WordList.dat"));
  // A changed word list shows that the append really added something, not just that both sides
  // were left alone.
  EXPECT_NE(f.dir.Read("tool/WORDLIST.DAT"), oldWords);
  EXPECT_FALSE(f.dir.Exists("tool/SentList.dat"));
  EXPECT_FALSE(f.dir.Exists("SentList.bk1"));
  // The tool's backups sit in the base's own folder and hold the bytes from before the append.
  EXPECT_EQ(f.dir.Read("tool/SentList.bk1"), oldSent);
  EXPECT_EQ(f.dir.Read("tool/WordList.bk1"), oldWords);
  // Appending adds 2 sentences, where a new base with the same options adds 3.
  EXPECT_NE(r.out.find("read 12 lines, learned 4 pairs, added 2 sentences and"), std::string::npos)
      << r.out;
}

TEST(ImportTool, AnLfBaseKeepsItsLinesAndIsWrittenWithCrLf) {
  // The same base, once with CR LF and once with LF alone: the appends come to the same files.
  CoreFixture f;
  f.dir.Write("dialogue.txt", W1251("Как погода?\r\nХорошая\r\n"));
  f.dir.Write("crlf/SentList.dat", W1251("Привет\r\nКак дела?\r\n"));
  f.dir.Write("crlf/WordList.dat", W1251("Привет>1-\r\nдела>2-\r\n"));
  f.dir.Write("lf/SentList.dat", W1251("Привет\nКак дела?\n"));
  f.dir.Write("lf/WordList.dat", W1251("Привет>1-\nдела>2-\n"));
  // The same dialogue is appended to both bases. Only the LF base draws a warning that names "LF
  // alone".
  for (const char* folder : {"crlf", "lf"}) {
    const ToolRun r =
        ImportTool({"--append", (f.dir / "dialogue.txt").string(), (f.dir / folder).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("LF alone") != std::string::npos, std::string(folder) == "lf") << r.err;
  }
  // Equal files after the append show that the LF base's lines were kept and rewritten with CR LF.
  EXPECT_EQ(f.dir.Read("lf/SentList.dat"), f.dir.Read("crlf/SentList.dat"));
  EXPECT_EQ(f.dir.Read("lf/WordList.dat"), f.dir.Read("crlf/WordList.dat"));
}

TEST(ImportTool, ProgressGoesToTheErrorStream) {
  TempFolder dir;
  dir.Write("d.txt", kDialogue);
  // The flag after the arguments chooses the progress style. False gives plain lines, which end at
  // 100% of the 12 lines read.
  const ToolRun lines = ImportTool({(dir / "d.txt").string(), (dir / "a").string()}, false);
  ASSERT_EQ(lines.status, 0);
  EXPECT_TRUE(lines.err.ends_with("parlovex-import: 100% (12 of 12 lines)\n")) << lines.err;

  const ToolRun bar = ImportTool({(dir / "d.txt").string(), (dir / "b").string()}, true);
  ASSERT_EQ(bar.status, 0);
  // The bar style starts with a carriage return so that each update redraws the same line. It ends
  // with a full 30-mark bar and a newline.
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
  // The loop stops once the text passes 1 MiB plus 4096 bytes (1052672 bytes). The last pair may
  // overshoot that by a line or two.
  for (unsigned i = 0; dialogue.size() < (size_t{1} << 20) + 4096; ++i) {
    // The second word steps by 7 through the 12, so the pairings vary. For i = 0 this gives
    // "погода" with "книга", and the lines "- Как погода и книга 0?" and "Отлично, книга". For i =
    // 1 it gives "работа" with "кино", and "Отлично, кино 1".
    const std::string a = words[i % 12], b = words[(i * 7 + 3) % 12];
    dialogue += W1251("- Как " + a + " и " + b + " " + std::to_string(i % 997) + "?\r\n");
    // The answer drops its number when i is a multiple of 5, so some answers repeat word for word,
    // which the repeat check can find.
    dialogue += W1251("Отлично, " + b + (i % 5 == 0 ? "" : " " + std::to_string(i % 131)) + "\r\n");
    lines += 2;
    ++pairs;
    // After every 50th pair comes a separator line. It adds to the line count but not to the
    // pairs.
    if (i % 50 == 49) {
      dialogue += "-----\r\n";
      ++lines;
    }
  }
  // Both options off, then both on, each checked against a fresh dialog import.
  for (bool both : {false, true}) {
    SCOPED_TRACE(both ? "both options" : "no options");
    CoreFixture f;
    DialogImport(f, both, both, false, dialogue);
    const ToolRun r = ToolBesideDialog(f, both, both);
    ASSERT_EQ(r.status, 0);
    // The progress total and the summary's count of lines read must both equal the lines built
    // above.
    const std::string total = std::to_string(lines);
    EXPECT_TRUE(r.err.ends_with("100% (" + total + " of " + total + " lines)\n")) << r.err;
    EXPECT_TRUE(
        r.out.starts_with("read " + total + " lines, learned " + std::to_string(pairs) + " pairs"))
        << r.out;
  }
}

}  // namespace
}  // namespace pvx
