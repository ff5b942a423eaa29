#include "import/learn_dialogue.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/case_blind_table.h"
#include "engine/learning.h"
#include "import/pairing.h"

namespace pvx {

namespace {

// The words one pair's answer is filed under and the hashes that the lookups need, found
// ahead of the learning. The words lie in the finder's arena.
struct FoundWords {
  size_t offset[2];
  uint32_t length[2];
  uint32_t hash[2];
  uint32_t replyHash;
  int count;
};

// Finds the words of every pair of the file on a second thread while the first one learns.
// Finding the words of a question needs nothing of the base, so the two can run side by side;
// the learning waits only when it catches up with the finder.
class WordFinder : private PairSink {
 public:
  WordFinder(std::span<const std::string_view> lines, int passes, bool hashed)
      : lines_(lines), passes_(passes), hashed_(hashed) {
    // A pair takes two lines, and the words of a question are parts of it, so neither can
    // outgrow the file. The room is only reserved here; pages are used as they are written.
    capacity_ = lines.size() / 2 + 1;
    size_t bytes = 0;
    for (const std::string_view line : lines) bytes += line.size();
    found_ = std::make_unique_for_overwrite<FoundWords[]>(capacity_);
    arena_ = std::make_unique_for_overwrite<char[]>(bytes + 1);
    arenaSize_ = bytes + 1;
  }

  // The thread's work; ends early, leaving the rest to the learning, when asked to stop.
  void Run(const std::stop_token& stop) {
    stop_ = &stop;
    try {
      PairDialogue(lines_, *this);
    } catch (...) {  // the learning finds the words itself from here on
    }
    done_.store(true, std::memory_order_release);
  }

  // The words of pair `k` (from 0), waiting for the finder if need be; null when it ended
  // without them.
  const FoundWords* Wait(size_t k) const {
    for (;;) {
      if (ready_.load(std::memory_order_acquire) > k) return &found_[k];
      if (done_.load(std::memory_order_acquire)) {
        return ready_.load(std::memory_order_acquire) > k ? &found_[k] : nullptr;
      }
      std::this_thread::yield();
    }
  }

  std::string_view Word(const FoundWords& f, int i) const {
    return {arena_.get() + f.offset[i], f.length[i]};
  }

 private:
  void Pair(std::string_view question, std::string_view answer) override {
    if (stop_->stop_requested() || count_ == capacity_) throw std::bad_alloc();
    FoundWords& f = found_[count_];
    std::string_view words[2];
    f.count = StepWords(question, passes_, room_, words);
    for (int i = 0; i < f.count; ++i) {
      const std::string_view w = words[i];
      if (used_ + w.size() > arenaSize_) throw std::bad_alloc();
      std::memcpy(arena_.get() + used_, w.data(), w.size());
      f.offset[i] = used_;
      f.length[i] = static_cast<uint32_t>(w.size());
      f.hash[i] = hashed_ ? CaseBlindTable::Hash(w) : 0;
      used_ += w.size();
    }
    f.replyHash = hashed_ ? CaseBlindTable::Hash(answer) : 0;
    ready_.store(++count_, std::memory_order_release);
  }
  void CycleDone(size_t) override {}

  const std::span<const std::string_view> lines_;
  const int passes_;
  const bool hashed_;
  const std::stop_token* stop_ = nullptr;
  std::string room_;  // the question at hand, its signs removed
  std::unique_ptr<FoundWords[]> found_;
  size_t capacity_ = 0;
  std::unique_ptr<char[]> arena_;
  size_t arenaSize_ = 0;
  size_t used_ = 0;
  size_t count_ = 0;
  std::atomic<size_t> ready_{0};
  std::atomic<bool> done_{false};
};

class Learner : public PairSink {
 public:
  Learner(WorkingBase& base, ConversationState& state, ImportObserver* observer,
          const WordFinder* finder)
      : base_(base),
        state_(state),
        observer_(observer),
        finder_(finder),
        passes_(LearningPasses(state)),
        compare_(LearningCompares(state)) {}

  void Pair(std::string_view question, std::string_view answer) override {
    lastAnswer_.assign(answer);
    const FoundWords* found = finder_ ? finder_->Wait(pairs_) : nullptr;
    if (found) {
      StepWord words[2];
      for (int i = 0; i < found->count; ++i) {
        words[i] = {finder_->Word(*found, i), found->hash[i]};
      }
      FileReply(base_, compare_, lastAnswer_, found->replyHash,
                std::span<const StepWord>(words, static_cast<size_t>(found->count)));
      lastQuestion_ = question;
    } else if (finder_) {  // the finder gave up: the same steps, on a state of our own
      std::string found[2];
      const int count = StepWords(scratch_, question, passes_, found);
      const bool hashed = base_.Indexed();
      StepWord words[2];
      for (int i = 0; i < count; ++i) {
        words[i] = {found[i], hashed ? CaseBlindTable::Hash(found[i]) : 0};
      }
      FileReply(base_, compare_, lastAnswer_, hashed ? CaseBlindTable::Hash(lastAnswer_) : 0,
                std::span<const StepWord>(words, static_cast<size_t>(count)));
      lastQuestion_ = question;
    } else {
      state_.Question.assign(question);
      LearnReply(base_, state_, lastAnswer_);
    }
    ++pairs_;
  }
  void CycleDone(size_t linesRead) override {
    if (observer_) observer_->CycleDone(linesRead, pairs_, lastAnswer_);
  }

  // With the words found ahead, the state is left as learning the last pair leaves it.
  void Finish() {
    if (!finder_ || pairs_ == 0) return;
    std::string found[2];
    StepWords(state_, lastQuestion_, passes_, found);
    state_.Question = state_.LastAnswer;
  }

  size_t pairs() const { return pairs_; }
  std::string& lastAnswer() { return lastAnswer_; }

 private:
  WorkingBase& base_;
  ConversationState& state_;
  ImportObserver* observer_;
  const WordFinder* finder_;
  const int passes_;
  const bool compare_;
  ConversationState scratch_;
  std::string_view lastQuestion_;
  std::string lastAnswer_;
  size_t pairs_ = 0;
};

}  // namespace

ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state,
                           std::span<const std::string_view> lines, ImportObserver* observer,
                           size_t secondThreadFrom) {
  const size_t sentencesBefore = base.sentences.size();
  const size_t keywordsBefore = base.keywords.size();
  // A pair adds a sentence at most once a pass; the room for one each is taken at once.
  base.sentences.reserve(sentencesBefore + lines.size() / 2);

  std::optional<WordFinder> finder;
  std::jthread thread;  // declared after the finder, so it is joined before the finder goes
  if (lines.size() >= secondThreadFrom) {
    try {
      finder.emplace(lines, LearningPasses(state), base.Indexed());
      thread = std::jthread([&finder](const std::stop_token& stop) { finder->Run(stop); });
    } catch (const std::bad_alloc&) {
      finder.reset();
    } catch (const std::system_error&) {
      finder.reset();
    }
  }

  Learner learner(base, state, observer, finder ? &*finder : nullptr);
  ImportCounts counts;
  counts.linesRead = PairDialogue(lines, learner);
  learner.Finish();
  counts.pairsLearned = learner.pairs();
  counts.sentencesAdded = base.sentences.size() - sentencesBefore;
  counts.keywordLinesAdded = base.keywords.size() - keywordsBefore;
  counts.lastAnswer = std::move(learner.lastAnswer());
  return counts;
}

}  // namespace pvx
