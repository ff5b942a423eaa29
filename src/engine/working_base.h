// The working copy's two lists held in memory for a turn or an import, with the lookups that
// reply selection and learning need. The sentences are held packed as their file holds them;
// the keyword lines, which learning extends, one by one. The lists are read freely and changed
// only through the members below, which keep the lookups in step. Without indexes every lookup
// is a plain scan; with BuildIndexes each lookup costs about the length of the text looked up
// (the sentence index is made at the first sentence lookup, so a run that never compares
// sentences never pays for it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/env.h"
#include "common/fs_error.h"
#include "common/text_file.h"
#include "engine/case_blind_table.h"
#include "engine/forget.h"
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
  // loaded again). A keyword list that still holds exactly those bytes keeps its lines as they
  // stand, and their directory, instead of being split again.
  FsError Reload(const std::filesystem::path& sentList, const std::filesystem::path& wordList);

  // Replaces both lists with these lines, as loading files that hold them would.
  void Assign(const Lines& sentences, Lines keywords);

  // Replaces both files, which lie in one folder, together (common/file_commit.h): after a
  // failure both hold what they held, and after a crash at any instant the folder, once
  // opened again, holds both old files or both new ones, never a keyword linked to a sentence
  // that is not there.
  FsError Save(const std::filesystem::path& sentList, const std::filesystem::path& wordList,
               Env& env = Env::Default()) const;
  // Writes both lists as the files of the new folder `folder`, made whole or not at all; an
  // existing entry of that name is FolderExists.
  FsError SaveAsNewFolder(const std::filesystem::path& folder, Env& env = Env::Default()) const;

  // The sentences, each as its line of the file (see BeginPass for one that holds a CR), and
  // `index` counted from 0.
  size_t SentenceCount() const { return sentenceStarts_.size(); }
  std::string_view Sentence(size_t index) const {
    const size_t start = sentenceStarts_[index];
    const size_t end =
        index + 1 < sentenceStarts_.size() ? sentenceStarts_[index + 1] : sentenceText_.size();
    return std::string_view(sentenceText_).substr(start, end - start - 2);
  }
  // The sentence list as its file holds it: every sentence followed by CR LF.
  std::string_view SentenceText() const { return sentenceText_; }
  const Lines& Keywords() const { return keywords_; }
  // Whether a learning pass has run since the lists were loaded: the files are to be
  // rewritten then, even when no line changed, as every pass rewrites them.
  bool Changed() const { return changed_; }

  // Reserves capacity for this many more sentences of this many characters in all, so that a
  // run that appends many never moves them as they grow. The capacity is not touched before it
  // is used; when it cannot be had, the sentences grow as they come.
  void ReserveSentences(size_t count, size_t characters);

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
  // The same with the text's CaseBlindTable::Hash, which a learning step computes once for
  // both the lookup and the append.
  size_t LastEqualSentence(std::string_view text, uint32_t hash) const;

  // Appends `text` as the new last sentence and returns its id. A text holding a CR is kept
  // whole, as the file is written; the next BeginPass splits it into the lines the file reads
  // back as.
  size_t AppendSentence(std::string_view text);
  size_t AppendSentence(std::string_view text, uint32_t hash);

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

  // --- Taking back what was learned: the window's forget command and the base editor. Each
  // leaves the lists as their files would read back, counts as a change, and makes the lookup
  // indexes again when there are any.

  // Forgets the sentences `ids` (line numbers from 1, in any order) by the rules of
  // engine/forget.h.
  ForgetCounts ForgetSentences(std::vector<size_t> ids);
  // Gives sentence `id` (from 1) a new text, which holds no CR; its id and links stay.
  void SetSentence(size_t id, std::string_view text);
  // Unlinks sentence `id` from keyword line `line` (from 0) by UnlinkFromLine; true when the
  // line, left without ids, was removed.
  bool UnlinkSentence(size_t line, size_t id);

  // The keywords of all lines in order, lower-cased and packed together, for reply selection's
  // scan and the keyword lookups: Keyword(i) is line i's, when HasKeyword(i) says it has a ">".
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
  const KeywordDirectory& Directory() const { return directory_; }

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  FsError Read(const std::filesystem::path& sentList, const std::filesystem::path& wordList,
               bool reuse);
  // Forgets the indexes, the line summaries and the marks that learning leaves.
  void Forget();
  // Makes the sentences the lines of `bytes`, by the line rules.
  void PackSentences(std::string& bytes);
  void AddSentence(std::string_view line);
  void IndexSentence(size_t index) const;
  void IndexSentence(size_t index, uint32_t hash) const;
  void IndexKeywordLine(size_t index);
  void BuildSentenceIndex() const;
  // Builds the directory anew from the keyword lines.
  void BuildDirectory();
  // After a change by one of the members that take back: the sentence index, and with
  // `keywordsChanged` the directory and the keyword indexes, made again.
  void AfterTakingBack(bool keywordsChanged);

  // The sentences as the file holds them, each followed by CR LF, and where each one starts.
  std::string sentenceText_;
  std::vector<size_t> sentenceStarts_;
  Lines keywords_;
  bool changed_ = false;
  bool rawLast_ = false;  // the last sentence holds a CR and stands as it was written

  // The bytes the keyword list was last read from or written as, and whether splitting them
  // gives its lines (a line holding a CR would read back as more lines), for Reload.
  std::string buffer_;  // a file's bytes on their way in, kept for its capacity
  mutable std::string wordImage_;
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
  // Summaries of the ids of the keyword lines, made when learning first looks at a line.
  std::vector<LineIds> lineIds_;
  bool keywordHoldsCr_ = false;  // a keyword line appended since the load holds a CR
  KeywordDirectory directory_;
};

}  // namespace pvx
