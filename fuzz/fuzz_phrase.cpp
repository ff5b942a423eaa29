// Fuzz target: phrase analysis and the text rules under it. Cleaning must be idempotent and
// leave no sign, the words must hold no space, taking the longest word away must end, and the
// code page conversions and letter case must keep to their rules.
//
// Input: a phrase, then after a NUL a keyword to match against the phrase's words.
#include <cstdint>
#include <string>

#include "common/cp1251.h"
#include "engine/phrase.h"
#include "engine/reply.h"
#include "fuzz/fuzz_support.h"
#include "import/dialogue_file.h"

using namespace pvx;
using pvx::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::string phrase = in.Part();
  const std::string keyword = in.Rest();

  const std::string clean = RemoveSigns(phrase);
  Check(clean.size() <= phrase.size(), "cleaning made the phrase longer");
  Check(RemoveSigns(clean) == clean, "cleaning is not idempotent");
  Check(HasRussianLetter(clean) == HasRussianLetter(phrase), "cleaning lost a Russian letter");

  ConversationState state;
  ExtrWords(state, clean);
  Check(state.WordCount == static_cast<int32_t>(state.Words.size()), "WordCount is not the count");
  for (const std::string& w : state.Words) {
    Check(!w.empty() && w.find(' ') == std::string::npos, "a word is empty or holds a space");
    Check(clean.find(w) != std::string::npos, "a word is not in the phrase");
  }
  // The longest words come out longest first, and every call of delBiggest takes one away.
  size_t previous = std::string::npos;
  const size_t words = state.Words.size();
  for (size_t round = 0;; ++round) {
    Check(round <= words, "taking the longest word away did not end");
    const std::string biggest = ExtrBiggest(state);
    if (biggest.empty()) break;
    Check(biggest.size() <= previous, "a longer word came out later");
    previous = biggest.size();
    KeywordMatches(keyword, biggest);
    delBiggest(state);
  }
  Check(ExtrBiggest(state).empty(), "words left after the last one");

  // Letter case and the code page.
  const std::string lower = Lower1251(phrase);
  Check(Lower1251(lower) == lower, "lower case is not idempotent");
  Check(EqualNoCase1251(phrase, lower), "a phrase differs from its lower case");
  Check(KeywordMatches(lower, phrase) == !phrase.empty(), "a phrase does not match itself");
  const std::string utf8 = Cp1251ToUtf8(phrase);
  Check(IsValidUtf8(utf8), "conversion gave invalid UTF-8");
  bool lossy = false;
  const std::string back = Utf8ToCp1251(utf8, &lossy);
  Check(back.size() == phrase.size(), "a round trip changed the length");
  if (!lossy) Check(back == phrase, "a round trip changed the text");
  Utf8ToCp1251(phrase);

  // Dialogue lines.
  Check(ApplyDashRule(phrase).size() <= phrase.size(), "the dash rule made a line longer");
  ClassifyLine(phrase);
  DecodeDialogue(phrase);
  return 0;
}
