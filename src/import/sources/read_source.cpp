/*
 * Chooses the reader for an imported source and hands it the file. FormatByName settles Auto by
 * the file's extension. ReadSource then either tries a .json as a Telegram export, reads the bytes
 * of a book or subtitle file up to the input limit, or reads nothing for a dialogue file. Books
 * are told apart by their content: a zip archive first, then FictionBook by its .fb2 name or an
 * XML start, and plain text otherwise.
 */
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
  // The byte order mark is skipped so that a '<' after it still counts; a text that is only a mark
  // or white space gives false.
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

namespace {

// Only the ASCII letters of the name matter here, so a UTF-8 name can be lower-cased byte by
// byte.
std::string LowerName(const std::filesystem::path& file) {
  return Lower1251(file.filename().string());
}

}  // namespace

SourceFormat FormatByName(const std::filesystem::path& file, SourceFormat format) {
  if (format != SourceFormat::Auto) return format;
  const std::string name = LowerName(file);
  if (name.ends_with(".fb2") || name.ends_with(".fb2.zip")) return SourceFormat::Book;
  if (name.ends_with(".srt")) return SourceFormat::Subtitles;
  if (name.ends_with(".json")) return SourceFormat::Telegram;
  return SourceFormat::Dialogue;
}

SourceReading ReadSource(const std::filesystem::path& file, SourceFormat format, Dialogues& out,
                         const SourceOptions& options) {
  // The name is kept for the .fb2 check further down, which applies even when Book was given
  // rather than found.
  const std::string name = LowerName(file);
  if (format == SourceFormat::Auto && FormatByName(file, format) == SourceFormat::Telegram) {
    // A .json that is no Telegram export is a dialogue file.
    SourceOutcome outcome = ReadTelegramFile(file, out, options.inputLimit);
    // A .json whose content is not a Telegram export comes back as Dialogue with an empty outcome,
    // so the caller reads it as a dialogue file.
    if (outcome.error == SourceError::NotThatFormat) return {SourceFormat::Dialogue, {}};
    return {SourceFormat::Telegram, std::move(outcome)};
  }
  // From here on the format is never Auto.
  format = FormatByName(file, format);

  switch (format) {
    case SourceFormat::Telegram:
      return {format, ReadTelegramFile(file, out, options.inputLimit)};
    case SourceFormat::Book:
    case SourceFormat::Subtitles: {
      std::string bytes;
      if (const FsError e = ReadInput(file, bytes, options.inputLimit); e != FsError::None) {
        return {format, SourceOutcome::Unreadable(e)};
      }
      if (format == SourceFormat::Subtitles) {
        return {format, ReadSubtitles(std::move(bytes), out, options.gapSeconds)};
      }
      // The zip test comes before the name test, so a zipped file named .fb2 still goes to the
      // archive reader.
      if (LooksLikeZip(bytes)) return {format, ReadZippedFictionBook(bytes, out)};
      // For example, a Book named notes.txt that begins with "<?xml" is read as FictionBook.
      if (name.ends_with(".fb2") || LooksLikeXml(bytes)) {
        return {format, ReadFictionBook(std::move(bytes), out)};
      }
      return {format, ReadPlainBook(std::move(bytes), out)};
    }
    // Only Dialogue reaches this case.
    default:
      return {SourceFormat::Dialogue, {}};
  }
}

}  // namespace pvx
