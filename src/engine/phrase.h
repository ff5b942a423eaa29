// Phrase analysis shared by the turn and by learning: cleaning a phrase, splitting it into
// words, naming the longest word and removing it. All text is Windows-1251, one byte a letter.
#pragma once

#include <string>
#include <string_view>

#include "engine/state.h"

namespace pvx {

// True when the phrase holds a Russian letter (codes 192-255, Ё 168, ё 184) or a no-break
// space (160). An empty phrase holds none.
bool HasRussianLetter(std::string_view s);

// What RemoveSigns does with a character: keeps it, turns it into a space, or drops it.
enum class Sign : unsigned char { Drop, Keep, Space };

namespace phrase_detail {

constexpr bool IsRussianLetterOrNbsp(unsigned char c) {
  constexpr unsigned char kNoBreakSpace = 160;
  constexpr unsigned char kCapitalYo = 168;
  constexpr unsigned char kSmallYo = 184;
  return c >= 192 || c == kCapitalYo || c == kSmallYo || c == kNoBreakSpace;
}

struct SignTable {
  Sign of[256];
  constexpr SignTable() : of() {
    for (int c = 0; c < 256; ++c) {
      const auto u = static_cast<unsigned char>(c);
      if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          IsRussianLetterOrNbsp(u)) {
        of[c] = Sign::Keep;
      } else if (c == '(' || c == ')' || c == '-') {
        of[c] = Sign::Space;
      } else {
        of[c] = Sign::Drop;
      }
    }
  }
};

inline constexpr SignTable kSigns;

}  // namespace phrase_detail

inline Sign SignOf(char c) { return phrase_detail::kSigns.of[static_cast<unsigned char>(c)]; }

// Keeps spaces, Latin and Russian letters (Ё, ё and the no-break space included), turns "(",
// ")" and "-" into a space each and drops every other character.
std::string RemoveSigns(std::string_view s);

// Replaces Words/WordCount with the runs of non-space characters of s, in order. Equal words
// are all kept; a no-break space belongs to a word.
void ExtrWords(ConversationState& state, std::string_view s);

// The same words as ExtrWords(state, RemoveSigns(s)), found in one go and written into the capacity
// the current words already have.
void ExtrCleanWords(ConversationState& state, std::string_view s);

// The longest of the current words, the later one on a tie; empty when WordCount is 0 or -1.
std::string ExtrBiggest(const ConversationState& state);

// Removes every entry that equals the longest word exactly (letter case counts). When nothing
// is left, WordCount becomes -1.
void delBiggest(ConversationState& state);

}  // namespace pvx
