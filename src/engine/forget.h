// Forgetting sentences: the one procedure by which a sentence leaves a base, for the window's
// forget command, the base editor and the base tool alike.
//
// A sentence's id is its line number, so removing a line moves every later sentence down. The
// keyword lines are brought in step in the same pass:
//   - an id that names a forgotten sentence is removed from its line, wherever and however often
//     it stands there;
//   - an id that names a later sentence is written anew, in decimal, as that sentence's new
//     line number;
//   - an id that names an earlier sentence stays as it was written ("007-" stays "007-");
//   - an id that names no sentence (out of range, or a text that is no whole number) stays as it
//     was written: the lines only get shorter, so it still names none afterwards;
//   - a keyword line that lost an id and has no id left (no text ended by "-" after its ">")
//     is removed; a line that held no id before is not touched;
//   - a line without ">" is no keyword line and stays as it is, in its place, as learning keeps
//     it; so does the text after a line's last "-".
// Which sentence an id names is read as reply selection reads it, so every id left names the
// same sentence text as before.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_pieces.h"
#include "common/text_file.h"

namespace pvx {

struct ForgetCounts {
  size_t sentences = 0;     // sentence lines removed
  size_t ids = 0;           // ids removed from keyword lines
  size_t keywordLines = 0;  // keyword lines removed as they were left without ids
  size_t rewritten = 0;     // keyword lines kept but changed
};

// The rules above for one set of sentences to forget, line by line, for the two ways a list
// is held below.
class Forgetting {
 public:
  // `ids` are line numbers from 1 of a sentence list of `sentenceCount` lines, in any order;
  // repeats and numbers that name no line are ignored.
  Forgetting(size_t sentenceCount, std::vector<size_t> ids);

  // The sentences to forget, ascending.
  const std::vector<size_t>& Ids() const { return ids_; }

  enum class Fate { Same, Rewritten, Removed };
  // What becomes of a keyword line; the text of a rewritten line is left in `out`.
  Fate KeywordLine(std::string_view line, std::string& out, ForgetCounts& counts) const;

 private:
  // 0 when sentence `id` is forgotten, else its new id.
  size_t NewId(size_t id) const {
    if (ids_.size() == 1) return id == ids_[0] ? 0 : id > ids_[0] ? id - 1 : id;
    return NewIdAmongMany(id);
  }
  size_t NewIdAmongMany(size_t id) const;

  size_t sentenceCount_;
  std::vector<size_t> ids_;
};

// Forgets the sentences `ids` from both lists in memory, in one pass over each.
ForgetCounts ForgetSentences(Lines& sentences, Lines& keywords, std::vector<size_t> ids);

// Brings keyword lines held in memory in step with a forgetting, in one pass; the lines left
// without ids are taken out.
void ForgetInKeywordLines(const Forgetting& forgetting, Lines& keywords, ForgetCounts& counts);

// The same for lists given as their files' bytes, read by the line rules, with the sentences
// to forget chosen as they are read: those for which forget(text, id) is true. The new files'
// bytes, each line followed by CR LF as the lists would be written, go to `sentOut` and
// `wordOut`, mostly as runs of `sentBytes` and `wordBytes`, which must outlive them. A large
// base is forgotten from without a copy of every line, and its sentences are read once.
ForgetCounts ForgetSentences(std::string_view sentBytes, std::string_view wordBytes,
                             const std::function<bool(std::string_view, size_t)>& forget,
                             FilePieces& sentOut, FilePieces& wordOut);

// Unlinks sentence `id` of a list of `sentenceCount` from one keyword line: every id on it that
// names the sentence goes, the others stay as written, and nothing is renumbered. False when
// the line is left without ids and is to be removed, as forgetting removes such a line.
bool UnlinkFromLine(std::string& line, size_t id, size_t sentenceCount);

}  // namespace pvx
