// Books in FictionBook (.fb2, and .fb2.zip, a zip archive that holds one): the paragraphs of
// the book's main body, read with pugixml (and libzip), are handed to the book's reader.
// Notes, titles, epigraphs, annotations and the description are left out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "import/sources/dialogues.h"
#include "import/sources/source_outcome.h"

namespace pvx {

// Reads a FictionBook document (UTF-8, UTF-16 or Windows-1251, as its declaration says);
// takes over the bytes, which the parser works in.
SourceOutcome ReadFictionBook(std::string bytes, Dialogues& out);

// Whether the bytes begin as a zip archive does (an empty one too).
bool LooksLikeZip(std::string_view bytes);

// Reads the first .fb2 file inside the zip archive held in `archive`. An archive that is empty,
// damaged, encrypted or holds no book, or a book inside larger than 1 GiB unpacked (refused
// before it is unpacked), is told by its cause.
SourceOutcome ReadZippedFictionBook(std::string_view archive, Dialogues& out);

}  // namespace pvx
