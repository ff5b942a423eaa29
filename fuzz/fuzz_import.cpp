// Fuzz target: a dialogue file. Its bytes are decoded and paired, the pairs must be those the
// pairing rules give line by line, and every pair is learned into a new base as the import
// learns it, which must equal learning every pair with the learning step on a plain copy. On
// request the same file also goes through the import dialog's Start button of the core and
// through the headless import tool, and the base each of them stores must equal the one
// learned in memory.
//
// Input: a flag byte, then the dialogue file. Flags: 2 two keywords, 4 repeat check, 8 run the
// core's import, 16 run the headless import tool.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core.h"
#include "common/not_text.h"
#include "common/text_file.h"
#include "engine/learning.h"
#include "engine/working_base.h"
#include "fuzz/fuzz_support.h"
#include "import/dialogue_file.h"
#include "import/import_run.h"
#include "import/learn_dialogue.h"
#include "import/pairing.h"
#include "support/fake_window.h"
#include "support/literal_learning.h"
#include "support/tool_run.h"

using namespace pvx;
using pvx::fuzz::Check;

namespace {

// Learns every pair with the learning step itself, on the state's word list, and keeps the
// pairs and the cycle ends.
class StepByStep : public PairSink {
 public:
  StepByStep(WorkingBase& base, ConversationState& state, size_t total)
      : base_(base), state_(state), total_(total) {}
  void Pair(std::string_view question, std::string_view answer) override {
    pairs.emplace_back(question, answer);
    state_.Question = question;
    LearnReply(base_, state_, std::string(answer));
  }
  void CycleDone(size_t linesRead) override {
    Check(linesRead >= last_ && linesRead <= total_, "lines read out of step");
    last_ = linesRead;
  }
  std::vector<std::pair<std::string, std::string>> pairs;

 private:
  WorkingBase& base_;
  ConversationState& state_;
  size_t total_;
  size_t last_ = 0;
};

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
  const size_t lines = dialogueText.lines.size();
  for (std::string_view line : dialogueText.lines) {
    Check(ApplyDashRule(line).size() <= line.size(), "the dash rule made a line longer");
  }
  DialogueText unsplit;
  unsplit.AssignUnsplit(bytes);
  Check(unsplit.lineCount == lines, "counted lines differ from split lines");

  ConversationState state;
  state.TwoKeys = twoKeys;
  state.RepeatCheck = repeatCheck;
  state.ImportRunning = true;
  WorkingBase plain, indexed;
  PlantSeed(plain);
  PlantSeed(indexed);
  indexed.BuildIndexes();
  ConversationState plainState = state, indexedState = state;
  StepByStep steps(plain, plainState, lines);
  Check(PairDialogue(dialogueText.text, steps) == lines, "the pairing did not read every line");
  Check(steps.pairs == test::LiteralPairs(dialogueText.text), "the pairs differ from the rules'");
  const ImportCounts counts = LearnDialogue(indexed, indexedState, dialogueText.text, nullptr);
  Check(counts.linesRead == lines, "the import did not read every line");
  Check(counts.pairsLearned == steps.pairs.size(), "pairs learned and pairs found differ");
  Check(indexedState.Question == plainState.Question && indexedState.Words == plainState.Words,
        "import: state differs");
  Check(indexed.Changed() == plain.Changed(), "import: changed differs");
  const std::string expectSent = std::string(plain.SentenceText());
  const std::string expectWord = JoinLines(plain.Keywords());
  Check(indexed.SentenceText() == expectSent, "import: sentences differ");
  Check(JoinLines(indexed.Keywords()) == expectWord, "import: keywords differ");

  // What is not text is refused by both, and nothing is learned from it.
  const bool notText =
      IsNotText(std::string_view(bytes).substr(0, kSignatureBytes), dialogueText.text);
  if ((flags & (8 | 16)) && notText) {
    const std::filesystem::path& folder = scratch.Fresh();
    const std::filesystem::path dialogue = folder / "dialogue.txt";
    ReplaceFile(dialogue, bytes);
    const test::ToolRun tool =
        test::ImportTool({dialogue.string(), (folder / "ToolBase").string()});
    Check(tool.status == 1 && tool.err.find("not a text file") != std::string::npos,
          "the import tool took what is not text");
    Check(!std::filesystem::exists(folder / "ToolBase"), "the import tool made a base of it");
  } else if (flags & (8 | 16)) {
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
      Check(test::ImportTool(args).status == 0, "the import tool failed");
      std::string sent, word;
      ReadFile(folder / "ToolBase" / "SentList.dat", sent);
      ReadFile(folder / "ToolBase" / "WordList.dat", word);
      Check(sent == expectSent, "import tool: sentence list differs");
      Check(word == expectWord, "import tool: keyword list differs");
    }
  }
  return 0;
}
