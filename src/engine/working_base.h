// The working copy's two lists held in memory for a turn or an import, with the lookups that
// reply selection and learning need. The lists are read freely and changed only through the
// members below, which keep the lookups in step. Without indexes every lookup is a plain scan;
// with BuildIndexes each lookup costs about the length of the text looked up (the sentence
// index is made at the first sentence lookup, so a run that never compares sentences never
// pays for it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/fs_error.h"
#include "common/text_file.h"
#include "engine/case_blind_table.h"
#include "engine/keyword_line.h"

namespace pvx {

class WorkingBase {
 public:
  // Reads both lists, replacing what they held (the capacity of a previous load is reused). A
  // missing or zero-byte file is an empty list; a file that exists but cannot be read is an
  // error, and the lists are then left empty.
  FsError Load(const std::filesystem::path& sentList, const std::filesystem::path& wordList);

  // Load for a copy whose lines are still those its last Load read or its last Save wrote
  // (learning changes them only with Changed set, and such a copy is saved before it is
  // loaded again). A file that still holds exactly those bytes keeps its lines as they stand,
  // and the keyword lines their directory, instead of being split again.
  FsError Reload(const std::filesystem::path& sentList, const std::filesystem::path& wordList);

  // Replaces both lists with these lines, as loading files that hold them would.
  void Assign(Lines sentences, Lines keywords);

  // Replaces both files crash-safely, the sentence list first, so that a failure in between
  // never leaves a keyword linked to a sentence that is not there.
  FsError Save(const std::filesystem::path& sentList, const std::filesystem::path& wordList) const;

  // The lines as the files hold them (see BeginPass for a sentence that holds a CR).
  const Lines& Sentences() const { return sentences_; }
  const Lines& Keywords() const { return keywords_; }
  // Whether a learning pass has run since the lists were loaded: the files are to be
  // rewritten then, even when no line changed, as every pass rewrites them.
  bool Changed() const { return changed_; }

  // Builds the lookup indexes over the current lines; the members below keep them in step.
  void BuildIndexes();
  bool Indexed() const { return indexed_; }

  // --- The steps of a learning pass.

  // A learning pass begins: the sentences are brought to what reading the file would give,
  // and the copy counts as changed.
  void BeginPass();

  // The id (line number from 1) of the last sentence equal to `text` regardless of letter
  // case, or 0 when there is none.
  size_t LastEqualSentence(std::string_view text) const;

  // Appends `text` as the new last sentence and returns its id. A text holding a CR is kept
  // whole, as the file is written; the next BeginPass splits it into the lines the file reads
  // back as.
  size_t AppendSentence(std::string_view text);

  // The index (from 0) of the first keyword line at or after `from` whose keyword (the text
  // before its first ">") equals `word` regardless of letter case; npos when there is none.
  size_t NextKeywordLine(std::string_view word, size_t from) const;
  // The index of the next keyword line after `line` with the same keyword as `line`, which
  // has the keyword `word`; npos when there is none.
  size_t NextLineOfKeyword(size_t line, std::string_view word) const;

  // Files `id` in keyword line `line` as FileId does.
  void FileIdInLine(size_t line, size_t id, bool& found, bool& linked);

  // Appends a keyword line.
  void AppendKeywordLine(std::string line);

  // The keywords of all lines in order, lower-cased and packed together, for reply selection's
  // scan: Keyword(i) is line i's, when HasKeyword(i) says it has a ">". Kept in step with
  // AppendKeywordLine; built anew when the lines were loaded.
  class KeywordDirectory {
   public:
    size_t Size() const { return starts_.size() - 1; }
    bool HasKeyword(size_t i) const { return arrow_[i]; }
    std::string_view Keyword(size_t i) const {
      return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }

   private:
    friend class WorkingBase;
    void Clear();
    void Add(std::string_view line);
    std::string text_;
    std::vector<size_t> starts_{0};
    std::vector<bool> arrow_;
  };
  const KeywordDirectory& Directory() const;

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  FsError Read(const std::filesystem::path& sentList, const std::filesystem::path& wordList,
               bool reuse);
  // Forgets the indexes, the line summaries and what the files last held.
  void Forget();
  void IndexSentence(size_t index) const;
  void IndexKeywordLine(size_t index);
  void BuildSentenceIndex() const;
  std::string_view KeywordOf(size_t index) const {
    return std::string_view(keywords_[index]).substr(0, keywordLength_[index]);
  }

  Lines sentences_;
  Lines keywords_;
  bool changed_ = false;
  bool rawLast_ = false;  // the last sentence holds a CR and stands as it was written

  // The bytes each list was last read from or written as, and whether splitting them gives
  // the list's lines (a line holding a CR would read back as more lines), for Reload.
  mutable std::string buffer_;  // a file's bytes on their way in, kept for its capacity
  mutable std::string sentImage_;
  mutable std::string wordImage_;
  mutable bool sentImageHolds_ = false;
  mutable bool wordImageHolds_ = false;

  bool indexed_ = false;
  // Sentence, regardless of case -> index of its last line; a cache made at the first lookup.
  mutable CaseBlindTable sentenceIndex_;
  mutable bool sentencesIndexed_ = false;
  // Keyword, regardless of case -> index of its last keyword line. The lines of one keyword
  // form a ring in file order: nextSame_[i] is the next line of line i's keyword, and the last
  // line's leads back to the first.
  CaseBlindTable keywordIndex_;
  std::vector<uint32_t> nextSame_;
  // The length of each keyword line's keyword (lines without ">" hold 0), so that a lookup
  // never searches a line for its ">".
  std::vector<uint32_t> keywordLength_;
  // Summaries of the ids of the keyword lines, made when learning first looks at a line.
  std::vector<LineIds> lineIds_;
  bool keywordHoldsCr_ = false;  // a keyword line appended since the load holds a CR
  // A cache for reply selection, made at its first use.
  mutable KeywordDirectory directory_;
};

}  // namespace pvx
