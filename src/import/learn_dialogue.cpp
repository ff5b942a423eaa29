#include "import/learn_dialogue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "common/fetch_ahead.h"
#include "engine/case_blind_table.h"
#include "engine/learning.h"
#include "import/pairing.h"

namespace pvx {

namespace {

// Waiting for the other thread: the processor is yielded at first, and after a while the wait
// goes on in short naps. A thread that only yields stays where it is: should both threads have
// landed on one processor, they would take turns on it for as long as the wait lasts, while a
// thread that naps is placed anew, on a free processor, each time it wakes.
class Waiting {
 public:
  void Pause() {
    if (yields_ < kYields) {
      ++yields_;
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

 private:
  static constexpr int kYields = 256;
  int yields_ = 0;
};

// One pair as the second thread leaves it for the first: the question and the answer, the
// lines read once its cycle is done, the words the passes file the answer under with their
// hashes, and the ids of the sentences the passes found or added.
struct PreparedPair {
  std::string_view question;
  std::string_view answer;
  size_t linesRead;
  std::string_view word[2];
  uint32_t hash[2];
  size_t id[2];
  int count;  // of the words; -1 when the first thread finds them
  uint32_t replyHash;
};

// Runs ahead of the learning on a second thread: pairs the lines, finds the words and takes
// the sentence steps of every pass, which touch only the sentences. The first thread is left
// the keyword steps, which touch only the keyword lines, and waits only when it catches up.
// With one key, where the first thread has but one keyword step a pair, it also finds the
// words of every second pair, so that neither thread waits long (for those pairs the second
// one needs to know only whether there are any). A file read as it is learned is read by
// either thread: by this one when its pairing comes to the end of what is in, and by either
// when it would otherwise wait for the other.
class SentenceLearner : private PairSink {
 public:
  // The lines come from `text`, or from `stream` as it is read when it is given.
  SentenceLearner(std::string_view text, DialogueReader* stream, WorkingBase& base, int passes,
                  bool compare, size_t givesUpAfter)
      : givesUpAfter_(givesUpAfter),
        text_(text),
        stream_(stream),
        base_(base),
        passes_(passes),
        compare_(compare),
        wordsEvery_(passes == 1 ? 2 : 0),
        hashed_(base.Indexed()),
        // An answer's hash serves only the sentence index, which an import without the repeat
        // check never makes.
        hashReplies_(base.Indexed() && (compare || base.SentencesIndexed())) {}

  // The thread's work. When asked to stop, or on a failure before a pair's sentence steps, it
  // ends early and the first thread learns the rest in full; a failure in a sentence step is
  // kept for the first thread to raise.
  void Run(const std::stop_token& stop) {
    stop_ = &stop;
    try {
      linesRead_ = stream_ ? PairWhileRead(*stream_, *this) : PairDialogue(text_, *this);
      while (count_ < prepared_) Publish();
      finished_ = true;
    } catch (...) {
      if (inStep_) failure_ = std::current_exception();
    }
    done_.store(true, std::memory_order_release);
  }

  // Pair `k` (from 0), once the second thread has it; null when it ended without it. The pair
  // stays where it is until Used says the first thread is done with it. Each thread reads the
  // other's counter only when its own copy of it runs out, as a counter written on one core
  // and read on the other costs a trip between their caches.
  const PreparedPair* Wait(size_t k) {
    Waiting waiting;
    while (k >= seenReady_) {
      seenReady_ = ready_.load(std::memory_order_acquire);
      if (k < seenReady_) break;
      if (done_.load(std::memory_order_acquire)) {
        seenReady_ = ready_.load(std::memory_order_acquire);
        if (k >= seenReady_) return nullptr;
        break;
      }
      if (stream_ && stream_->ReadAhead()) continue;
      waiting.Pause();
    }
    const PreparedPair* next = &ring_[(k + kFetchAhead) % kRing];
    FetchAhead(next);  // both ends, as a pair lies across cache lines
    FetchAhead(reinterpret_cast<const char*>(next + 1) - 1);
    return &ring_[k % kRing];
  }
  // Pair `k` if the second thread has it already, without waiting.
  const PreparedPair* Peek(size_t k) const { return k < seenReady_ ? &ring_[k % kRing] : nullptr; }
  // The first thread is done with the pairs before `k + 1`; told the second one in batches.
  void Used(size_t k) {
    if ((k + 1) % kUsedBatch == 0) used_.store(k + 1, std::memory_order_release);
  }

  // Once the thread has ended: whether it paired the whole file, and then the lines it read;
  // a failure in a sentence step is raised here.
  bool Finished() const { return finished_; }
  size_t LinesRead() const { return linesRead_; }
  void RaiseFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Pair(std::string_view question, std::string_view answer) override {
    // The pairs wait in a ring small enough to stay in the processor's cache; when it is full
    // this thread waits for the first one.
    Waiting waiting;
    while (prepared_ - seenUsed_ >= kRing) {
      seenUsed_ = used_.load(std::memory_order_acquire);
      if (prepared_ - seenUsed_ < kRing) break;
      if (stop_->stop_requested()) throw std::bad_alloc();
      if (stream_ && stream_->ReadAhead()) continue;
      waiting.Pause();
    }
    if (stop_->stop_requested() || prepared_ == givesUpAfter_) throw std::bad_alloc();
    PreparedPair& p = ring_[prepared_ % kRing];
    p.question = question;
    p.answer = answer;
    p.replyHash = hashReplies_ ? CaseBlindTable::Hash(answer) : 0;
    if (wordsEvery_ != 0 && prepared_ % wordsEvery_ == 1) {
      // With one key there is one pass at most: only whether there is one matters here.
      p.count = -1;
      p.id[0] = HasStepWord(question) ? 1 : 0;  // the pass's sentence step, for Publish
      pairInCycle_ = true;
      return;
    }
    p.count = StepWords(question, passes_, room_, p.word);
    for (int i = 0; i < p.count; ++i) {
      // A word glued together from parts of the question lies in the reused room; it is kept
      // where it stays put until the first thread has used it.
      const std::string_view glued = room_.glued;
      if (p.word[i].data() >= glued.data() && p.word[i].data() < glued.data() + glued.size()) {
        p.word[i] = glued_.emplace_back(p.word[i]);
      }
      p.hash[i] = hashed_ ? CaseBlindTable::Hash(p.word[i]) : 0;
    }
    pairInCycle_ = true;
  }

  void CycleDone(size_t linesRead) override {
    if (!pairInCycle_) return;  // the first thread learns of the lines read with the next pair
    pairInCycle_ = false;
    ring_[prepared_ % kRing].linesRead = linesRead;
    ++prepared_;
    // The sentence lookups are started here and made a few pairs later, when the memory they
    // need has come.
    if (compare_) {
      base_.PrefetchSentenceSlot(ring_[(prepared_ - 1) % kRing].replyHash);
      if (prepared_ > kTextAhead) {
        base_.PrefetchSentence(ring_[(prepared_ - kTextAhead) % kRing].replyHash);
      }
    }
    if (prepared_ - count_ > kStepsBehind) Publish();
  }

  // Takes the sentence steps of the oldest prepared pair and hands it to the first thread.
  void Publish() {
    PreparedPair& p = ring_[count_ % kRing];
    inStep_ = true;
    size_t previous = 0;
    if (p.count < 0) {
      if (p.id[0] != 0) p.id[0] = SentenceStep(base_, compare_, p.answer, p.replyHash, previous);
    } else {
      for (int i = 0; i < p.count; ++i) {
        p.id[i] = SentenceStep(base_, compare_, p.answer, p.replyHash, previous);
      }
    }
    inStep_ = false;
    ready_.store(++count_, std::memory_order_release);
  }

  static constexpr size_t kRing = 4096;
  static constexpr size_t kUsedBatch = 64;
  static constexpr size_t kFetchAhead = 4;
  static constexpr size_t kStepsBehind = 8;  // sentence steps: this many pairs after the rest
  static constexpr size_t kTextAhead = 4;

  // Written before the second thread runs (stop_ as it starts) and only read from then on.
  const std::unique_ptr<PreparedPair[]> ring_ = std::make_unique<PreparedPair[]>(kRing);
  const size_t givesUpAfter_;
  const std::string_view text_;
  // Read on either thread while this one runs: a thread that would wait reads a chunk ahead.
  DialogueReader* const stream_;
  WorkingBase& base_;
  const int passes_;
  const bool compare_;
  const size_t wordsEvery_;  // the first thread finds the words of one pair in so many, or none
  const bool hashed_;
  const bool hashReplies_;
  const std::stop_token* stop_ = nullptr;
  // The second thread's own: written as it goes, on cache lines apart from what the first
  // thread reads.
  alignas(64) StepWordRoom room_;
  std::deque<std::string> glued_;  // a deque never moves what it holds
  bool pairInCycle_ = false;
  bool inStep_ = false;
  bool finished_ = false;
  size_t linesRead_ = 0;
  std::exception_ptr failure_;
  // The second thread's counters, then the first thread's own, then the shared ones, each on
  // a cache line of its own.
  alignas(64) size_t count_ = 0;  // pairs handed to the first thread
  size_t prepared_ = 0;           // pairs prepared, the last few still without sentence steps
  size_t seenUsed_ = 0;
  alignas(64) size_t seenReady_ = 0;
  alignas(64) std::atomic<size_t> ready_{0};
  alignas(64) std::atomic<size_t> used_{0};
  alignas(64) std::atomic<bool> done_{false};
};

// Learns the pairs on the calling thread: in full, or the keyword steps of pairs that the
// second thread prepared.
class Learner : public PairSink {
 public:
  Learner(WorkingBase& base, ConversationState& state, ImportObserver* observer)
      : base_(base),
        state_(state),
        observer_(observer),
        passes_(LearningPasses(state)),
        compare_(LearningCompares(state)) {}

  // Every pair the second thread prepares, until it has no more. `resumeAt` is left at the
  // lines read with the last of them, where a thread that gave up early leaves the rest.
  void LearnPrepared(SentenceLearner& ahead, size_t& resumeAt) {
    ahead_ = &ahead;
    for (;;) {
      const PreparedPair* p = ahead.Wait(k_);
      if (!p) break;
      // The words of the pairs a little ahead are found now, and their keyword lookups
      // started, so that the memory they need is at hand when they come.
      LookAhead(k_ + kSlotsAhead + 1);
      Prefetch();
      const Looked& words = looked_[k_ % kLook];
      bool linked = false;
      for (int i = 0; i < words.count; ++i) {
        KeywordStep(base_, StepWord{words.word[i], words.hash[i]}, p->id[i], linked);
      }
      changed_ = changed_ || words.count > 0;
      lastQuestion_ = p->question;
      lastAnswer_ = p->answer;
      resumeAt = p->linesRead;
      ahead.Used(k_);  // from here on the pair is the second thread's again
      ++pairs_;
      ++k_;
      // The observer hears every few pairs (which is still thousands of times a second) and
      // at the end.
      if (pairs_ % kReportEvery == 0) CycleDone(resumeAt);
    }
    ahead_ = nullptr;
  }

  // Lines read by the pairing are counted from `offset` on.
  void SetOffset(size_t offset) { offset_ = offset; }

  void Pair(std::string_view question, std::string_view answer) override {
    lastAnswer_ = answer;
    lastQuestion_ = question;
    if (shared_) {  // after the second thread: the whole step here, on a state of our own
      FileUnderQuestion(base_, scratch_, question, answer, passes_, compare_);
    } else {
      state_.Question.assign(question);
      reply_.assign(answer);
      LearnReply(base_, state_, reply_);
    }
    ++pairs_;
  }
  void CycleDone(size_t linesRead) override {
    if (!observer_) return;
    TellCount();
    observer_->CycleDone(offset_ + linesRead, pairs_, lastAnswer_);
  }
  // The file is being read as it is learned: the observer hears of its lines with the first
  // report after they have been counted, or at the latest when this is called again.
  void Counting(const DialogueReader* reader) {
    if (observer_) TellCount();
    counting_ = reader;
  }

  // The steps were shared with the second thread: the state is to be left as learning the
  // last pair leaves it.
  void Shared() { shared_ = true; }

  void Finish() {
    if (changed_) base_.changed = true;
    if (!shared_ || pairs_ == 0) return;
    std::string found[2];
    StepWords(state_, lastQuestion_, passes_, found);
    state_.Question = state_.LastAnswer;
  }

  size_t pairs() const { return pairs_; }
  std::string_view lastAnswer() const { return lastAnswer_; }

 private:
  static constexpr size_t kReportEvery = 16;
  static constexpr size_t kSlotsAhead = 16;
  static constexpr size_t kRingAhead = 12;
  static constexpr size_t kLinesAhead = 8;
  static constexpr size_t kTextsAhead = 4;
  static constexpr size_t kValuesAhead = 2;

  // The words of the pairs before `end` that the second thread has ready, where it left
  // them or found here.
  void LookAhead(size_t end) {
    for (; lookedEnd_ < end; ++lookedEnd_) {
      const PreparedPair* p = ahead_->Peek(lookedEnd_);
      if (!p) return;
      Looked& l = looked_[lookedEnd_ % kLook];
      l.line[0] = l.line[1] = WorkingBase::kNone;
      if (p->count >= 0) {
        l.count = p->count;
        for (int i = 0; i < p->count; ++i) {
          l.word[i] = p->word[i];
          l.hash[i] = p->hash[i];
        }
        continue;
      }
      l.count = StepWords(p->question, passes_, l.room, l.word);
      for (int i = 0; i < l.count; ++i) l.hash[i] = hashed_ ? CaseBlindTable::Hash(l.word[i]) : 0;
    }
  }

  void TellCount() {
    if (counting_ && counting_->Whole()) {
      observer_->LinesCounted(counting_->LineCount());
      counting_ = nullptr;
    }
  }

  // The stages of fetching ahead for the words of the pairs a few pairs on, each stage
  // taking up what the one before found, if their words are found.
  void Prefetch() {
    if (k_ + kSlotsAhead < lookedEnd_) {
      const Looked& l = looked_[(k_ + kSlotsAhead) % kLook];
      for (int i = 0; i < l.count; ++i) base_.PrefetchKeywordSlot(l.hash[i]);
    }
    if (k_ + kRingAhead < lookedEnd_) {
      Looked& l = looked_[(k_ + kRingAhead) % kLook];
      for (int i = 0; i < l.count; ++i) {
        l.line[i] = base_.PrefetchKeywordRing(l.hash[i]);
        FetchAhead(l.word[i].data());  // the word, compared with the keyword
      }
    }
    if (k_ + kLinesAhead < lookedEnd_) {
      Looked& l = looked_[(k_ + kLinesAhead) % kLook];
      for (int i = 0; i < l.count; ++i) l.line[i] = base_.PrefetchKeywordLine(l.line[i]);
    }
    if (k_ + kTextsAhead < lookedEnd_) {
      const Looked& l = looked_[(k_ + kTextsAhead) % kLook];
      for (int i = 0; i < l.count; ++i) base_.PrefetchKeywordText(l.line[i]);
    }
    if (k_ + kValuesAhead < lookedEnd_) {
      const Looked& l = looked_[(k_ + kValuesAhead) % kLook];
      const PreparedPair* p = ahead_->Peek(k_ + kValuesAhead);
      for (int i = 0; i < l.count; ++i) base_.PrefetchKeywordValue(l.line[i], p->id[i]);
    }
  }

  // The words of a pair found ahead; a glued word lies in the entry's own room, which stays
  // put until the entry is used again kLook pairs later.
  struct Looked {
    StepWordRoom room;
    std::string_view word[2];
    uint32_t hash[2];
    uint32_t line[2];  // what the last stage of fetching ahead found
    int count = 0;
  };
  static constexpr size_t kLook = 32;  // more than kSlotsAhead + 1
  std::unique_ptr<Looked[]> looked_ = std::make_unique<Looked[]>(kLook);
  size_t lookedEnd_ = 0;

  WorkingBase& base_;
  ConversationState& state_;
  ImportObserver* observer_;
  const DialogueReader* counting_ = nullptr;
  const SentenceLearner* ahead_ = nullptr;
  const int passes_;
  const bool compare_;
  const bool hashed_ = base_.Indexed();
  bool shared_ = false;
  bool changed_ = false;
  size_t offset_ = 0;
  ConversationState scratch_;
  std::string reply_;
  std::string_view lastQuestion_;
  std::string_view lastAnswer_;
  size_t pairs_ = 0;
  size_t k_ = 0;  // pairs taken from the second thread
};

// Room for learning `lines` more lines of a text of `textSize` characters, reserved and not yet
// used: a pair adds its answer, with CR LF, at most once a pass, and with the repeat check at
// most once; and at most one keyword line a pass.
void ReserveRoom(WorkingBase& base, const ConversationState& state, size_t textSize, size_t lines,
                 size_t sentencesBefore, size_t keywordsBefore) {
  const size_t passes = static_cast<size_t>(LearningPasses(state));
  const size_t sentencesAdded = lines / 2 * (LearningCompares(state) ? 1 : passes);
  base.PackNewSentences((textSize + lines + 2) * passes, sentencesAdded);
  if (LearningCompares(state)) base.ExpectSentences(sentencesBefore + sentencesAdded);
  base.ExpectKeywordLines(keywordsBefore + lines / 2 * passes);
}

// Learns the pairs of `text`, which holds `lines` lines, with `learner`: on two threads from
// `secondThreadFrom` lines on. Or, when `stream` is given, the pairs of the file it reads, as
// the second thread reads it. Returns the lines read.
size_t LearnText(WorkingBase& base, ConversationState& state, std::string_view text, size_t lines,
                 DialogueReader* stream, Learner& learner, size_t secondThreadFrom,
                 size_t givesUpAfter) {
  std::optional<SentenceLearner> ahead;
  std::jthread thread;  // declared after `ahead`, so it is joined before `ahead` goes
  if (lines >= secondThreadFrom) {
    try {
      ahead.emplace(text, stream, base, LearningPasses(state), LearningCompares(state),
                    givesUpAfter);
      thread = std::jthread([&ahead](const std::stop_token& stop) { ahead->Run(stop); });
    } catch (const std::bad_alloc&) {
      ahead.reset();
    } catch (const std::system_error&) {
      ahead.reset();
    }
  }
  // Whatever is learned here, of a file still being read, is learned once it is whole.
  const auto whole = [&] {
    if (!stream) return text;
    stream->ReadRest();
    return stream->Text();
  };
  if (!ahead) return PairDialogue(whole(), learner);

  learner.Shared();
  size_t resumeAt = 0;
  learner.LearnPrepared(*ahead, resumeAt);
  thread.join();  // the sentences, and the file, are the second thread's until it ends
  ahead->RaiseFailure();
  if (ahead->Finished()) {
    learner.CycleDone(ahead->LinesRead());  // the cycles after the last pair
    return ahead->LinesRead();
  }
  // The second thread gave up: the rest of the text here.
  const std::string_view all = whole();
  learner.SetOffset(resumeAt);
  size_t at = 0;
  for (size_t line = 0; line < resumeAt && at < all.size(); ++line) NextLine(all, at);
  return resumeAt + PairDialogue(all.substr(at), learner);
}

void Count(const WorkingBase& base, Learner& learner, size_t sentencesBefore,
           size_t keywordsBefore, ImportCounts& counts) {
  learner.Finish();
  counts.pairsLearned = learner.pairs();
  counts.sentencesAdded = base.SentenceCount() - sentencesBefore;
  counts.keywordLinesAdded = base.keywords.size() - keywordsBefore;
  counts.lastAnswer = learner.lastAnswer();
}

}  // namespace

ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state,
                           const DialogueText& dialogue, ImportObserver* observer,
                           size_t secondThreadFrom, size_t secondThreadGivesUpAfter) {
  const std::string_view text = dialogue.text;
  const size_t lines = dialogue.lineCount;
  const size_t sentencesBefore = base.SentenceCount();
  const size_t keywordsBefore = base.keywords.size();
  if (lines >= secondThreadFrom) {
    ReserveRoom(base, state, text.size(), lines, sentencesBefore, keywordsBefore);
  } else {
    base.sentences.reserve(sentencesBefore + lines / 2);
  }
  Learner learner(base, state, observer);
  ImportCounts counts;
  counts.linesRead = LearnText(base, state, text, lines, nullptr, learner, secondThreadFrom,
                               secondThreadGivesUpAfter);
  Count(base, learner, sentencesBefore, keywordsBefore, counts);
  return counts;
}

FsError ReadAndLearnDialogue(DialogueReader& reader, WorkingBase& base, ConversationState& state,
                             ImportObserver* observer, ImportCounts& counts,
                             size_t secondThreadGivesUpAfter) {
  counts = {};
  if (!reader.Streams()) {
    DialogueText dialogue;
    if (const FsError e = reader.ReadWhole(dialogue); e != FsError::None) return e;
    if (observer) observer->LinesCounted(dialogue.lineCount);
    counts = LearnDialogue(base, state, dialogue, observer, kSecondThreadFrom,
                           secondThreadGivesUpAfter);
    return FsError::None;
  }

  const size_t sentencesBefore = base.SentenceCount();
  const size_t keywordsBefore = base.keywords.size();
  // Room as for the lines the file's start promises, though not for more than a line in 16
  // characters, as the sentence index is made with room for them at its first lookup (the
  // rest is only reserved). Where the rest of the file holds more, the room grows.
  const size_t expected = std::min(reader.ExpectedLines(), reader.Capacity() / 16);
  ReserveRoom(base, state, reader.Capacity(), expected, sentencesBefore, keywordsBefore);
  Learner learner(base, state, observer);
  learner.Counting(&reader);
  counts.linesRead = LearnText(base, state, {}, expected, &reader, learner, kSecondThreadFrom,
                               secondThreadGivesUpAfter);
  if (reader.Failure() != FsError::None) return reader.Failure();
  learner.Counting(nullptr);  // told now, if no cycle came after the file was whole
  Count(base, learner, sentencesBefore, keywordsBefore, counts);
  return FsError::None;
}

}  // namespace pvx
