#include "import/import_run.h"

#include <new>
#include <string>

#include "base/pair_commit.h"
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

FsError StoreBase(const WorkingBase& base, const BaseFiles& to, Env& env) {
  return base.Save(to.sentList, to.wordList, env);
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
  if (observer && reading.outcome.Ok()) observer->Decoded(reading.outcome.decision);
  return reading;
}

ImportOutcome RunImport(const ImportJob& job, ConversationState& state, ImportObserver* observer,
                        Env& env) {
  ImportOutcome outcome;
  ImportStep step = ImportStep::Prepare;
  auto fail = [&](FsError e) {
    state.ImportRunning = false;
    outcome.step = step;
    outcome.error = e;
    outcome.counts = {};
    return outcome;
  };

  try {
    // 1. Prepare the target: the base to add to, or the seed of a new one, with the indexes
    //    that keep learning linear.
    WorkingBase base;
    if (!job.addTo) {
      PlantSeed(base);
    } else if (const FsError e = base.Load(job.addTo->sentList, job.addTo->wordList);
               e != FsError::None) {
      return fail(e);
    }
    base.BuildIndexes();

    // 2. Learn: the dialogue file is read whole, then every pair is learned in file order; or
    //    the dialogues read before are learned, each reply as the answer to the one before it.
    step = ImportStep::Learn;
    state.TwoKeys = job.twoKeys;
    state.RepeatCheck = job.repeatCheck;
    state.ImportRunning = true;
    // A pair adds its answer once a pass at most, or once with the repeat check.
    const size_t added = LearningCompares(state) ? 1 : static_cast<size_t>(LearningPasses(state));
    if (job.replies) {
      const Dialogues& replies = *job.replies;
      if (observer) observer->RepliesFound(replies.ReplyCount(), true);
      base.ReserveSentences(replies.PairCount() * added, replies.TextSize() * added);
      PairLearner learner(base, state, observer);
      PairDialogues(replies, learner);
      outcome.counts = learner.Finish();
    } else {
      DialogueText dialogue;
      if (const FsError e = ReadDialogue(job.dialogue, dialogue, false, job.inputLimit);
          e != FsError::None) {
        return fail(e);
      }
      if (observer) observer->Decoded(dialogue.decision);
      if (observer) observer->LinesCounted(dialogue.lineCount);
      base.ReserveSentences(dialogue.lineCount / 2 * added, dialogue.text.size() * added);
      outcome.counts = LearnDialogue(base, state, dialogue.text, observer);
    }  // the dialogue's memory is given back before the base is written
    state.ImportRunning = false;

    // 3. Store: both files written once, together.
    step = ImportStep::Store;
    if (job.addTo && !job.keepIn.empty()) {
      const BaseFiles& from = *job.addTo;
      const PairCopy kept = KeepBeforeImport(
          {from.sentList.parent_path(), from.sentList, from.wordList}, job.keepIn, env);
      for (const FsError e : {kept.sent, kept.word, kept.write}) {
        if (outcome.keepError == FsError::None) outcome.keepError = e;
      }
    }
    if (!job.newFolder.empty()) {
      if (const FsError e = base.SaveAsNewFolder(job.newFolder, env); e != FsError::None) {
        return fail(e);
      }
    } else if (base.Changed() || job.addTo != job.storeTo) {
      if (const FsError e = StoreBase(base, job.storeTo, env); e != FsError::None) return fail(e);
    }
  } catch (const std::bad_alloc&) {
    // Everything learned is given back on the way here; each file is replaced whole or not at
    // all, so the files hold what they held before.
    return fail(FsError::OutOfMemory);
  }
  outcome.step = ImportStep::Done;
  return outcome;
}

}  // namespace pvx
