#include "import/import_run.h"

#include <string>

#include "common/text_file.h"
#include "common/texts.h"
#include "engine/learning.h"
#include "import/cadence.h"
#include "import/dialogue_file.h"
#include "import/import_texts.h"
#include "import/sources/chained_pairs.h"

namespace pvx {

void PlantSeed(WorkingBase& base) {
  base.Assign({W(text::kSeedSentence)}, {W(text::kSeedKeywordLine)});
}

FsError StoreBase(const WorkingBase& base, const BaseFiles& to) {
  std::string oldSentences;
  const FsError before = ReadFile(to.sentList, oldSentences);
  const FsError e = base.Save(to.sentList, to.wordList);
  if (e != FsError::None) {
    if (before == FsError::None) {
      ReplaceFile(to.sentList, oldSentences);
    } else if (before == FsError::FileNotFound) {
      RemoveFile(to.sentList);
    }
  }
  return e;
}

SourceReading ReadImportSource(const std::filesystem::path& file, SourceFormat format,
                               const SourceOptions& options, Dialogues& out,
                               ImportObserver* observer) {
  Cadence cadence;
  if (observer) {
    out.onReply = [&](size_t replies) {
      // The clock is read only every few replies, as most take far less time than that.
      if (replies % 64 == 0 && cadence.Due()) observer->RepliesFound(replies, false);
    };
  }
  SourceReading reading = ReadSource(file, format, out, options);
  out.onReply = nullptr;
  return reading;
}

ImportOutcome RunImport(const ImportJob& job, ConversationState& state, ImportObserver* observer) {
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

  // 2. Learn: the dialogue file is read whole, then every pair is learned in file order; or the
  //    dialogues read before are learned, each reply as the answer to the one before it.
  state.TwoKeys = job.twoKeys;
  state.RepeatCheck = job.repeatCheck;
  state.ImportRunning = true;
  if (job.replies) {
    const Dialogues& replies = *job.replies;
    if (observer) observer->RepliesFound(replies.ReplyCount(), true);
    // Every reply but the first of each dialogue is an answer, added once a pass at most.
    const size_t added = LearningCompares(state) ? 1 : static_cast<size_t>(LearningPasses(state));
    base.ReserveSentences(replies.PairCount() * added, replies.TextSize() * added);
    PairLearner learner(base, state, observer);
    PairDialogues(replies, learner);
    outcome.counts = learner.Finish();
  } else {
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

  // 3. Store: both files written once.
  if (base.Changed() || job.addTo != job.storeTo) {
    if (const FsError e = StoreBase(base, job.storeTo); e != FsError::None) {
      return fail(ImportStep::Store, e);
    }
  }
  return outcome;
}

}  // namespace pvx
