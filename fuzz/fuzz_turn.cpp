// Fuzz target: a working copy (sentence list, keyword list), the question being answered and
// the user's phrase. The reply and the learning step run in memory on a plain and an indexed
// copy, which must agree; on request the same step also runs the literal file-by-file way and
// as a whole turn of the core on the files, and both must leave exactly the same lists.
//
// Input: a flag byte, then NUL-separated parts: sentences, keywords, question, phrase, random
// bytes. Flags: 1 import running, 2 two keywords, 4 repeat check, 8 run a turn of the core
// (not during an import), 16 run the literal learning.
#include <cstdint>
#include <string>

#include "app/core.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "engine/learning.h"
#include "engine/phrase.h"
#include "engine/reply.h"
#include "engine/working_base.h"
#include "fuzz/fuzz_support.h"
#include "support/fake_window.h"
#include "support/literal_learning.h"

using namespace pvx;
using pvx::fuzz::Check;

namespace {

// The reply loop of a turn: the longest word first, down to a random sentence.
std::string Reply(const WorkingBase& base, ConversationState& state, const std::string& phrase,
                  RandomSource& random) {
  ExtrWords(state, RemoveSigns(phrase));
  const size_t bound = state.Words.size() + 2;
  for (size_t round = 0; round < bound; ++round) {
    if (auto reply = ChooseReply(base, state.WordCount, ExtrBiggest(state), random)) return *reply;
    delBiggest(state);
  }
  Check(false, "the reply loop did not end");
  return {};
}

bool SameState(const ConversationState& a, const ConversationState& b) {
  return a.Question == b.Question && a.LastAnswer == b.LastAnswer && a.Words == b.Words &&
         a.WordCount == b.WordCount;
}

WorkingBase BaseOf(const std::string& sentBytes, const std::string& wordBytes) {
  WorkingBase base;
  base.Assign(SplitLines(sentBytes), SplitLines(wordBytes));
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder scratch;
  fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const std::string sentBytes = in.Part();
  const std::string wordBytes = in.Part();
  const std::string question = in.Part();
  const std::string phrase = in.Part();
  fuzz::BytesRandom random(in.Rest());

  ConversationState state;
  state.ImportRunning = (flags & 1) != 0;
  state.TwoKeys = (flags & 2) != 0;
  state.RepeatCheck = (flags & 4) != 0;
  state.Question = question;

  WorkingBase plain = BaseOf(sentBytes, wordBytes);
  WorkingBase indexed = BaseOf(sentBytes, wordBytes);
  indexed.BuildIndexes();

  // Reply selection: both copies draw the same reply from the same random values.
  ConversationState replyState = state;
  const std::string reply = Reply(plain, replyState, phrase, random);
  random.Rewind();
  ConversationState replyState2 = state;
  Check(Reply(indexed, replyState2, phrase, random) == reply, "indexed reply differs");
  state.LastAnswer = reply;

  // The learning step, in memory.
  const ConversationState before = state;
  ConversationState plainState = state, indexedState = state;
  LearnReply(plain, plainState, phrase);
  LearnReply(indexed, indexedState, phrase);
  Check(plain.SentenceText() == indexed.SentenceText(), "indexed learning: sentences differ");
  Check(plain.Keywords() == indexed.Keywords(), "indexed learning: keywords differ");
  Check(plain.Changed() == indexed.Changed(), "indexed learning: changed differs");
  Check(SameState(plainState, indexedState), "indexed learning: state differs");
  Check(plainState.Question == reply, "Question is not the last answer");
  // Learning only ever adds lines.
  Check(plain.SentenceCount() >= SplitLines(sentBytes).size(), "sentences were lost");
  Check(plain.Keywords().size() >= SplitLines(wordBytes).size(), "keyword lines were lost");

  const std::filesystem::path& folder = scratch.Fresh();
  if (flags & 16) {
    // The literal way: every pass reads and rewrites both files.
    ReplaceFile(folder / "SentList.dat", sentBytes);
    ReplaceFile(folder / "WordList.dat", wordBytes);
    ConversationState literalState = before;
    test::LiteralUpdateBase(folder, literalState, phrase);
    std::string sentAfter, wordAfter;
    ReadFile(folder / "SentList.dat", sentAfter);
    ReadFile(folder / "WordList.dat", wordAfter);
    const std::string expectSent = plain.Changed() ? std::string(plain.SentenceText()) : sentBytes;
    const std::string expectWord = plain.Changed() ? JoinLines(plain.Keywords()) : wordBytes;
    Check(sentAfter == expectSent, "literal learning: sentence list differs");
    Check(wordAfter == expectWord, "literal learning: keyword list differs");
    Check(SameState(literalState, plainState), "literal learning: state differs");
    scratch.Fresh();
  }

  if ((flags & 8) && !state.ImportRunning) {
    // A whole turn on the files: the phrase as typed, its first letter capitalised.
    ReplaceFile(folder / "SentList.dat", sentBytes);
    ReplaceFile(folder / "WordList.dat", wordBytes);
    test::FakeWindow window;
    window.defaultAnswer = false;  // never cancel a phrase without Russian letters
    window.input = phrase;
    random.Rewind();
    Core core(window, Places(folder), random);
    core.State().Question = question;
    core.Turn();

    std::string typed = phrase;
    if (typed.size() > 2) typed[0] = ToUpper1251(typed[0]);
    WorkingBase expected = BaseOf(sentBytes, wordBytes);
    ConversationState expectedState = before;
    LearnReply(expected, expectedState, typed);

    std::string sentAfter, wordAfter;
    ReadFile(folder / "SentList.dat", sentAfter);
    ReadFile(folder / "WordList.dat", wordAfter);
    Check(sentAfter == (expected.Changed() ? std::string(expected.SentenceText()) : sentBytes),
          "turn: sentence list differs");
    Check(wordAfter == (expected.Changed() ? JoinLines(expected.Keywords()) : wordBytes),
          "turn: keyword list differs");
    Check(core.State().Question == reply, "turn: Question is not the reply");
    Check(window.input.empty(), "turn: the input line was not emptied");

    // Undo walks back through a transcript made of arbitrary phrases.
    for (int i = 0; i < 4; ++i) core.UndoLast();
    core.ResetDialogue();
  }
  return 0;
}
