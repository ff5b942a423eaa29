// Turning a text file from outside the program (a dialogue, a book, subtitles) into the
// program's Windows-1251, with the encoding decided from the bytes themselves. The decision
// says what it decided and how sure it was, so that the user hears of every guess and of every
// byte or character that had to be replaced, and no text turns into gibberish unnoticed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/cp1251.h"

namespace pvx {

enum class TextEncoding {
  Windows1251,  // also plain ASCII without a byte order mark: it reads the same either way
  Utf8,
  Utf16Le,
  Utf16Be,
};

// "Windows-1251", "UTF-8", "UTF-16LE" or "UTF-16BE".
std::string_view EncodingName(TextEncoding encoding);

struct TextDecision {
  TextEncoding encoding = TextEncoding::Windows1251;
  // The text began with a byte order mark; it is not part of the decoded text.
  bool byteOrderMark = false;
  // The bytes did not settle the encoding: a UTF-8 mark before text that is not UTF-8, UTF-16
  // without a mark, or Windows-1251 text with a fair number of stretches that read as UTF-8.
  bool guessed = false;
  // Bytes not valid in the encoding and characters the code page lacks, each written as "?".
  ConversionLoss loss;
  // The bytes overruled the encoding that an XML declaration named (or, without a name there,
  // the UTF-8 it means): what the declaration said, empty when it named none.
  bool declarationOverruled = false;
  std::string declared;

  // Whether the user should be told: the decision was a guess, a declaration was overruled or
  // something was replaced.
  bool Notable() const { return guessed || declarationOverruled || loss.Any(); }
};

struct DecodedText {
  std::string text;  // Windows-1251
  TextDecision decision;
};

// Decides the encoding of a text's bytes, by these rules in this order:
// - the UTF-16 mark (FF FE, FE FF): UTF-16 of that byte order;
// - the UTF-8 mark (EF BB BF): UTF-8, unless the text after it has more bytes that are not
//   UTF-8 than multi-byte characters (the mark counted as one of them): then it is Windows-1251
//   text behind a stray mark, a guess;
// - no mark, an even length, and one byte of every two is 0 or 4 (the high byte of Latin and
//   Cyrillic characters) in at least nine pairs of ten: UTF-16 of that byte order, a guess;
// - valid UTF-8 with at least one multi-byte character: UTF-8;
// - more multi-byte characters than bytes that are not UTF-8: UTF-8 with those bytes replaced;
// - anything else is Windows-1251 and stays byte for byte as it is. It is a guess when the
//   stretches that read as UTF-8 are at least a sixteenth as many as the bytes that do not.
// The evidence is read only as far as it needs to be: UTF-16 is ruled out as soon as both
// places of a pair have missed the high byte often enough, and UTF-8 is first validated by
// simdjson's vectorised routine; only text that is not valid UTF-8 is weighed.
// The loss is left empty: it is counted when the text is converted.
TextDecision DecideEncoding(std::string_view bytes);

// The length of the byte order mark the decision found at the start of the bytes.
size_t MarkLength(const TextDecision& decision);

// Decides the encoding as DecideEncoding does and converts the text into Windows-1251.
// Takes over the bytes, so that text that stays as it is is not copied. May throw
// std::bad_alloc.
DecodedText DecodeText(std::string bytes);

}  // namespace pvx
