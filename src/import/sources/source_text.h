// Text of the imported sources: turning UTF-8 into the Windows-1251 of the base, where emoji
// and other pictographs are dropped rather than spelled "?", reading a text file in either
// encoding, and the lines of a text whatever its line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pvx {

// Whether a character is an emoji, another pictograph, or an invisible mark that only shapes
// one (joiners, variation selectors, skin tones, tags); such characters are dropped.
bool IsPictograph(char32_t c);

// UTF-8 without its pictographs; bytes that are not UTF-8 are kept as they are.
std::string DropPictographs(std::string_view utf8);

// UTF-8 as Windows-1251: pictographs dropped, any other character the code page lacks (and
// any byte that is not UTF-8) written "?".
std::string ReplyTextOf(std::string_view utf8);

// A text file's bytes as Windows-1251, decoded as a dialogue file is; when they are UTF-8,
// their pictographs are dropped first.
std::string DecodeSourceText(std::string_view bytes);

// The lines of a text, ended by CR LF, a lone CR or a lone LF; the last may lack its end.
std::vector<std::string_view> AnyLines(std::string_view text);

}  // namespace pvx
