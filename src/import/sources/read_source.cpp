#include "import/sources/read_source.h"

#include <string>

#include "common/cp1251.h"
#include "common/text_file.h"
#include "import/sources/fiction_book.h"
#include "import/sources/plain_book.h"
#include "import/sources/telegram.h"

namespace pvx {

namespace {

// Whether a text begins, after a byte order mark and white space, as XML does.
bool LooksLikeXml(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

}  // namespace

std::optional<SourceFormat> SourceFormatNamed(std::string_view name) {
  if (name == "auto") return SourceFormat::Auto;
  if (name == "dialogue") return SourceFormat::Dialogue;
  if (name == "book") return SourceFormat::Book;
  if (name == "subtitles") return SourceFormat::Subtitles;
  if (name == "telegram") return SourceFormat::Telegram;
  return std::nullopt;
}

SourceReading ReadSource(const std::filesystem::path& file, SourceFormat format, Dialogues& out,
                         const SourceOptions& options) {
  // Only the ASCII letters of the name matter here, so a UTF-8 name can be lower-cased
  // byte by byte.
  const std::string name = Lower1251(file.filename().string());
  if (format == SourceFormat::Auto) {
    if (name.ends_with(".fb2") || name.ends_with(".fb2.zip")) {
      format = SourceFormat::Book;
    } else if (name.ends_with(".srt")) {
      format = SourceFormat::Subtitles;
    } else if (name.ends_with(".json")) {
      SourceOutcome outcome = ReadTelegramFile(file, out);
      if (outcome.error == SourceError::NotThatFormat) return {SourceFormat::Dialogue, {}};
      return {SourceFormat::Telegram, std::move(outcome)};
    } else {
      format = SourceFormat::Dialogue;
    }
  }

  switch (format) {
    case SourceFormat::Telegram:
      return {format, ReadTelegramFile(file, out)};
    case SourceFormat::Book:
    case SourceFormat::Subtitles: {
      std::string bytes;
      if (const FsError e = ReadFile(file, bytes); e != FsError::None) {
        return {format, SourceOutcome::Unreadable(e)};
      }
      if (format == SourceFormat::Subtitles) {
        return {format, ReadSubtitles(bytes, out, options.gapSeconds)};
      }
      if (LooksLikeZip(bytes)) {
        bytes = {};
        return {format, ReadZippedFictionBook(file, out)};
      }
      if (name.ends_with(".fb2") || LooksLikeXml(bytes)) {
        return {format, ReadFictionBook(std::move(bytes), out)};
      }
      return {format, ReadPlainBook(bytes, out)};
    }
    default:
      return {SourceFormat::Dialogue, {}};
  }
}

}  // namespace pvx
