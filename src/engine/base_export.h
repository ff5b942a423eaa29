// A base as UTF-8 text for reading and for comparing two bases with an ordinary diff: one line
// per keyword line, the keyword and the texts of the sentences its ids name, in their order.
// Ids are not shown, so that forgetting a sentence changes only the lines that named it.
//
//   Привет > Привет | Как дела?
//
// In a shown text "\" is written "\\", "|" is written "\|" and a line feed "\n", so that every
// exported line stands on one line and splits back into its parts. An id that names no
// sentence is shown as "[no sentence: TEXT]". Lines without ">" are not keyword lines and are
// left out.
#pragma once

#include <string>
#include <string_view>

#include "common/line_list.h"

namespace pvx {

// A Windows-1251 text as it is shown: in UTF-8, with the marks above.
void AppendShown(std::string& out, std::string_view text);

// Appends the export of the base to `out`.
void ExportBase(LineList sentences, LineList keywords, std::string& out);

}  // namespace pvx
