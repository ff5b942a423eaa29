// The working copy's two lists held in memory for a turn or an import, with the lookups that
// reply selection and learning need. Without indexes every lookup is a plain scan; with
// BuildIndexes each lookup costs about the length of the text looked up.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/fs_error.h"
#include "common/text_file.h"

namespace pvx {

class WorkingBase {
 public:
  // The lines as the files hold them. Read them freely; change them only through the members
  // below while indexes are built.
  Lines sentences;
  Lines keywords;
  // Set by learning whenever a step would have rewritten the files.
  bool changed = false;

  // Reads both lists, replacing what they held (the room of a previous load is reused). A
  // missing or zero-byte file is an empty list; a file that exists but cannot be read is an
  // error, and the lists are then left empty.
  FsError Load(const std::filesystem::path& sentList, const std::filesystem::path& wordList);

  // Replaces both files crash-safely, the sentence list first, so that a failure in between
  // never leaves a keyword linked to a sentence that is not there.
  FsError Save(const std::filesystem::path& sentList, const std::filesystem::path& wordList) const;

  // Builds the lookup indexes over the current lines; the members below keep them in step.
  void BuildIndexes();
  bool Indexed() const { return indexed_; }

  // The id (line number from 1) of the last sentence equal to `text` regardless of letter
  // case, or 0 when there is none.
  size_t LastEqualSentence(std::string_view text) const;

  // Appends `text` as the new last sentence and returns its id. A text holding a CR is kept
  // whole, as the file is written; the next StartSentenceStep splits it into the lines the file
  // reads back as.
  size_t AppendSentence(const std::string& text);

  // Brings the sentences to what reading the file would give, before a learning pass looks at
  // them.
  void StartSentenceStep();

  // The index (from 0) of the first keyword line at or after `from` whose keyword (the text
  // before its first ">") equals `word` regardless of letter case; npos when there is none.
  size_t NextKeywordLine(std::string_view word, size_t from) const;

  // Appends a keyword line.
  void AppendKeywordLine(std::string line);

  // The keywords of all lines in order, lower-cased and packed together, for reply selection's
  // scan: keyword i is the text from KeywordStart(i) to KeywordStart(i + 1) of Text(), or none
  // when the line has no ">". Kept in step with AppendKeywordLine; built anew when the lines
  // were changed from outside.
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
  void IndexSentence(size_t index);
  void IndexKeywordLine(size_t index);

  bool indexed_ = false;
  bool rawLast_ = false;  // the last sentence holds a CR and stands as it was written
  mutable KeywordDirectory directory_;
  mutable std::string buffer_;  // a file's bytes on their way in or out, kept for its room
  // Lower-cased sentence -> index of its last line.
  std::unordered_map<std::string, size_t> sentenceIndex_;
  // Lower-cased keyword -> indexes of its keyword lines, in file order.
  std::unordered_map<std::string, std::vector<size_t>> keywordIndex_;
};

}  // namespace pvx
