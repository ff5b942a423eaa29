#include "import/import_run.h"

#include <string>

#include "common/texts.h"
#include "engine/learning.h"
#include "import/dialogue_file.h"
#include "import/import_texts.h"

namespace pvx {

void PlantSeed(WorkingBase& base) {
  base.Assign({W(text::kSeedSentence)}, {W(text::kSeedKeywordLine)});
}

FsError StoreBase(const WorkingBase& base, const BaseFiles& to, Env& env) {
  return base.Save(to.sentList, to.wordList, env);
}

ImportOutcome RunImport(const ImportJob& job, ConversationState& state, ImportObserver* observer,
                        Env& env) {
  ImportOutcome outcome;
  auto fail = [&](ImportStep step, FsError e) {
    state.ImportRunning = false;
    outcome.step = step;
    outcome.error = e;
    return outcome;
  };

  // 1. Prepare the target: the base to add to, or the seed of a new one, with the indexes that
  //    keep learning linear.
  WorkingBase base;
  if (!job.addTo) {
    PlantSeed(base);
  } else if (const FsError e = base.Load(job.addTo->sentList, job.addTo->wordList);
             e != FsError::None) {
    return fail(ImportStep::Prepare, e);
  }
  base.BuildIndexes();

  // 2. Learn: the dialogue file is read whole, then every pair is learned in file order.
  state.TwoKeys = job.twoKeys;
  state.RepeatCheck = job.repeatCheck;
  state.ImportRunning = true;
  {
    DialogueText dialogue;
    if (const FsError e = ReadDialogue(job.dialogue, dialogue, false); e != FsError::None) {
      return fail(ImportStep::Learn, e);
    }
    if (observer) observer->LinesCounted(dialogue.lineCount);
    // A pair adds its answer once a pass at most, or once with the repeat check.
    const size_t added = LearningCompares(state) ? 1 : static_cast<size_t>(LearningPasses(state));
    base.ReserveSentences(dialogue.lineCount / 2 * added, dialogue.text.size() * added);
    outcome.counts = LearnDialogue(base, state, dialogue.text, observer);
  }  // the dialogue's memory is given back before the base is written
  state.ImportRunning = false;

  // 3. Store: both files written once, together.
  if (!job.newFolder.empty()) {
    if (const FsError e = base.SaveAsNewFolder(job.newFolder, env); e != FsError::None) {
      return fail(ImportStep::Store, e);
    }
  } else if (base.Changed() || job.addTo != job.storeTo) {
    if (const FsError e = StoreBase(base, job.storeTo, env); e != FsError::None) {
      return fail(ImportStep::Store, e);
    }
  }
  return outcome;
}

}  // namespace pvx
