#include "app/core.h"

#include <new>

#include "common/cp1251.h"
#include "common/texts.h"
#include "engine/engine_texts.h"
#include "engine/learning.h"
#include "engine/phrase.h"
#include "engine/reply.h"
#include "engine/working_base.h"

namespace pvx {

namespace {

constexpr int kNewDialoguePanel = 2;
constexpr int kUndoPanel = 3;

}  // namespace

Core::Core(WindowPort& window, Places places, RandomSource& random, Env& env)
    : window_(window), places_(std::move(places)), random_(random), env_(env), importLock_(env) {}

Core::~Core() = default;

void Core::SetTranscript(const std::string& text) {
  transcript_ = text;
  window_.SetTranscript(transcript_);
}

void Core::AppendToTranscript(const std::string& piece) {
  transcript_ += piece;
  window_.AppendTranscript(piece);
}

// --- Phrase analysis.

std::string Core::RemoveSigns(const std::string& s) { return pvx::RemoveSigns(s); }
void Core::ExtrWords(const std::string& s) { pvx::ExtrWords(state_, s); }
std::string Core::ExtrBiggest() const { return pvx::ExtrBiggest(state_); }
void Core::delBiggest() { pvx::delBiggest(state_); }

void Core::ShowAns(const std::string& s, int speaker) {
  if (speaker == 2) state_.LastAnswer = s;
  AppendToTranscript("\r\n" + std::string(text::kUtterancePrefix) + s);
  window_.TranscriptCaretToEnd();
}

// --- The working copy in memory.

bool Core::HoldWorkingCopy(bool indexed) {
  if (!base_) {
    std::unique_ptr<WorkingBase> base =
        spare_ ? std::move(spare_) : std::make_unique<WorkingBase>();
    const FsError e = base->Reload(places_.AppFile(kSentList), places_.AppFile(kWordList));
    if (e != FsError::None) {
      window_.ErrorBox(
          W(e == FsError::OutOfMemory ? text::kTurnOutOfMemory : text::kCannotReadWorkingCopy),
          std::string(text::kTitle));
      return false;
    }
    base_ = std::move(base);
  }
  if (indexed && !base_->Indexed()) base_->BuildIndexes();
  return true;
}

bool Core::ReleaseWorkingCopy() { return ReleaseWorkingCopy(text::kCannotWriteWorkingCopy); }

bool Core::ReleaseWorkingCopy(std::string_view failureUtf8) {
  if (!base_) return true;
  std::unique_ptr<WorkingBase> base = std::move(base_);
  const FsError e = base->Changed()
                        ? base->Save(places_.AppFile(kSentList), places_.AppFile(kWordList), env_)
                        : FsError::None;
  // The copy is kept for the next hold, which reads both files again: a file still holding what
  // this copy last read or wrote keeps its lines, any other is split anew into their capacity.
  // The indexes of an import are not worth keeping.
  if (!base->Indexed()) spare_ = std::move(base);
  if (e != FsError::None) window_.ErrorBox(WithCause(failureUtf8, e), std::string(text::kTitle));
  return e == FsError::None;
}

// --- Reply selection and learning.

bool Core::Answer(const std::string& s) {
  if (state_.WordCount == 0) {
    ShowAns(AnswerHint(), 2);
    return true;
  }
  const bool ownHold = !base_;
  // A working copy that cannot be read ends the reply loop; the error box has been shown.
  if (ownHold && !HoldWorkingCopy(false)) return true;
  const std::optional<std::string> reply = ChooseReply(*base_, state_.WordCount, s, random_);
  if (ownHold) ReleaseWorkingCopy();
  if (!reply) return false;
  ShowAns(*reply, 2);
  return true;
}

void Core::UpdateBase() { Learn(window_.InputText()); }

void Core::Learn(const std::string& reply) {
  if (base_) {
    LearnReply(*base_, state_, reply);
    return;
  }
  if (!HoldWorkingCopy(false)) return;
  const std::string question = state_.Question;
  LearnReply(*base_, state_, reply);
  if (!ReleaseWorkingCopy()) state_.Question = question;
}

// --- The turn.

void Core::Turn() {
  std::string phrase = window_.InputText();
  if (!HasRussianLetter(phrase) &&
      window_.Question(W(text::kNoRussianLetter), std::string(text::kTitle))) {
    return;
  }
  const bool ownHold = !base_;
  const std::string question = state_.Question;
  try {
    if (ownHold && !HoldWorkingCopy(false)) return;  // nothing shown; the phrase stays

    if (phrase.size() > 2) {
      phrase[0] = ToUpper1251(phrase[0]);
      window_.SetInputText(phrase);
    }
    ShowAns(phrase, 1);
    ExtrWords(RemoveSigns(phrase));
    while (!Answer(ExtrBiggest())) delBiggest();

    UpdateBase();
    if (ownHold && !ReleaseWorkingCopy()) {
      // Nothing was learned: the next phrase answers the same question, and the phrase stays
      // in the input line.
      state_.Question = question;
      return;
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out before the files were written (each is replaced whole or not at all), so
    // they hold what they held before the turn. The copy in memory may be half-learned: it goes.
    if (ownHold) {
      base_.reset();
      spare_.reset();
    }
    state_.Question = question;
    window_.ErrorBox(W(text::kTurnOutOfMemory), std::string(text::kTitle));
    return;
  }
  window_.SetInputText("");
  window_.FocusInput();
}

// --- Undo and new dialogue.

void Core::UndoLast() {
  window_.SetPanelPressed(kUndoPanel, true);
  const size_t last = transcript_.rfind('\r');
  const size_t cut = last == std::string::npos || last == 0 ? std::string::npos
                                                            : transcript_.rfind('\r', last - 1);
  if (cut != std::string::npos) {
    SetTranscript(transcript_.substr(0, cut));
    const size_t lf = transcript_.rfind('\n');
    if (lf != std::string::npos) {
      const std::string utterance = lf + 3 <= transcript_.size() ? transcript_.substr(lf + 3) : "";
      state_.Question = utterance == W(text::kInstruction) ? W(text::kResetQuestion) : utterance;
    }
  }
  window_.TranscriptCaretToEnd();
  window_.SetInputText("");
  window_.SetPanelPressed(kUndoPanel, false);
}

void Core::NewDialogue() {
  window_.SetPanelPressed(kNewDialoguePanel, true);
  if (window_.Question(W(text::kNewDialogue), std::string(text::kTitle))) ResetDialogue();
  window_.SetPanelPressed(kNewDialoguePanel, false);
}

void Core::ResetDialogue() {
  state_.Question = W(text::kResetQuestion);
  state_.LastAnswer.clear();
  SetTranscript(W(text::kGreeting) + "\r\n" + std::string(text::kUtterancePrefix) +
                W(text::kInstruction));
  window_.SetInputCaret(1);
}

}  // namespace pvx
