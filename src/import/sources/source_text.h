// Text of the imported sources: turning UTF-8 into the Windows-1251 of the base, where emoji
// and other pictographs are dropped rather than spelled "?", reading a text file in either
// encoding, and the lines of a text whatever its line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/cp1251.h"
#include "common/text_decoding.h"

namespace pvx {

// Whether a character is an emoji, another pictograph, or an invisible mark that only shapes
// one (joiners, variation selectors, skin tones, tags); such characters are dropped.
bool IsPictograph(char32_t c);

// Drops the pictographs of UTF-8 text in place; bytes that are not UTF-8 are kept as they are.
void DropPictographs(std::string& utf8);

// UTF-8 as Windows-1251: pictographs dropped, any other character the code page lacks (and
// any byte that is not UTF-8) written "?".
// Adds to *loss what was written "?".
std::string ReplyTextOf(std::string_view utf8, ConversionLoss* loss = nullptr);

// A text file's bytes as Windows-1251, decoded as a dialogue file is, and how; when they are
// UTF-8, their pictographs are dropped first. Takes over the bytes, which are given back as
// soon as the text is decoded.
DecodedText DecodeSourceText(std::string bytes);

// The line of `text` that starts at `at`, ended by CR LF, a lone CR or a lone LF (the last may
// lack its end); `at` moves on to the next line. `at` must be before the end of the text.
std::string_view NextAnyLine(std::string_view text, size_t& at);

// All lines of a text, as NextAnyLine takes them.
std::vector<std::string_view> AnyLines(std::string_view text);

}  // namespace pvx
