// Dialogue files: one utterance per line, dialogues separated by "-----". Reading a file into
// Windows-1251 lines (UTF-8 files are recognised and converted), the three kinds of line, and
// the dash rule that takes the speaker's hyphen off an utterance.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/fs_error.h"
#include "common/text_file.h"

namespace pvx {

// A file that starts with the UTF-8 byte order mark, or that is valid UTF-8 and holds at least
// one multi-byte sequence, is UTF-8: the mark is dropped and the text converted to
// Windows-1251 (a character the code page lacks becomes "?"). Any other file is Windows-1251
// already and is returned as it is.
std::string DecodeDialogue(std::string_view bytes);

// Reads a dialogue file whole, decodes it and splits it by the base files' line rules.
FsError ReadDialogue(const std::filesystem::path& path, Lines& out);

enum class LineKind {
  Ignored,    // empty, only spaces, or "0" with spaces around it
  Separator,  // exactly "-----": ends one dialogue and begins the next
  Utterance,  // every other line
};

// Only the space character counts as a space here; a tab is text.
LineKind ClassifyLine(std::string_view line);

// A line longer than 2 characters whose first two characters, with spaces trimmed, are a
// single hyphen ("- x", " -x") loses its surrounding spaces and then its first character, the
// hyphen. Any other line is returned unchanged.
std::string ApplyDashRule(std::string_view line);

// The line without leading and trailing space characters.
std::string_view TrimSpaces(std::string_view s);

}  // namespace pvx
