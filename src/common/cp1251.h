// Windows-1251 text: letter case of single bytes, and conversion to and from UTF-8.
// Inside the core every character is one byte of Windows-1251, as in the files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pvx {

// Letter case of Latin and Cyrillic letters (Ё/ё and the other Cyrillic letters of the code page
// included); every other byte is returned unchanged.
char ToLower1251(char c);
char ToUpper1251(char c);
std::string Lower1251(std::string_view s);

// Exact equality after both sides are lower-cased.
bool EqualNoCase1251(std::string_view a, std::string_view b);

// What a conversion into Windows-1251 had to give up, each of it written as "?".
struct ConversionLoss {
  size_t badBytes = 0;    // bytes that are not valid in the text's encoding
  size_t unmappable = 0;  // characters that the code page cannot hold
  bool Any() const { return badBytes > 0 || unmappable > 0; }
};

// UTF-8 to Windows-1251. A character that the code page cannot hold, and each byte that is not
// valid UTF-8, becomes "?". Sets *lossy when that happened; the second form counts them.
std::string Utf8ToCp1251(std::string_view utf8, bool* lossy = nullptr);
std::string Utf8ToCp1251(std::string_view utf8, ConversionLoss& loss);
std::string Cp1251ToUtf8(std::string_view text);

// UTF-16 of the given byte order to Windows-1251, by the same rules: a character the code page
// cannot hold becomes "?", and so does each unpaired surrogate (two bytes) and an odd last byte.
std::string Utf16ToCp1251(std::string_view utf16, bool bigEndian, ConversionLoss& loss);
// The same into UTF-8, where only what is not UTF-16 becomes "?" (counted as bad bytes).
std::string Utf16ToUtf8(std::string_view utf16, bool bigEndian, ConversionLoss& loss);

// True when s is valid UTF-8 (an empty or pure-ASCII text is valid too).
bool IsValidUtf8(std::string_view s);

// What speaks for and against reading a text as UTF-8: its multi-byte characters, and the bytes
// that belong to no valid character. Windows-1251 letters are almost never valid UTF-8, so in
// Windows-1251 text nearly every byte above 127 is a bad one.
struct Utf8Evidence {
  size_t multiByte = 0;
  size_t badBytes = 0;
};
Utf8Evidence WeighUtf8(std::string_view s);

}  // namespace pvx
