// Windows-1251 text: letter case of single bytes, and conversion to and from UTF-8.
// Inside the core every character is one byte of Windows-1251, as in the files.
#pragma once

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

// UTF-8 to Windows-1251. A character that the code page cannot hold, and a byte that is not
// valid UTF-8, becomes "?". Sets *lossy when that happened.
std::string Utf8ToCp1251(std::string_view utf8, bool* lossy = nullptr);
std::string Cp1251ToUtf8(std::string_view text);

// True when s is valid UTF-8 (an empty or pure-ASCII text is valid too).
bool IsValidUtf8(std::string_view s);

}  // namespace pvx
