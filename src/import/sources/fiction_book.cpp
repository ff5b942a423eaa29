#include "import/sources/fiction_book.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <string_view>

#include "common/cp1251.h"
#include "common/text_file.h"
#include "import/import_texts.h"
#include "import/sources/archive_entry.h"
#include "import/sources/book_replies.h"
#include "import/sources/source_text.h"

namespace pvx {

namespace {

// The name of an element without its namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool Named(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && LocalName(node) == name;
}

// The encoding the document's declaration names, in lower case; empty without one.
std::string DeclaredEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!bytes.starts_with("<?xml")) return {};
  const size_t end = bytes.find("?>");
  if (end > 1024) return {};  // none, or too far for a declaration
  // The declaration alone is no whole document, so the parse's status does not matter.
  pugi::xml_document declaration;
  declaration.load_buffer(bytes.data(), end + 2, pugi::parse_declaration);
  const pugi::xml_node node = declaration.first_child();
  if (node.type() != pugi::node_declaration) return {};
  return Lower1251(node.attribute("encoding").value());
}

// The text of a paragraph and its inline markup, in document order, without note references.
// An element's value is the text that opens it, as the book is parsed.
std::string TextOf(const pugi::xml_node& paragraph) {
  std::string text = paragraph.value();
  pugi::xml_node node = paragraph.first_child();
  while (node) {
    const bool note = Named(node, "a") && std::strcmp(node.attribute("type").value(), "note") == 0;
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      text += node.value();
    } else if (node.type() == pugi::node_element && !note) {
      text += node.value();
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
    }
    // On to the next node, climbing out of the elements that are done; never past the
    // paragraph. Deep nesting is walked without recursion.
    while (node != paragraph && !node.next_sibling()) node = node.parent();
    if (node == paragraph) break;
    node = node.next_sibling();
  }
  return text;
}

// The paragraphs of a body to the reader: a section's edges and an empty line end the
// dialogue; a paragraph of a cite is read as any other; everything else (titles, epigraphs,
// poems, subtitles, tables, images) is left out and ends the dialogue too.
void ReadBody(const pugi::xml_node& body, BookReader& reader, ConversionLoss& loss) {
  pugi::xml_node node = body.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      const std::string_view name = LocalName(node);
      if (name == "p") {
        reader.Paragraph(ReplyTextOf(TextOf(node), &loss));
      } else if ((name == "section" || name == "cite") && node.first_child()) {
        reader.Boundary();
        node = node.first_child();
        continue;
      } else {
        reader.Boundary();
      }
    }
    while (node != body && !node.next_sibling()) {
      node = node.parent();
      if (Named(node, "section")) reader.Boundary();
    }
    if (node == body) break;
    node = node.next_sibling();
  }
  reader.Boundary();
}

bool IsCp1251Name(std::string_view name) { return name == "windows-1251" || name == "cp1251"; }

bool HasHighByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The encoding the book is parsed in, and how it was decided. The declaration is a hint: the
// bytes decide as they do for any text (UTF-16 and UTF-8 show themselves), and only text that
// reads the same in either single-byte code page keeps a declared Latin-1. Text in
// Windows-1251 is handed to the parser as UTF-8.
pugi::xml_encoding DecideBookEncoding(std::string& bytes, const std::string& declared,
                                      TextDecision& decision) {
  decision = DecideEncoding(bytes);
  switch (decision.encoding) {
    case TextEncoding::Utf16Le:
      return pugi::encoding_utf16_le;
    case TextEncoding::Utf16Be:
      return pugi::encoding_utf16_be;
    case TextEncoding::Utf8:
      if (IsCp1251Name(declared) || declared == "iso-8859-1") {
        decision.declarationOverruled = true;
        decision.declared = declared;
      }
      return pugi::encoding_utf8;
    case TextEncoding::Windows1251:
      break;
  }
  if (declared == "iso-8859-1") return pugi::encoding_latin1;
  bytes.erase(0, MarkLength(decision));
  if (!IsCp1251Name(declared) && HasHighByte(bytes)) {
    decision.declarationOverruled = !decision.byteOrderMark;
    decision.declared = declared;
  }
  bytes = Cp1251ToUtf8(bytes);
  return pugi::encoding_utf8;
}

}  // namespace

SourceOutcome ReadFictionBook(std::string bytes, Dialogues& out) {
  const std::string declared = DeclaredEncoding(bytes);
  if (!declared.empty() && declared != "utf-8" && declared != "utf-16" &&
      declared != "iso-8859-1" && !IsCp1251Name(declared)) {
    return SourceOutcome::Wrong("its encoding '" + declared + "' is not read; UTF-8, UTF-16 " +
                                "and Windows-1251 are");
  }
  SourceOutcome done;
  const pugi::xml_encoding encoding = DecideBookEncoding(bytes, declared, done.decision);
  pugi::xml_document document;
  // The text that opens an element is kept as its value rather than in a node of its own: most
  // paragraphs hold nothing else, and a book's nodes take more memory than its text.
  const pugi::xml_parse_result parsed = document.load_buffer_inplace(
      bytes.data(), bytes.size(),
      pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata, encoding);
  if (!parsed) {
    return SourceOutcome::Wrong(std::string("it is not well-formed XML (") + parsed.description() +
                                " at byte " + std::to_string(parsed.offset) + ")");
  }
  const pugi::xml_node book = document.document_element();
  if (LocalName(book) != "FictionBook") {
    return SourceOutcome::Wrong("it is XML but no FictionBook book");
  }
  // The main body is the one without a name; the notes have theirs.
  pugi::xml_node main;
  for (const pugi::xml_node& body : book.children()) {
    if (!Named(body, "body")) continue;
    if (!main) main = body;
    if (body.attribute("name").empty()) {
      main = body;
      break;
    }
  }
  if (!main) return SourceOutcome::Wrong("the book has no body");
  // No reply has more characters than the bytes its text takes in the document, and every
  // paragraph takes at least seven ("<p></p>") besides.
  out.Reserve(bytes.size(), bytes.size() / 7);
  BookReader reader(out);
  ReadBody(main, reader, done.decision.loss);
  return done;
}

bool LooksLikeZip(std::string_view bytes) {
  // An archive begins with its first entry, or, when it holds none, with its end record.
  return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06");
}

namespace {

// What went wrong in libzip, told by its cause. The archive's own words end a message that
// names no cause of ours.
SourceOutcome ZipFailure(int code, std::string_view where, std::string_view libzipText) {
  switch (code) {
    case ZIP_ER_MEMORY:
      return SourceOutcome::Unreadable(FsError::OutOfMemory);
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return SourceOutcome::Broken(
          std::string(where) + " is encrypted; unpack it with its password first",
          text::kZipEncrypted);
    case ZIP_ER_COMPNOTSUPP:
      return SourceOutcome::Broken(
          std::string(where) + " is packed by a method that cannot be unpacked here",
          text::kZipDamaged);
    case ZIP_ER_NOZIP:
      return SourceOutcome::Wrong("it is not a zip archive", text::kZipDamaged);
    default:
      return SourceOutcome::Broken(std::string(where) + " is damaged and cannot be unpacked (" +
                                       std::string(libzipText) + ")",
                                   text::kZipDamaged);
  }
}

}  // namespace

SourceOutcome ReadZippedFictionBook(std::string_view archive, Dialogues& out) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!opened) {
    if (source) zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return ZipFailure(code, "the archive", text);
  }
  zip_error_fini(&error);
  const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(opened, &zip_discard);
  const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
  if (entries <= 0) return SourceOutcome::Wrong("the zip archive is empty", text::kZipEmpty);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE) ||
        !(stat.valid & ZIP_STAT_COMP_SIZE)) {
      continue;
    }
    if (!Lower1251(stat.name).ends_with(".fb2")) continue;
    const std::string where = std::string("the book ") + stat.name + " inside";
    // The sizes the archive states are checked before anything is unpacked, and no more than
    // that is unpacked.
    if (const std::string why = ArchiveEntryRefusal(stat.comp_size, stat.size, kInputLimit);
        !why.empty()) {
      std::string refused = where + " is refused: ";
      refused += why;
      return SourceOutcome::Wrong(std::move(refused),
                                  stat.size > kInputLimit ? text::kZipTooLarge : text::kZipBomb);
    }
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    if (!file) {
      return ZipFailure(zip_error_code_zip(zip_get_error(zip.get())), where,
                        zip_strerror(zip.get()));
    }
    std::string bytes;
    try {
      bytes.resize(static_cast<size_t>(stat.size));
    } catch (const std::bad_alloc&) {
      return SourceOutcome::Unreadable(FsError::OutOfMemory);
    }
    zip_uint64_t read = 0;
    while (read < stat.size) {
      const zip_int64_t n = zip_fread(file.get(), bytes.data() + read, stat.size - read);
      if (n < 0) {
        return ZipFailure(zip_error_code_zip(zip_file_get_error(file.get())), where,
                          zip_file_strerror(file.get()));
      }
      if (n == 0) break;
      read += static_cast<zip_uint64_t>(n);
    }
    // One read more finds the end, where the checksum is compared, or bytes past the size the
    // archive states.
    char past = 0;
    const zip_int64_t more = read == stat.size ? zip_fread(file.get(), &past, 1) : 0;
    if (more < 0) {
      return ZipFailure(zip_error_code_zip(zip_file_get_error(file.get())), where,
                        zip_file_strerror(file.get()));
    }
    if (read != stat.size || more > 0) {
      return SourceOutcome::Broken(where + " is damaged: it does not unpack to its stated size",
                                   text::kZipDamaged);
    }
    return ReadFictionBook(std::move(bytes), out);
  }
  return SourceOutcome::Wrong("the archive holds no .fb2 book", text::kZipNoBook);
}

}  // namespace pvx
