// Learning dialogues as a dialogue file is learned: each reply is the answer to the one before
// it, so a dialogue of replies R1, R2, R3 gives the pairs R1→R2 and R2→R3, and both replies of
// a pair go through the dash rule. The pairs go to the same PairSink as a dialogue file's.
#pragma once

#include <cstddef>
#include <ostream>

#include "import/pairing.h"
#include "import/sources/dialogues.h"

namespace pvx {

// Hands every chained pair to the sink, in order, with a cycle's end after every reply (its
// count is the replies read so far). Returns the replies read.
size_t PairDialogues(const Dialogues& dialogues, PairSink& sink);

// Writes the chained pairs as a UTF-8 dialogue file with CR LF line ends, each pair spelled
// out and followed by a separator ("R1, R2, -----, R2, R3, -----"): importing it learns what
// PairDialogues hands over, and a user can read and edit it first. The replies are written as
// they were read, before the dash rule, which the import applies again.
void WriteChainedPairs(const Dialogues& dialogues, std::ostream& out);

}  // namespace pvx
