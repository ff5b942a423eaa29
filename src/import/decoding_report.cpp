/*
 * Turns a TextDecision into the words shown after an import. DecodingWarnings gathers English
 * lines into a vector, and DecodingNotice joins the Russian ones with newlines after passing each
 * through W. Both take the points in the same order: encoding guess, overruled declaration, bad
 * bytes, then unmappable characters. The two helpers below serve both languages, so each point's
 * wording is written once per language.
 */
#include "import/decoding_report.h"

#include <string_view>

#include "common/texts.h"

namespace pvx {

namespace {

// The guess, in both languages; nothing when the encoding was sure.
std::string_view GuessLine(const TextDecision& d, bool russian) {
  if (!d.guessed) return {};
  // The byte-order-mark case must be tested before the plain Windows-1251 one, since both share
  // the encoding and only the mark tells them apart.
  if (d.encoding == TextEncoding::Windows1251 && d.byteOrderMark) {
    return russian ? "Файл начинается с метки UTF-8, но его текст не в кодировке UTF-8: он "
                     "прочитан как текст в кодировке Windows-1251."
                   : "the file starts with a UTF-8 byte order mark, but its text is not UTF-8: "
                     "it was read as Windows-1251";
  }
  if (d.encoding == TextEncoding::Windows1251) {
    return russian ? "Кодировка файла определена предположительно: он прочитан как текст в "
                     "кодировке Windows-1251, хотя часть его текста читается как UTF-8."
                   : "the file was read as Windows-1251, a guess: part of its text reads as UTF-8";
  }
  // Every other guessed decision falls here, whatever its encoding, and gets the UTF-16 wording.
  return russian ? "У файла нет метки кодировки; по его содержимому он прочитан как текст в "
                   "кодировке UTF-16."
                 : "the file has no byte order mark; by its content it was read as UTF-16";
}

// The bytes overruled an XML declaration, in both languages; empty when they did not.
std::string OverruleLine(const TextDecision& d, bool russian) {
  if (!d.declarationOverruled) return {};
  // The name is held as a std::string so that the sentences below can be built with operator+.
  const std::string read(EncodingName(d.encoding));
  // An empty declared name is taken to mean there was no declaration at all, whose default is
  // UTF-8.
  if (d.declared.empty()) {
    return russian ? "В файле нет XML-объявления кодировки, а значит, он в кодировке UTF-8, но "
                     "его текст не в ней: он прочитан как текст в кодировке " +
                         read + "."
                   : "the file names no encoding in an XML declaration, which means UTF-8, but "
                     "its text is not UTF-8: it was read as " +
                         read;
  }
  return russian ? "В XML-объявлении файла указана кодировка \"" + d.declared +
                       "\", но его текст в другой: он прочитан как текст в кодировке " + read + "."
                 : "the file's XML declaration names the encoding '" + d.declared +
                       "', but its text is not in it: it was read as " + read;
}

}  // namespace

std::vector<std::string> DecodingWarnings(const TextDecision& d) {
  std::vector<std::string> lines;
  // The guessed flag is checked here as well, so that GuessLine's empty result never becomes an
  // empty entry in the list.
  if (d.guessed) lines.emplace_back(GuessLine(d, false));
  if (d.declarationOverruled) lines.push_back(OverruleLine(d, false));
  if (d.loss.badBytes > 0) {
    // The count picks the wording: 1 gives "for 1 byte, which was replaced", and 3 gives "for 3
    // bytes, which were replaced".
    lines.push_back("the file is " + std::string(EncodingName(d.encoding)) + " but for " +
                    std::to_string(d.loss.badBytes) +
                    (d.loss.badBytes == 1 ? " byte, which was" : " bytes, which were") +
                    " replaced by '?'");
  }
  if (d.loss.unmappable > 0) {
    lines.push_back(std::to_string(d.loss.unmappable) +
                    (d.loss.unmappable == 1 ? " character" : " characters") +
                    " that Windows-1251 cannot hold became '?'");
  }
  return lines;
}

std::string DecodingNotice(const TextDecision& d) {
  std::string notice;
  const auto add = [&](const std::string& line) {
    // The separator goes only between points, so there is no trailing newline, and nothing to
    // report leaves an empty string.
    if (!notice.empty()) notice += "\n";
    notice += line;
  };
  if (d.guessed) add(W(GuessLine(d, true)));
  if (d.declarationOverruled) add(W(OverruleLine(d, true)));
  if (d.loss.badBytes > 0) {
    // The Russian line puts the count last, after a colon, so no plural form has to be chosen.
    add(W("Файл прочитан как текст в кодировке " + std::string(EncodingName(d.encoding)) +
          "; байтов, недопустимых в ней, заменено знаком \"?\": " +
          std::to_string(d.loss.badBytes) + "."));
  }
  if (d.loss.unmappable > 0) {
    add(W("Символов, которых нет в кодировке Windows-1251, заменено знаком \"?\": " +
          std::to_string(d.loss.unmappable) + "."));
  }
  return notice;
}

}  // namespace pvx
