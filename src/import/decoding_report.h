// What the user is told about how an imported file's bytes became text: a line for each guess
// and for each kind of replacement, so that no file is stored garbled without a word. The
// import tool prints the lines in English, the import dialog shows them in Russian.
#pragma once

#include <string>
#include <vector>

#include "common/text_decoding.h"

namespace pvx {

// English lines for the import tool, without the program's name or a line end; none when the
// encoding was sure and nothing was replaced.
std::vector<std::string> DecodingWarnings(const TextDecision& decision);

// The same in Russian, in Windows-1251, one line for each point; empty when there is nothing
// to say.
std::string DecodingNotice(const TextDecision& decision);

}  // namespace pvx
