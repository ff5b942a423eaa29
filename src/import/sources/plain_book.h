// Books in plain text (UTF-8 or Windows-1251, any line ends): a paragraph is a line, or, in a
// text whose paragraphs are wrapped over several lines, the lines of one paragraph joined.
#pragma once

#include <string>

#include "import/sources/dialogues.h"
#include "import/sources/source_outcome.h"

namespace pvx {

// Reads the book's replies into `out`, taking over the file's bytes. A file that holds a NUL
// byte is no text.
SourceOutcome ReadPlainBook(std::string bytes, Dialogues& out);

}  // namespace pvx
