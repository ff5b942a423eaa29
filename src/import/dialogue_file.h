// Dialogue files: one utterance per line, dialogues separated by "-----". Reading a file into
// Dialogue files: one utterance per line, dialogues separated by "-----". Reading a file into
// Windows-1251 lines (UTF-8 and UTF-16 files are recognised and converted, and a file written
// with LF line ends is read by them), the three kinds of line, and the dash rule that takes the
// speaker's dash off an utterance.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/fs_error.h"
#include "common/text_decoding.h"
#include "common/text_file.h"

namespace pvx {

// A dialogue file's bytes in Windows-1251, with the encoding decided as DecodeText decides it
// (UTF-8, UTF-16 or Windows-1251, which stays byte for byte as it is) and what was decided.
DecodedText DecodeDialogue(std::string_view bytes);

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
  TextDecision decision;  // how the file's bytes became the text
  std::span<const std::string_view> lines;
  size_t lineCount = 0;  // the lines the text holds, split or not

 private:
  // Takes over the bytes as the text, decoded, with no lines yet.
  void Decode(std::string bytes);
  std::vector<std::string_view> lineViews_;  // what `lines` shows
};

// Reads a dialogue file whole into `out`, its lines split or only counted. The file may be a
// pipe or a device, read up to `limit` bytes (TooLarge past them). On failure, memory running
// out (OutOfMemory) among them, `out` is left empty. A file that is not text (common/not_text.h)
// is NotText. A file without a single CR is read with LF as its line end.
FsError ReadDialogue(const std::filesystem::path& path, DialogueText& out, bool split = true,
                     size_t limit = kInputLimit);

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
