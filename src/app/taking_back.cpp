// Core's commands that take back what was learned: forgetting the last answer, and the base
// editor's copy of the working copy and its return.
#include <string>
#include <vector>

#include "app/core.h"
#include "common/cp1251.h"
#include "common/texts.h"
#include "engine/engine_texts.h"
#include "engine/working_base.h"

namespace pvx {

namespace {

// The ids of the sentences equal to `text`, letter case disregarded.
std::vector<size_t> SentencesEqualTo(const WorkingBase& base, const std::string& text) {
  std::vector<size_t> ids;
  for (size_t i = 0; i < base.SentenceCount(); ++i) {
    const std::string_view sentence = base.Sentence(i);
    if (sentence.size() == text.size() && EqualNoCase1251(sentence, text)) ids.push_back(i + 1);
  }
  return ids;
}

}  // namespace

void Core::ForgetLastAnswer() {
  if (state_.LastAnswer.empty()) return;
  const bool ownHold = !base_;
  if (ownHold && !HoldWorkingCopy(false)) return;
  std::vector<size_t> ids = SentencesEqualTo(*base_, state_.LastAnswer);
  // The hint, for one, is no sentence of the base: there is nothing to forget then.
  const bool forget =
      !ids.empty() && window_.Question(W(text::kForgetAnswerBefore) + state_.LastAnswer +
                                           W(text::kForgetAnswerAfter),
                                       std::string(text::kTitle));
  if (forget) base_->ForgetSentences(std::move(ids));
  if (ownHold && !ReleaseWorkingCopy(text::kCannotForget)) return;
  if (!forget) return;
  // The next phrase is not learned as a reply to the forgotten sentence.
  state_.Question = W(text::kResetQuestion);
  state_.LastAnswer.clear();
}

bool Core::CopyWorkingCopy(WorkingBase& copy) {
  // A held copy is written first, so that the files hold everything learned.
  if (base_ && !ReleaseWorkingCopy()) return false;
  if (copy.Load(places_.AppFile(kSentList), places_.AppFile(kWordList)) != FsError::None) {
    window_.ErrorBox(W(text::kCannotReadWorkingCopy), std::string(text::kTitle));
    return false;
  }
  return true;
}

bool Core::ReplaceWorkingCopy(const WorkingBase& edited) {
  if (base_ && !ReleaseWorkingCopy()) return false;
  if (edited.Save(places_.AppFile(kSentList), places_.AppFile(kWordList), env_) != FsError::None) {
    window_.ErrorBox(W(text::kCannotWriteEdits), std::string(text::kTitle));
    return false;
  }
  spare_.reset();  // its lines are no longer those of the files
  if (!state_.LastAnswer.empty() && SentencesEqualTo(edited, state_.LastAnswer).empty()) {
    state_.Question = W(text::kResetQuestion);
    state_.LastAnswer.clear();
  }
  return true;
}

}  // namespace pvx
