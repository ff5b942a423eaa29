#include "import/learn_dialogue.h"

#include <atomic>
#include <deque>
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

// One pair as the second thread leaves it for the first: the words the passes file the
// answer under, with their hashes, and (when the second thread takes the sentence steps) the
// ids of the sentences the passes found or added.
struct PreparedPair {
  std::string_view word[2];
  uint32_t hash[2];
  size_t id[2];
  int count;
  // For the sentence steps, which come a few pairs after the rest.
  uint32_t replyHash;
  std::string_view answer;
};

// Runs ahead of the learning on a second thread: finds the words of every question and, with
// the repeat check, takes the sentence steps of every pass, which touch only the sentences.
// The first thread is left the keyword steps, which touch only the keyword lines, and waits
// only when it catches up. Without the repeat check a sentence step only appends the answer,
// and the first thread takes it too, which shares the work out more evenly.
class SentenceLearner : private PairSink {
 public:
  SentenceLearner(std::span<const std::string_view> lines, WorkingBase& base, int passes,
                  bool compare)
      : lines_(lines),
        base_(base),
        passes_(passes),
        compare_(compare),
        sentenceSteps_(compare),
        hashed_(base.Indexed()),
        // An answer's hash serves only the sentence index, which an import without the repeat
        // check never makes.
        hashReplies_(base.Indexed() && (compare || base.SentencesIndexed())) {
  }

  // The thread's work. On a failure, or when asked to stop, it ends early and the first thread
  // learns the pairs left in full.
  void Run(const std::stop_token& stop) {
    stop_ = &stop;
    try {
      PairDialogue(lines_, *this);
      while (count_ < prepared_) Publish();
    } catch (...) {
    }
    done_.store(true, std::memory_order_release);
  }

  // Pair `k` (from 0), once the second thread has it; null when it ended without it. The pair
  // stays where it is until Used says the first thread is done with it. Each thread reads the
  // other's counter only when its own copy of it runs out, as a counter written on one core
  // and read on the other costs a trip between their caches.
  const PreparedPair* Wait(size_t k) {
    while (k >= seenReady_) {
      seenReady_ = ready_.load(std::memory_order_acquire);
      if (k < seenReady_) break;
      if (done_.load(std::memory_order_acquire)) {
        seenReady_ = ready_.load(std::memory_order_acquire);
        if (k >= seenReady_) return nullptr;
        break;
      }
      std::this_thread::yield();
    }
    __builtin_prefetch(&ring_[(k + kFetchAhead) % kRing]);
    return &ring_[k % kRing];
  }
  // Pair `k` if the second thread has it already, without waiting.
  const PreparedPair* Peek(size_t k) const {
    return k < seenReady_ ? &ring_[k % kRing] : nullptr;
  }
  bool TakesSentenceSteps() const { return sentenceSteps_; }
  // The first thread is done with the pairs before `k + 1`; told the second one in batches.
  void Used(size_t k) {
    if ((k + 1) % kUsedBatch == 0) used_.store(k + 1, std::memory_order_release);
  }

 private:
  void Pair(std::string_view question, std::string_view answer) override {
    // The pairs wait in a ring small enough to stay in the processor's cache; when it is full
    // this thread waits for the first one.
    // The pairs wait in a ring small enough to stay in the processor's cache; when it is full
    // this thread waits for the first one.
    while (prepared_ - seenUsed_ >= kRing) {
      seenUsed_ = used_.load(std::memory_order_acquire);
      if (prepared_ - seenUsed_ < kRing) break;
      if (stop_->stop_requested()) throw std::bad_alloc();
      std::this_thread::yield();
    }
    if (stop_->stop_requested()) throw std::bad_alloc();
    PreparedPair& p = ring_[prepared_ % kRing];
    p.count = StepWords(question, passes_, room_, p.word);
    p.answer = answer;
    p.replyHash = hashReplies_ ? CaseBlindTable::Hash(answer) : 0;
    for (int i = 0; i < p.count; ++i) {
      // A word glued together from parts of the question lies in the reused room; it is kept
      // where it stays put until the first thread has used it.
      const std::string_view glued = room_.glued;
      if (p.word[i].data() >= glued.data() && p.word[i].data() < glued.data() + glued.size()) {
        p.word[i] = glued_.emplace_back(p.word[i]);
      }
      p.hash[i] = hashed_ ? CaseBlindTable::Hash(p.word[i]) : 0;
    }
    ++prepared_;
    // The sentence lookups are started here and made a few pairs later, when the memory they
    // need has come.
    if (sentenceSteps_) {
      base_.PrefetchSentenceSlot(p.replyHash);
      if (prepared_ > kTextAhead) base_.PrefetchSentence(ring_[(prepared_ - kTextAhead) % kRing].replyHash);
    }
    if (prepared_ - count_ > kStepsBehind) Publish();
  }

  // Takes the sentence steps of the oldest prepared pair and hands it to the first thread.
  void Publish() {
    PreparedPair& p = ring_[count_ % kRing];
    if (sentenceSteps_) {
      const bool oneLine = p.answer.find('\r') == std::string_view::npos;
      size_t previous = 0;
      for (int i = 0; i < p.count; ++i) {
        p.id[i] = SentenceStep(base_, compare_, p.answer, p.replyHash, previous, oneLine);
      }
    }
    ready_.store(++count_, std::memory_order_release);
  }
  void CycleDone(size_t) override {}

  const std::span<const std::string_view> lines_;
  WorkingBase& base_;
  const int passes_;
  const bool compare_;
  const bool sentenceSteps_;
  const bool hashed_;
  const bool hashReplies_;
  const std::stop_token* stop_ = nullptr;
  static constexpr size_t kRing = 4096;
  static constexpr size_t kUsedBatch = 64;
  static constexpr size_t kFetchAhead = 4;
  static constexpr size_t kStepsBehind = 8;  // sentence steps: this many pairs after the rest
  static constexpr size_t kTextAhead = 4;

  StepWordRoom room_;
  std::deque<std::string> glued_;  // a deque never moves what it holds
  std::unique_ptr<PreparedPair[]> ring_ = std::make_unique<PreparedPair[]>(kRing);
  // The second thread's own, then the first thread's own, then the shared counters, each on
  // a cache line of its own.
  alignas(64) size_t count_ = 0;  // pairs handed to the first thread
  size_t prepared_ = 0;             // pairs prepared, the last few still without sentence steps
  size_t seenUsed_ = 0;
  alignas(64) size_t seenReady_ = 0;
  alignas(64) std::atomic<size_t> ready_{0};
  alignas(64) std::atomic<size_t> used_{0};
  alignas(64) std::atomic<bool> done_{false};
};

class Learner : public PairSink {
 public:
  static constexpr size_t kSlotsAhead = 16;
  static constexpr size_t kRingAhead = 12;
  static constexpr size_t kLinesAhead = 8;
  static constexpr size_t kTextsAhead = 4;

  Learner(WorkingBase& base, ConversationState& state, ImportObserver* observer,
          SentenceLearner* ahead)
      : base_(base),
        state_(state),
        observer_(observer),
        ahead_(ahead),
        passes_(LearningPasses(state)),
        compare_(LearningCompares(state)) {}

  void Pair(std::string_view question, std::string_view answer) override {
    lastAnswer_ = answer;
    const PreparedPair* prepared = ahead_ ? ahead_->Wait(pairs_) : nullptr;
    if (prepared) {
      // The keyword lookups of the pairs a little ahead are started now, so that their memory
      // is at hand when they come.
      Prefetch(kSlotsAhead, &WorkingBase::PrefetchKeywordSlot);
      Prefetch(kRingAhead, &WorkingBase::PrefetchKeywordRing);
      Prefetch(kLinesAhead, &WorkingBase::PrefetchKeywordLine);
      Prefetch(kTextsAhead, &WorkingBase::PrefetchKeywordText);
      bool linked = false;
      const bool oneLine = answer.find('\r') == std::string_view::npos;
      size_t previous = 0;
      for (int i = 0; i < prepared->count; ++i) {
        const size_t id = ahead_->TakesSentenceSteps()
                              ? prepared->id[i]
                              : SentenceStep(base_, compare_, answer, 0, previous, oneLine);
        KeywordStep(base_, StepWord{prepared->word[i], prepared->hash[i]}, id, linked);
      }
      changed_ = changed_ || prepared->count > 0;
      ahead_->Used(pairs_);
      lastQuestion_ = question;
    } else if (ahead_) {  // the second thread gave up: the whole step here, on a state of our own
      std::string found[2];
      const int count = StepWords(scratch_, question, passes_, found);
      const bool hashed = base_.Indexed();
      StepWord words[2];
      for (int i = 0; i < count; ++i) {
        words[i] = {found[i], hashed ? CaseBlindTable::Hash(found[i]) : 0};
      }
      FileReply(base_, compare_, answer, hashed ? CaseBlindTable::Hash(answer) : 0,
                std::span<const StepWord>(words, static_cast<size_t>(count)));
      lastQuestion_ = question;
    } else {
      state_.Question.assign(question);
      reply_.assign(answer);
      LearnReply(base_, state_, reply_);
    }
    ++pairs_;
  }
  void CycleDone(size_t linesRead) override {
    if (observer_) observer_->CycleDone(linesRead, pairs_, lastAnswer_);
  }

  // One step of fetching ahead for the words of the pair `distance` pairs on, if it is ready.
  void Prefetch(size_t distance, void (WorkingBase::*step)(uint32_t) const) const {
    const PreparedPair* next = ahead_->Peek(pairs_ + distance);
    if (!next) return;
    for (int i = 0; i < next->count; ++i) (base_.*step)(next->hash[i]);
  }

  // With the steps shared out, the state is left as learning the last pair leaves it.
  void Finish() {
    if (changed_) base_.changed = true;
    if (!ahead_ || pairs_ == 0) return;
    std::string found[2];
    StepWords(state_, lastQuestion_, passes_, found);
    state_.Question = state_.LastAnswer;
  }

  size_t pairs() const { return pairs_; }
  std::string_view lastAnswer() const { return lastAnswer_; }

 private:
  WorkingBase& base_;
  ConversationState& state_;
  ImportObserver* observer_;
  SentenceLearner* ahead_;
  const int passes_;
  const bool compare_;
  bool changed_ = false;
  ConversationState scratch_;
  std::string reply_;
  std::string_view lastQuestion_;
  std::string_view lastAnswer_;
  size_t pairs_ = 0;
};

}  // namespace

ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state,
                           std::span<const std::string_view> lines, ImportObserver* observer,
                           size_t secondThreadFrom) {
  const size_t sentencesBefore = base.SentenceCount();
  const size_t keywordsBefore = base.keywords.size();
  if (lines.size() >= secondThreadFrom) {
    // A pair adds its answer at most once a pass. The room is reserved, not yet used.
    size_t bytes = 0;
    for (const std::string_view line : lines) bytes += line.size() + 2;
    base.PackNewSentences(bytes * static_cast<size_t>(LearningPasses(state)));
  } else {
    base.sentences.reserve(sentencesBefore + lines.size() / 2);
  }

  std::optional<SentenceLearner> ahead;
  std::jthread thread;  // declared after `ahead`, so it is joined before `ahead` goes
  if (lines.size() >= secondThreadFrom) {
    try {
      ahead.emplace(lines, base, LearningPasses(state), LearningCompares(state));
      thread = std::jthread([&ahead](const std::stop_token& stop) { ahead->Run(stop); });
    } catch (const std::bad_alloc&) {
      ahead.reset();
    } catch (const std::system_error&) {
      ahead.reset();
    }
  }

  Learner learner(base, state, observer, ahead ? &*ahead : nullptr);
  ImportCounts counts;
  counts.linesRead = PairDialogue(lines, learner);
  if (thread.joinable()) thread.join();  // the sentences are the second thread's until it ends
  learner.Finish();
  counts.pairsLearned = learner.pairs();
  counts.sentencesAdded = base.SentenceCount() - sentencesBefore;
  counts.keywordLinesAdded = base.keywords.size() - keywordsBefore;
  counts.lastAnswer = learner.lastAnswer();
  return counts;
}

}  // namespace pvx
