// Dialogue files: one utterance per line, dialogues separated by "-----". Reading a file into
// Windows-1251 lines (UTF-8 files are recognised and converted, and a file written with LF line
// ends is read by them), the three kinds of line, and the dash rule that takes the speaker's
// dash off an utterance.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/fs_error.h"

namespace pvx {

// A file that starts with the UTF-8 byte order mark, or that is valid UTF-8 and holds at least
// one multi-byte sequence, is UTF-8: the mark is dropped and the text converted to
// Windows-1251 (a character the code page lacks becomes "?"). Any other file is Windows-1251
// already and is returned as it is.
std::string DecodeDialogue(std::string_view bytes);

// A dialogue file's text in Windows-1251 and its lines, split by the base files' line rules,
// as views into the text. Filled in place and never copied or moved, so the views stay valid.
struct DialogueText {
  DialogueText() = default;
  DialogueText(const DialogueText&) = delete;
  DialogueText& operator=(const DialogueText&) = delete;

  // Takes over the file's bytes, decodes them and splits them into lines.
  void Assign(std::string bytes);
  // The same but for the split: only the lines are counted, and `lines` is left empty, for a
  // reader that takes the lines from the text one by one (see NextLine).
  void AssignUnsplit(std::string bytes);

  std::string text;
  std::span<const std::string_view> lines;
  size_t lineCount = 0;  // the lines the text holds, split or not

 private:
  // Takes over the bytes as the text, decoded, with no lines yet.
  void Decode(std::string bytes);
  std::vector<std::string_view> lineViews_;  // what `lines` shows
};

// Reads a dialogue file whole into `out`, its lines split or only counted. On failure `out`
// is left empty. A file without a single CR is read with LF as its line end.
FsError ReadDialogue(const std::filesystem::path& path, DialogueText& out, bool split = true);

// The line of `text` that starts at `at`, by the base files' line rules (it ends at CR LF or at
// a lone CR, a lone LF belongs to it, and the last line may lack its end); `at` moves on to the
// next line. `at` must be before the end of the text.
std::string_view NextLine(std::string_view text, size_t& at);

// The lines of `text`, which holds `ends` CRs: each ends a line, and text after the last line
// end is one more.
size_t LineCountOf(std::string_view text, size_t ends);

enum class LineKind {
  Ignored,    // empty, only spaces, or "0" with spaces around it
  Separator,  // exactly "-----": ends one dialogue and begins the next
  Utterance,  // every other line
};

// Only the space character counts as a space here; a tab is text.
LineKind ClassifyLine(std::string_view line);

// A line longer than 2 characters whose first two characters are a dash (hyphen, en dash or em
// dash) and a space or no-break space, in either order ("- x", " -x", "\x97\xA0x"), loses the
// dash, what stands before it, a no-break space right after it and its trailing spaces; a
// space right after the dash stays ("- x" gives " x"). Any other line is returned unchanged.
// The result is a part of `line`.
std::string_view ApplyDashRule(std::string_view line);

// The line without leading and trailing space characters.
std::string_view TrimSpaces(std::string_view s);

}  // namespace pvx
