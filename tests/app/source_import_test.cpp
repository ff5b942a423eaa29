// Importing books, subtitles and chats, with the tool and with the dialog: the chained pairs
// are learned (each answer stored and found again from the keywords of the reply before it),
// nothing but speech is learned, both write the same base, and the dialogue file that
// --extract writes imports to that base too. A file that is not what its format says changes
// nothing.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/import_tool.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "import/dialogue_file.h"
#include "import/import_texts.h"
#include "import/sources/chained_pairs.h"
#include "import/sources/dialogue_lists.h"
#include "import/sources/read_source.h"
#include "support/core_fixture.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::TempFolder;
using test::W1251;

using test::ImportTool;
using test::ToolRun;

using PairList = std::vector<std::pair<std::string, std::string>>;

// Keeps every pair in the order PairDialogues gives it; the cycle count is ignored because these
// tests only check pairs.
class Collect : public PairSink {
 public:
  PairList pairs;
  void Pair(std::string_view q, std::string_view a) override { pairs.emplace_back(q, a); }
  void CycleDone(size_t) override {}
};

// The chained pairs a file gives, after the dash rule (Windows-1251).
PairList PairsOf(const std::filesystem::path& file, SourceFormat format) {
  Dialogues d;
  // EXPECT, not ASSERT: the gtest ASSERT macros need a function returning void.
  EXPECT_TRUE(ReadSource(file, format, d).outcome.Ok());
  Collect c;
  PairDialogues(d, c);
  return c.pairs;
}

// A byte counts as a letter when its Windows-1251 lower and upper forms differ, and the one extra
// byte tested here counts too.
bool IsLetter(char c) { return ToLower1251(c) != ToUpper1251(c) || c == '\xA0'; }

// Whether the base in `folder` stores the answer and links it to one of the question's words
// that are long enough to be keywords (a question without one teaches nothing).
bool Reachable(const TempFolder& dir, const std::string& folder, const std::string& question,
               const std::string& answer) {
  const Lines sentences = SplitLines(dir.Read(folder + "/SentList.dat"));
  const Lines keywords = SplitLines(dir.Read(folder + "/WordList.dat"));
  std::vector<std::string> words;
  std::string word;
  // The appended space ends the last word, so a question ending in a letter still adds its final
  // word.
  for (char c : question + " ") {
    if (IsLetter(c)) {
      word += c;
    } else {
      // Only words of four bytes or more count. For example, "Я тебе не верю." gives "тебе" and
      // "верю", since each Cyrillic letter is one byte in Windows-1251.
      if (word.size() >= 4) words.push_back(word);
      word.clear();
    }
  }
  if (words.empty()) return true;  // the learning step learns nothing without such a word
  std::vector<size_t> ids;
  for (size_t i = 0; i < sentences.size(); ++i) {
    // Ids are 1-based line numbers in SentList.dat, and every equal line is kept because the same
    // answer may be stored more than once.
    if (sentences[i] == answer) ids.push_back(i + 1);
  }
  if (ids.empty()) return false;
  // A keyword line looks like "word>id-id-". The part before '>' is compared with the question's
  // words ignoring case.
  for (const std::string& line : keywords) {
    const size_t arrow = line.find('>');
    if (arrow == std::string::npos) continue;
    bool ours = false;
    for (const std::string& w : words) ours = ours || EqualNoCase1251(line.substr(0, arrow), w);
    if (!ours) continue;
    for (size_t id : ids) {
      const std::string mark = std::to_string(id) + "-";
      const std::string listed = "-" + line.substr(arrow + 1);
      // Putting "-" in front of the list makes each id start and end with a dash. The list "11-2-"
      // becomes "-11-2-", which contains "-2-" but not "-1-", so id 1 never matches inside 11.
      if (listed.find("-" + mark) != std::string::npos) return true;
    }
  }
  return false;
}

// What a sentence learned from a book, subtitles or a chat must never hold.
void ExpectOnlySpeech(const std::string& sentList) {
  const Lines sentences = SplitLines(sentList);
  for (size_t i = 1; i < sentences.size(); ++i) {  // after the seed
    // Converting to UTF-8 lets the checks use the UTF-8 literals below.
    const std::string utf8 = Cp1251ToUtf8(sentences[i]);
    SCOPED_TRACE(utf8);
    // A learned sentence must not keep the leading dash that marks a reply in a book.
    EXPECT_FALSE(utf8.starts_with("—") || utf8.starts_with("–") || utf8.starts_with("-"));
    // These are subtitle arrows, tags and style codes, brackets, and fixture text outside speech
    // (speaker labels, narration verbs, chat names and links), all of which the readers must drop.
    for (const char* never : {"-->", "<i>", "</", "{\\", "[", "(", "ВЕРА:", "Вера:", "сказал",
                              "ответил", "спросила", "user1", "example.org/pirog 😀"}) {
      EXPECT_EQ(utf8.find(never), std::string::npos) << never;
    }
  }
}

// Writes a one-entry archive. With freep 0 libzip does not free the buffer, and the data is read
// at zip_close, while bytes is still alive. A failing ASSERT here returns only from this helper,
// not from the test.
void WriteZip(const std::filesystem::path& path, const std::string& name,
              const std::string& bytes) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
  ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

struct Source {
  std::string name;   // the file as the user has it
  std::string bytes;  // empty for a zip, which is written apart
  SourceFormat format;
  // Summaries stay the same across the encodings and line ends of one fixture, so each fixture has
  // one summary.
  const char* summary;  // the tool's count of replies, dialogues and pairs
};

// Every source of the fixtures in each encoding and line end it may come in.
std::vector<Source> Sources() {
  using test::As1251;
  using test::FixtureBytes;
  using test::WithLineEnds;
  const std::string book = FixtureBytes("book.fb2");
  const std::string story = FixtureBytes("book_wrapped.txt");
  const std::string film = FixtureBytes("film.srt");
  const char* kBook = "read 11 replies in 5 dialogues, found 6 pairs";
  const char* kStory = "read 7 replies in 3 dialogues, found 4 pairs";
  const char* kFilm = "read 8 replies in 2 dialogues, found 6 pairs";
  std::string book1251 = As1251(book);
  const std::string declared = "encoding=\"utf-8\"";
  // A re-encoded book must say so in its declaration. The fixture's utf-8 declaration is swapped
  // in place, which relies on it being written exactly this way.
  book1251.replace(book1251.find(declared), declared.size(), "encoding=\"windows-1251\"");
  return {
      {"book.fb2", book, SourceFormat::Auto, kBook},
      {"book1251.fb2", book1251, SourceFormat::Auto, kBook},
      {"book.fb2.zip", "", SourceFormat::Auto, kBook},
      {"story.txt", story, SourceFormat::Book, kStory},
      {"story-crlf.txt", WithLineEnds(story, "\r\n"), SourceFormat::Book, kStory},
      {"story1251.txt", As1251(story), SourceFormat::Book, kStory},
      {"story1251-crlf.txt", WithLineEnds(As1251(story), "\r\n"), SourceFormat::Book, kStory},
      {"film.srt", film, SourceFormat::Auto, kFilm},
      {"film-lf.srt", WithLineEnds(film, "\n"), SourceFormat::Auto, kFilm},
      {"film1251.srt", As1251(film), SourceFormat::Auto, kFilm},
      {"film1251-lf.srt", WithLineEnds(As1251(film), "\n"), SourceFormat::Auto, kFilm},
      {"result.json", FixtureBytes("chat.json"), SourceFormat::Auto,
       "read 5 replies in 2 dialogues, found 3 pairs"},
      {"account.json", FixtureBytes("account.json"), SourceFormat::Telegram,
       "read 8 replies in 3 dialogues, found 5 pairs"},
  };
}

// These are the tool's --format values; any other format, including Auto, maps to "auto".
const char* FormatName(SourceFormat f) {
  switch (f) {
    case SourceFormat::Book:
      return "book";
    case SourceFormat::Telegram:
      return "telegram";
    default:
      return "auto";
  }
}

// For each source the tool builds a base, and each chained pair must be reachable in it with only
// speech learned. The dialog must then write byte-identical files, and --extract output imported
// again must give the same base.
TEST(SourceImport, ToolAndDialogLearnTheChainedPairs) {
  for (const Source& s : Sources()) {
    SCOPED_TRACE(s.name);
    CoreFixture f;
    // Empty bytes mark the zip case: the archive holds the book under a Cyrillic entry name,
    // flagged as UTF-8.
    if (s.bytes.empty()) {
      WriteZip(f.dir / s.name, "Книга.fb2", test::FixtureBytes("book.fb2"));
    } else {
      f.dir.Write(s.name, s.bytes);
    }
    const std::string file = (f.dir / s.name).string();

    const ToolRun tool = ImportTool({"--two-keys", "--repeat-check", "--format",
                                     FormatName(s.format), file, (f.dir / "tool").string()});
    ASSERT_EQ(tool.status, 0) << tool.err;
    // The tool prints the reader's summary, then what it learned.
    EXPECT_TRUE(tool.out.starts_with(std::string(s.summary) + ", learned ")) << tool.out;

    const PairList pairs = PairsOf(file, s.format);
    ASSERT_FALSE(pairs.empty());
    for (const auto& [question, answer] : pairs) {
      EXPECT_TRUE(Reachable(f.dir, "tool", question, answer))
          << Cp1251ToUtf8(question) << " -> " << Cp1251ToUtf8(answer);
    }
    ExpectOnlySpeech(f.dir.Read("tool/SentList.dat"));

    // The dialog writes the same base, and counts replies in its labels.
    f.window.defaultAnswer = false;
    FakeImportDialog dialog;
    ASSERT_EQ(f.core.StartImport(dialog, file, "Dialog", true, true, s.format),
              ImportStartOutcome::Imported);
    EXPECT_TRUE(dialog.total.starts_with(W1251("Всего реплик: "))) << dialog.total;
    ASSERT_FALSE(dialog.progress.empty());
    // The last progress label must carry the same count as the total label. The test swaps the
    // total's prefix for the progress prefix, so a total of 11 expects a last progress of 11.
    EXPECT_EQ(dialog.progress.back(),
              dialog.total.substr(W1251("Всего реплик: ").size()).insert(0, W1251("Обработано: ")));
    EXPECT_EQ(f.dir.Read("BaseDialog/SentList.dat"), f.dir.Read("tool/SentList.dat"));
    EXPECT_EQ(f.dir.Read("BaseDialog/WordList.dat"), f.dir.Read("tool/WordList.dat"));

    // What --extract writes imports, as a dialogue file, to the same base.
    const ToolRun extract = ImportTool({"--extract", "--format", FormatName(s.format), file});
    ASSERT_EQ(extract.status, 0) << extract.err;
    // --extract writes the dialogue to stdout and its summary to stderr.
    EXPECT_TRUE(extract.err.starts_with(s.summary)) << extract.err;
    f.dir.Write("extract.txt", extract.out);
    // No --format here, so the extract is read as a dialogue file.
    const ToolRun again =
        ImportTool({"--two-keys", "--repeat-check", (f.dir / "extract.txt").string(),
                    (f.dir / "again").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(f.dir.Read("again/SentList.dat"), f.dir.Read("tool/SentList.dat"));
    EXPECT_EQ(f.dir.Read("again/WordList.dat"), f.dir.Read("tool/WordList.dat"));
  }
}

// --append must keep the existing sentences first and add a film pair that can be reached.
TEST(SourceImport, AppendingAddsToTheBase) {
  CoreFixture f;
  f.dir.Write("film.srt", test::FixtureBytes("film.srt"));
  f.dir.Write("base/SentList.dat", W1251("Привет\r\nКак дела\r\n"));
  f.dir.Write("base/WordList.dat", W1251("Привет>1-2-\r\n"));
  const ToolRun r =
      ImportTool({"--append", (f.dir / "film.srt").string(), (f.dir / "base").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(f.dir.Read("base/SentList.dat").starts_with(W1251("Привет\r\nКак дела\r\n")));
  EXPECT_TRUE(Reachable(f.dir, "base", W1251("Я тебе не верю."), W1251("Честное слово!")));
}

// A larger gap joins more of the 8 replies into one dialogue. The default gives 2 dialogues, 10
// gives 1 and 0.3 gives 7. Both "--gap 10" and "--gap=0.3" are accepted.
TEST(SourceImport, GapOfTheTool) {
  TempFolder dir;
  dir.Write("film.srt", test::FixtureBytes("film.srt"));
  const std::string file = (dir / "film.srt").string();
  EXPECT_TRUE(ImportTool({"--extract", file}).err.starts_with("read 8 replies in 2 dialogues"));
  EXPECT_TRUE(
      ImportTool({"--extract", "--gap", "10", file}).err.starts_with("read 8 replies in 1 "));
  EXPECT_TRUE(ImportTool({"--extract", "--gap=0.3", file}).err.starts_with("read 8 replies in 7 "));
}

// Unreadable input exits with 1 and usage errors with 2. Every failure leaves stdout empty and
// creates no target.
TEST(SourceImport, ToolRefusesWhatItCannotReadAndWritesNothing) {
  TempFolder dir;
  dir.Write("broken.fb2", "<FictionBook><body><p>— Да");
  dir.Write("broken.json", R"({"type": "personal_chat", "messages": [{"type": )");
  dir.Write("notes.txt", "Вопрос\r\nОтвет\r\n");
  dir.Write("film.srt", test::FixtureBytes("film.srt"));
  dir.Write("empty.srt", "");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{(dir / "broken.fb2").string(), (dir / "a").string()}, 1, "as a book: it is not"},
      {{(dir / "broken.json").string(), (dir / "a").string()}, 1, "as a Telegram chat export"},
      {{"--format", "subtitles", (dir / "notes.txt").string(), (dir / "a").string()},
       1,
       "as SubRip subtitles"},
      {{(dir / "empty.srt").string(), (dir / "a").string()}, 1, "timing line"},
      {{(dir / "missing.srt").string(), (dir / "a").string()}, 1, "cannot read the file"},
      {{"--extract", (dir / "broken.fb2").string()}, 1, "as a book"},
      {{"--extract", (dir / "notes.txt").string()}, 2, "--format book"},
      {{"--format", "poem", (dir / "film.srt").string(), (dir / "a").string()},
       2,
       "unknown format"},
      {{"--format"}, 2, "needs a value"},
      {{"--gap", "soon", (dir / "film.srt").string(), (dir / "a").string()}, 2, "the gap"},
      {{"--gap", "-1", (dir / "film.srt").string(), (dir / "a").string()}, 2, "the gap"},
      {{"--extract", "--append", (dir / "film.srt").string()}, 2, "takes no option"},
      {{"--extract", (dir / "film.srt").string(), (dir / "a").string()}, 2, "one file"},
      {{"--append=yes", (dir / "film.srt").string(), (dir / "a").string()}, 2, "unknown option"},
  };
  // Each case must give its status and a message containing the expected fragment, with nothing on
  // stdout.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ToolRun r = ImportTool(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(dir.Exists("a"));
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  // The five counted entries are the five files written above; neither "a" nor missing.srt may
  // appear.
  EXPECT_EQ(entries, 5u);  // no hidden folder left behind either
}

// An empty zip archive: its end record alone.
const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// Each refusal shows one error box titled for the import dialog. No "New" base is made, the
// unsaved working copy keeps its line, and the dialog stays open.
TEST(SourceImport, DialogRefusesWhatItCannotReadAndChangesNothing) {
  using enum ImportStartOutcome;
  struct Case {
    const char* file;
    std::string bytes;
    SourceFormat format;
    std::string_view message;
    ImportStartOutcome outcome;
  } cases[] = {
      {"broken.fb2", "<FictionBook><body><p>— Да", SourceFormat::Auto, text::kNotABook,
       NotThatFormat},
      {"notes.txt", std::string("\x01\x02\0\x03", 4), SourceFormat::Book, text::kImportNotText,
       CannotRead},
      {"film.srt",
       "\x7f"
       "ELF\x02\x01\x01",
       SourceFormat::Auto, text::kImportNotText, CannotRead},
      {"film.srt", "Просто текст", SourceFormat::Auto, text::kNotSubtitles, NotThatFormat},
      {"result.json", R"({"messages": [)", SourceFormat::Auto, text::kNotTelegram, NotThatFormat},
      {"book.fb2.zip", kEmptyZip, SourceFormat::Auto, text::kZipEmpty, NotThatFormat},
      {"book.fb2.zip", "PK\x03\x04 damaged beyond its first bytes", SourceFormat::Auto,
       text::kZipDamaged, NotThatFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + (" " + std::string(c.message)));
    CoreFixture f;
    f.StoredBase("BaseDefault", W1251("Привет\r\n"), W1251("Привет>1-\r\n"));
    // The working copy differs from the stored base, so any save or reload during the refused
    // import would show at the check below.
    f.dir.Write("SentList.dat", W1251("Привет\r\nНесохранённое\r\n"));
    f.dir.Write("WordList.dat", W1251("Привет>1-2-\r\n"));
    f.dir.Write(c.file, c.bytes);
    FakeImportDialog dialog;
    EXPECT_EQ(f.core.StartImport(dialog, f.dir / c.file, "New", true, true, c.format), c.outcome);
    ASSERT_EQ(f.window.prompts.size(), 1u);
    EXPECT_EQ(f.window.prompts[0].kind, test::Prompt::kError);
    EXPECT_EQ(f.window.prompts[0].text, W1251(c.message));
    EXPECT_EQ(f.window.prompts[0].title, W1251("Импорт диалога"));
    EXPECT_FALSE(f.dir.Exists("BaseNew"));
    EXPECT_EQ(f.dir.Read("SentList.dat"), W1251("Привет\r\nНесохранённое\r\n"));
    EXPECT_FALSE(dialog.closed);
  }
}

// A program picked as a dialogue file is refused with an error box; no base is made or changed.
TEST(SourceImport, DialogRefusesAProgramAsADialogue) {
  // The refusal must hold both when making a new base and when appending to "Default".
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "new base");
    CoreFixture f;
    f.StoredBase("BaseDefault", W1251("Привет\r\n"), W1251("Привет>1-\r\n"));
    // A program header comes first, followed by readable lines, so the refusal cannot depend on
    // the file having no text at all.
    f.dir.Write("ls", std::string("\177ELF\2\1\1\0\0\0\0\0\0\0\0\0", 16) + "Привет\r\nПока\r\n");
    f.window.defaultAnswer = true;  // append when asked
    FakeImportDialog dialog;
    f.core.StartImport(dialog, f.dir / "ls", append ? "Default" : "New", false, false);
    size_t errors = 0;
    // Questions may come before the refusal; only error boxes are counted, and there must be
    // exactly one.
    for (const test::Prompt& p : f.window.prompts) {
      if (p.kind != test::Prompt::kError) continue;
      ++errors;
      EXPECT_EQ(p.text, W1251(text::kImportNotText));
    }
    EXPECT_EQ(errors, 1u);
    EXPECT_FALSE(f.dir.Exists("BaseNew"));
    EXPECT_EQ(f.dir.Read("BaseDefault/SentList.dat"), W1251("Привет\r\n"));
    EXPECT_EQ(f.dir.Read("BaseDefault/WordList.dat"), W1251("Привет>1-\r\n"));
  }
}

// A subtitle timing line that cannot be read is skipped, and the dialog says so in a warning.
TEST(SourceImport, DialogWarnsOfSkippedTimingLines) {
  CoreFixture f;
  f.dir.Write("film.srt", W1251("1\r\n00:00:01,000 --> 00:00:02,000\r\nКак тебя зовут?\r\n\r\n"
                                "2\r\n99999999999:00:02,500 --> 00:00:03,000\r\nАнна.\r\n"));
  f.window.defaultAnswer = false;
  FakeImportDialog dialog;
  ASSERT_EQ(f.core.StartImport(dialog, f.dir / "film.srt", "Film", false, false),
            ImportStartOutcome::Imported);
  ASSERT_FALSE(f.window.prompts.empty());
  EXPECT_EQ(f.window.prompts[0].kind, test::Prompt::kWarningBox);
  EXPECT_EQ(f.window.prompts[0].text,
            W1251("Строки времени, которые не удалось прочитать, пропущены: 1 (первая — в строке "
                  "6). Текст после каждой из них считается продолжением предыдущего субтитра."));
  // The new base holds the seed line and only the text after the skipped timing line.
  EXPECT_EQ(f.dir.Read("BaseFilm/SentList.dat"), W1251("Привет\r\nАнна.\r\n"));
}

// The Book format counts replies, 7 here, while the default reads the same file as a dialogue file
// and counts 19 lines. The two bases differ.
TEST(SourceImport, DialogReadsATextFileAsTheFilterSays) {
  // The same plain text, read as a book and as a dialogue file.
  CoreFixture f;
  f.dir.Write("story.txt", test::FixtureBytes("book_wrapped.txt"));
  f.window.defaultAnswer = false;
  FakeImportDialog asBook, asDialogue;
  ASSERT_EQ(
      f.core.StartImport(asBook, f.dir / "story.txt", "Book", false, false, SourceFormat::Book),
      ImportStartOutcome::Imported);
  ASSERT_EQ(f.core.StartImport(asDialogue, f.dir / "story.txt", "Lines", false, false),
            ImportStartOutcome::Imported);
  EXPECT_EQ(asBook.total, W1251("Всего реплик: 7"));
  EXPECT_EQ(asDialogue.total, W1251("Всего строк: 19"));
  EXPECT_NE(f.dir.Read("BaseBook/SentList.dat"), f.dir.Read("BaseLines/SentList.dat"));
}

}  // namespace
}  // namespace pvx
