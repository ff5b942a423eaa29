// Fuzz target: a dialogue file. Its bytes are decoded and paired, and every pair is learned
// into a new base on a plain and an indexed copy, which must agree. On request the same file
// also goes through the import dialog's Start button of the core and through the headless
// import tool, and the base each of them stores must equal the one learned in memory.
//
// Input: a flag byte, then the dialogue file. Flags: 2 two keywords, 4 repeat check, 8 run the
// core's import, 16 run the headless import tool.
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/core.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "engine/working_base.h"
#include "fuzz/fuzz_support.h"
#include "import/dialogue_file.h"
#include "import/import_texts.h"
#include "import/import_tool.h"
#include "import/learn_dialogue.h"
#include "import/pairing.h"
#include "support/fake_window.h"

using namespace pvx;
using pvx::fuzz::Check;

namespace {

// Checks the pairing's own rules while it walks the lines.
class PairRules : public PairSink {
 public:
  explicit PairRules(size_t total) : total_(total) {}
  void Pair(std::string_view question, std::string_view answer) override {
    Check(question != "-----" && answer != "-----", "a separator was paired");
    ++pairs;
  }
  void CycleDone(size_t linesRead) override {
    Check(linesRead >= last_ && linesRead <= total_, "lines read out of step");
    last_ = linesRead;
  }
  size_t pairs = 0;

 private:
  size_t total_;
  size_t last_ = 0;
};

WorkingBase Seed() {
  WorkingBase base;
  base.sentences = {W(text::kSeedSentence)};
  base.keywords = {W(text::kSeedKeywordLine)};
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder scratch;
  fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const std::string bytes = in.Rest();
  const bool twoKeys = (flags & 2) != 0;
  const bool repeatCheck = (flags & 4) != 0;

  DialogueText dialogueText;
  dialogueText.Assign(bytes);
  const std::span<const std::string_view> lines = dialogueText.lines;
  for (std::string_view line : lines) {
    Check(ApplyDashRule(line).size() <= line.size(), "the dash rule made a line longer");
  }
  PairRules rules(lines.size());
  Check(PairDialogue(lines, rules) == lines.size(), "the pairing did not read every line");
  DialogueText unsplit;
  unsplit.AssignUnsplit(bytes);
  Check(unsplit.lineCount == lines.size(), "counted lines differ from split lines");

  ConversationState state;
  state.TwoKeys = twoKeys;
  state.RepeatCheck = repeatCheck;
  state.ImportRunning = true;
  WorkingBase plain = Seed();
  WorkingBase indexed = Seed();
  indexed.BuildIndexes();
  ConversationState plainState = state, indexedState = state;
  // The plain base learns every pair on one thread; the indexed one as an import does.
  const ImportCounts counts =
      LearnDialogue(plain, plainState, dialogueText, nullptr, static_cast<size_t>(-1));
  const ImportCounts indexedCounts = LearnDialogue(indexed, indexedState, dialogueText, nullptr);
  indexed.UnpackSentences();
  Check(indexedCounts.sentencesAdded == counts.sentencesAdded, "sentences added differ");
  Check(indexedState.Question == plainState.Question && indexedState.Words == plainState.Words,
        "indexed import: state differs");
  Check(counts.pairsLearned == rules.pairs, "pairs learned and pairs found differ");
  const std::string expectSent = JoinLines(plain.sentences);
  const std::string expectWord = JoinLines(plain.keywords);
  Check(JoinLines(indexed.sentences) == expectSent, "indexed import: sentences differ");
  Check(JoinLines(indexed.keywords) == expectWord, "indexed import: keywords differ");

  if (flags & (8 | 16)) {
    const std::filesystem::path& folder = scratch.Fresh();
    const std::filesystem::path dialogue = folder / "dialogue.txt";
    ReplaceFile(dialogue, bytes);

    if (flags & 8) {
      test::FakeWindow window;
      window.defaultAnswer = false;  // do not save the current base, do not load the new one
      test::FakeImportDialog dialog;
      test::ScriptedRandom random;
      Core core(window, Places(folder), random);
      const ImportStartOutcome outcome =
          core.StartImport(dialog, dialogue, "Fuzz", twoKeys, repeatCheck);
      Check(outcome == ImportStartOutcome::Imported, "the import did not run");
      std::string sent, word;
      ReadFile(folder / "BaseFuzz" / "SentList.dat", sent);
      ReadFile(folder / "BaseFuzz" / "WordList.dat", word);
      Check(sent == expectSent, "core import: sentence list differs");
      Check(word == expectWord, "core import: keyword list differs");
      Check(!core.State().ImportRunning, "ImportRunning stayed on");
    }
    if (flags & 16) {
      std::vector<std::string> args;
      if (twoKeys) args.push_back("--two-keys");
      if (repeatCheck) args.push_back("--repeat-check");
      args.push_back(dialogue.string());
      args.push_back((folder / "ToolBase").string());
      std::ostringstream out, err;
      Check(RunImportTool(args, out, err, false) == 0, "the import tool failed");
      std::string sent, word;
      ReadFile(folder / "ToolBase" / "SentList.dat", sent);
      ReadFile(folder / "ToolBase" / "WordList.dat", word);
      Check(sent == expectSent, "import tool: sentence list differs");
      Check(word == expectWord, "import tool: keyword list differs");
    }
  }
  return 0;
}
