// Reading any source an import takes into dialogues: the format given, or, with Auto, the one
// its name and content tell. Dialogue files are not read here: the import reads them as it
// always has.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/text_file.h"
#include "import/sources/dialogues.h"
#include "import/sources/source_outcome.h"
#include "import/sources/subtitles.h"

namespace pvx {

enum class SourceFormat { Auto, Dialogue, Book, Subtitles, Telegram };

// "auto", "dialogue", "book", "subtitles" or "telegram".
std::optional<SourceFormat> SourceFormatNamed(std::string_view name);

struct SourceOptions {
  double gapSeconds = kSubtitleGapSeconds;  // the pause that ends a dialogue of subtitles
  size_t inputLimit = kInputLimit;  // the most read from a file that is a pipe or a device
};

struct SourceReading {
  SourceFormat format = SourceFormat::Dialogue;  // what the file was read as
  SourceOutcome outcome;
};

// The format `file` is taken for by its name when `format` is Auto (a .json is taken for a
// Telegram export until its content says otherwise); any other format as it is.
SourceFormat FormatByName(const std::filesystem::path& file, SourceFormat format);

// Reads `file` as `format` into `out`. Auto takes .fb2 and .fb2.zip for books, .srt for
// subtitles, a .json that has the shape of a Telegram export for a chat, and anything else
// (a plain-text book too) for a dialogue file. A book is read as a zip archive, FictionBook or
// plain text by its content. When the format is Dialogue, nothing is read. Any of them may be a
// pipe or a device, read up to the options' limit.
SourceReading ReadSource(const std::filesystem::path& file, SourceFormat format, Dialogues& out,
                         const SourceOptions& options = {});

}  // namespace pvx
