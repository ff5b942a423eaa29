// Dialogue files written on Linux (LF line ends) and replies opened by en and em dashes or a
// no-break space beside the dash.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/text_file.h"
#include "import/dialogue_file.h"
#include "import/pairing.h"
#include "support/core_fixture.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::W1251;
using PairList = std::vector<std::pair<std::string, std::string>>;

// Collects, in order, each pair that PairDialogue hands over; the end of each cycle is ignored.
class RecordingSink : public PairSink {
 public:
  PairList pairs;
  void Pair(std::string_view q, std::string_view a) override { pairs.emplace_back(q, a); }
  void CycleDone(size_t) override {}
};

// The pairs that PairDialogue finds in the bytes once they are split into lines as a DialogueText.
PairList PairsOf(const std::string& bytes) {
  DialogueText dialogue;
  dialogue.Assign(bytes);
  RecordingSink sink;
  PairDialogue(dialogue.text, sink);
  return sink.pairs;
}

// Removes every CR, which turns a CR LF text into its twin with LF line ends only.
std::string LfOnly(std::string crlf) {
  std::string out;
  for (char c : crlf) {
    if (c != '\r') out += c;
  }
  return out;
}

// A dialogue with empty lines, ignored lines, a separator and a line of spaces at the end.
const std::string kCrLf = W1251(
    "Как прошёл твой день?\r\n\r\n- Неплохо, гулял в парке\r\nА погода была хорошая?\r\n"
    "  0 \r\nСолнечная\r\n-----\r\nТы читал новую книгу?\r\nЕщё нет\r\n   \r\n");

TEST(LineEnds, LfOnlyFileReadsAsItsCrLfTwin) {
  const std::string lf = LfOnly(kCrLf);
  DialogueText twin, linux;
  twin.Assign(kCrLf);
  linux.Assign(lf);
  EXPECT_EQ(linux.lineCount, twin.lineCount);
  EXPECT_EQ(std::vector<std::string_view>(linux.lines.begin(), linux.lines.end()),
            std::vector<std::string_view>(twin.lines.begin(), twin.lines.end()));
  DialogueText unsplit;  // counted without the split
  unsplit.AssignUnsplit(lf);
  EXPECT_EQ(unsplit.lineCount, twin.lineCount);
  // Three pairs: each "-----" or ignored line only separates, and the line of spaces at the end
  // adds none.
  EXPECT_EQ(PairsOf(lf).size(), 3u);

  // One CR anywhere keeps the old rules: every LF without a CR before it belongs to its line.
  DialogueText mixed;
  // Two lines: "a\nb" and "c\n". The last line keeps its own LF.
  mixed.Assign("a\nb\r\nc\n");
  EXPECT_EQ(std::vector<std::string_view>(mixed.lines.begin(), mixed.lines.end()),
            (std::vector<std::string_view>{"a\nb", "c\n"}));
}

TEST(LineEnds, LfFileImportsByteForByteAsItsCrLfTwin) {
  // UTF-8 and Windows-1251, each through the tool and through the dialog.
  for (const std::string& crlf : {kCrLf, Cp1251ToUtf8(kCrLf)}) {
    CoreFixture f;
    f.dir.Write("crlf.txt", crlf);
    f.dir.Write("lf.txt", LfOnly(crlf));
    // Each file goes through the tool into a folder named after it and through the dialog into
    // BaseD plus that name.
    for (const char* name : {"crlf", "lf"}) {
      const test::ToolRun r = test::ImportTool({"--two-keys", "--repeat-check",
                                                (f.dir / (std::string(name) + ".txt")).string(),
                                                (f.dir / name).string()});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.out.find("read 10 lines, learned 3 pairs"), std::string::npos) << r.out;
      // The fake window answers no to every question from now on.
      f.window.defaultAnswer = false;
      FakeImportDialog dialog;
      ASSERT_EQ(f.core.StartImport(dialog, f.dir / (std::string(name) + ".txt"),
                                   std::string("D") + name, true, true),
                ImportStartOutcome::Imported);
      // The dialog counts ten lines for either file, as the tool does.
      EXPECT_EQ(dialog.total, W1251("Всего строк: 10"));
    }
    // All four bases must match the tool's CR LF base byte for byte; more than three lines shows
    // that something was learned.
    for (const char* file : {"/SentList.dat", "/WordList.dat"}) {
      const std::string expected = f.dir.Read(std::string("crlf") + file);
      EXPECT_GT(SplitLines(expected).size(), 3u);
      EXPECT_EQ(f.dir.Read(std::string("lf") + file), expected);
      EXPECT_EQ(f.dir.Read(std::string("BaseDlf") + file), expected);
      EXPECT_EQ(f.dir.Read(std::string("BaseDcrlf") + file), expected);
    }
  }
}

// One plain or no-break space may come before a dash at the line start. The dash goes with a
// no-break space after it, and a plain space after it stays. Trailing spaces also go, so "- Привет
// " gives " Привет". A doubled dash, a dash glued to the word, a dash inside the line or two
// leading spaces leave the line as it is.
TEST(DashRule, EnAndEmDashesAndNoBreakSpaces) {
  struct Case {
    const char* name;
    const char* line;  // UTF-8, converted to Windows-1251
    const char* expected;
  } cases[] = {
      {"em dash and a space", "— Привет", " Привет"},
      {"en dash and a space", "– Привет", " Привет"},
      {"space before the em dash", " —Привет ", "Привет"},
      {"no-break space after the em dash", "—\u00A0Привет", "Привет"},
      {"no-break space before the en dash", "\u00A0–Привет", "Привет"},
      {"no-break space after the hyphen", "-\u00A0Привет", "Привет"},
      {"hyphen keeps the space after it", "- Привет  ", " Привет"},
      {"dash glued to the word stays", "—Привет", "—Привет"},
      {"two dashes stay", "——Привет", "——Привет"},
      {"a dash and a space alone stay", "— ", "— "},
      {"dash inside the line stays", "Да — нет", "Да — нет"},
      {"two spaces before the dash stay", "  — Привет", "  — Привет"},
      {"no-break space alone after the dash", "—\u00A0 ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplyDashRule(W1251(c.line)), W1251(c.expected));
  }
}

// The rule works the same on a UTF-8 file and its Windows-1251 copy, and pairs come out in
// Windows-1251 either way; " - Тоже" loses its leading space and hyphen but keeps the space after
// them.
TEST(DashRule, AppliesInWindows1251AndUtf8Files) {
  const std::string utf8 = "— Как дела?\n—\u00A0Хорошо\n– А у тебя?\n - Тоже\n";
  const PairList expected = {{W1251(" Как дела?"), W1251("Хорошо")},
                             {W1251(" А у тебя?"), W1251(" Тоже")}};
  EXPECT_EQ(PairsOf(utf8), expected);
  EXPECT_EQ(PairsOf(W1251(utf8)), expected);
}

}  // namespace
}  // namespace pvx
