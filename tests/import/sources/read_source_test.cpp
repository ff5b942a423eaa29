// Choosing how a file is read: by the format given, or by its name and content.
#include "import/sources/read_source.h"

#include <gtest/gtest.h>

#include "import/sources/dialogue_lists.h"

namespace pvx {
namespace {

using test::TempFolder;

// Under Auto, the extension decides regardless of its case: ".FB2" is read as Book and ".SRT" as
// Subtitles. A ".json" is read as Telegram only when its content is an export. JSON of something
// else, text in a ".json" and a plain ".txt" all fall back to Dialogue, and none of these inputs
// yields a dialogue. A format that is asked for beats the name, so book text named ".txt" or
// ".xml", or subtitles named ".txt", are still read, and an FB2 read as Dialogue yields 0.
TEST(ReadSource, FormatByNameAndContent) {
  TempFolder dir;
  const std::string book = test::FixtureBytes("book.fb2");
  const std::string srt = test::FixtureBytes("film.srt");
  const std::string chat = test::FixtureBytes("chat.json");
  const std::string story = test::FixtureBytes("book_wrapped.txt");
  dir.Write("Book.FB2", book);
  dir.Write("film.SRT", srt);
  dir.Write("result.json", chat);
  dir.Write("other.json", R"({"settings": true})");
  dir.Write("notjson.json", "Вопрос\r\nОтвет\r\n");
  dir.Write("story.txt", story);
  dir.Write("book.xml", book);
  dir.Write("film.txt", srt);
  struct Case {
    const char* file;
    SourceFormat asked;
    SourceFormat readAs;
    size_t dialogues;
  } cases[] = {
      {"Book.FB2", SourceFormat::Auto, SourceFormat::Book, 5},
      {"film.SRT", SourceFormat::Auto, SourceFormat::Subtitles, 2},
      {"result.json", SourceFormat::Auto, SourceFormat::Telegram, 2},
      {"other.json", SourceFormat::Auto, SourceFormat::Dialogue, 0},
      {"notjson.json", SourceFormat::Auto, SourceFormat::Dialogue, 0},
      {"story.txt", SourceFormat::Auto, SourceFormat::Dialogue, 0},
      {"story.txt", SourceFormat::Book, SourceFormat::Book, 3},
      {"book.xml", SourceFormat::Book, SourceFormat::Book, 5},
      {"film.txt", SourceFormat::Subtitles, SourceFormat::Subtitles, 2},
      {"Book.FB2", SourceFormat::Dialogue, SourceFormat::Dialogue, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Dialogues d;
    const SourceReading r = ReadSource(dir / c.file, c.asked, d);
    // The detail is printed so that a failure shows why the reader refused.
    EXPECT_TRUE(r.outcome.Ok()) << r.outcome.detail;
    EXPECT_EQ(r.format, c.readAs);
    EXPECT_EQ(d.DialogueCount(), c.dialogues);
  }
}

// Under Auto, a truncated FB2 is NotThatFormat. A truncated JSON that already shows an export's
// "messages" is Damaged. Plain text read as Subtitles or as Telegram is NotThatFormat. A missing
// file is CannotRead whether its format was guessed from the name or asked for.
TEST(ReadSource, FileThatIsNotWhatItsFormatSays) {
  TempFolder dir;
  dir.Write("broken.fb2", "<FictionBook><body><p>— Да");
  dir.Write("broken.json", R"({"messages": [{"type": "message", "text": )");
  dir.Write("plain.txt", "Вопрос\r\nОтвет\r\n");
  struct Case {
    const char* file;
    SourceFormat asked;
    SourceError error;
  } cases[] = {
      {"broken.fb2", SourceFormat::Auto, SourceError::NotThatFormat},
      {"broken.json", SourceFormat::Auto, SourceError::Damaged},
      {"plain.txt", SourceFormat::Subtitles, SourceError::NotThatFormat},
      {"plain.txt", SourceFormat::Telegram, SourceError::NotThatFormat},
      {"missing.srt", SourceFormat::Auto, SourceError::CannotRead},
      {"missing.txt", SourceFormat::Book, SourceError::CannotRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Dialogues d;
    const SourceReading r = ReadSource(dir / c.file, c.asked, d);
    EXPECT_EQ(r.outcome.error, c.error) << r.outcome.detail;
  }
}

// Names match exactly and are case-sensitive, so "Book" is no format and gives nullopt.
TEST(ReadSource, FormatNames) {
  EXPECT_EQ(SourceFormatNamed("auto"), SourceFormat::Auto);
  EXPECT_EQ(SourceFormatNamed("book"), SourceFormat::Book);
  EXPECT_EQ(SourceFormatNamed("subtitles"), SourceFormat::Subtitles);
  EXPECT_EQ(SourceFormatNamed("telegram"), SourceFormat::Telegram);
  EXPECT_EQ(SourceFormatNamed("dialogue"), SourceFormat::Dialogue);
  EXPECT_EQ(SourceFormatNamed("Book"), std::nullopt);
}

}  // namespace
}  // namespace pvx
