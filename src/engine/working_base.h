// The working copy's two lists held in memory for a turn or an import, with the lookups that
// reply selection and learning need. Without indexes every lookup is a plain scan; with
// BuildIndexes each lookup costs about the length of the text looked up (the sentence index is
// made at the first sentence lookup, so a run that never compares sentences never pays for it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/fetch_ahead.h"
#include "common/fs_error.h"
#include "common/text_file.h"
#include "engine/case_blind_table.h"
#include "engine/keyword_line.h"

namespace pvx {

// The padding is wanted: it keeps what the two learning threads write on cache lines apart.
class WorkingBase {  // NOLINT(clang-analyzer-optin.performance.Padding)
 public:
  // The lines as the files hold them. Read them freely; change them only through the members
  // below while indexes are built. While sentences are being packed (see PackNewSentences),
  // those appended since are not in `sentences` but packed: SentenceCount and Sentence see all.
  Lines sentences;
  // The keyword lines start a cache line of their own, apart from the sentences (see below).
  alignas(64) Lines keywords;
  // Set by learning whenever a step would have rewritten the files.
  bool changed = false;
  // The sentences and the keyword lines, with their indexes, are kept in separate members:
  // one thread may learn the sentence steps while another learns the keyword steps.

  // Reads both lists, replacing what they held (the room of a previous load is reused). A
  // missing or zero-byte file is an empty list; a file that exists but cannot be read is an
  // error, and the lists are then left empty.
  FsError Load(const std::filesystem::path& sentList, const std::filesystem::path& wordList);

  // Load for a copy whose lines are still those its last Load read or its last Save wrote
  // (learning changes them only with `changed` set, and such a copy is saved before it is
  // loaded again). A file that still holds exactly those bytes keeps its lines as they stand,
  // and the keyword lines their directory, instead of being split again.
  FsError Reload(const std::filesystem::path& sentList, const std::filesystem::path& wordList);

  // Replaces both files crash-safely, the sentence list first, so that a failure in between
  // never leaves a keyword linked to a sentence that is not there.
  FsError Save(const std::filesystem::path& sentList, const std::filesystem::path& wordList) const;

  // From now on, sentences appended are packed as the file holds them, one text with CR LF
  // after each, rather than kept as lines of their own: an import that adds many sentences
  // spares an allocation each and writes them as they stand. `bytes` and `sentences` are room
  // to reserve. A sentence holding a CR ends the packing (see UnpackSentences) before it is
  // appended.
  void PackNewSentences(size_t bytes, size_t sentences = 0);
  // Room in the sentence index, when it is made, for this many sentences in all: a run that
  // will add many spares the index its growing.
  void ExpectSentences(size_t count) { expectedSentences_ = count; }
  // Room for this many keyword lines in all, reserved and not yet used (nothing is touched
  // before it is needed), so that a run that adds many never moves the lines and their
  // summaries as it grows; if the room cannot be had, it is taken as it is needed.
  void ExpectKeywordLines(size_t count);
  // Makes the packed sentences lines of `sentences` again and ends the packing.
  void UnpackSentences();
  size_t SentenceCount() const { return sentences.size() + packedStarts_.size(); }
  // Sentence `index` (from 0), packed or not.
  std::string_view Sentence(size_t index) const {
    if (index < sentences.size()) return sentences[index];
    const size_t k = index - sentences.size();
    const size_t start = packedStarts_[k];
    const size_t end = k + 1 < packedStarts_.size() ? packedStarts_[k + 1] : packed_.size();
    return std::string_view(packed_).substr(start, end - start - 2);
  }

  // Builds the lookup indexes over the current lines; the members below keep them in step.
  void BuildIndexes();
  bool Indexed() const { return indexed_; }
  // Whether the sentences are indexed yet (the first sentence lookup indexes them).
  bool SentencesIndexed() const { return sentencesIndexed_; }

  // The id (line number from 1) of the last sentence equal to `text` regardless of letter
  // case, or 0 when there is none.
  size_t LastEqualSentence(std::string_view text) const;
  // The same, given the text's CaseBlindTable::Hash.
  size_t LastEqualSentence(std::string_view text, uint32_t hash) const;

  // Appends `text` as the new last sentence and returns its id. A text holding a CR is kept
  // whole, as the file is written; the next StartSentenceStep splits it into the lines the file
  // reads back as.
  size_t AppendSentence(const std::string& text);
  // The same, given the text's CaseBlindTable::Hash.
  size_t AppendSentence(std::string_view text, uint32_t hash);

  // Brings the sentences to what reading the file would give, before a learning pass looks at
  // them.
  void StartSentenceStep();

  // The index (from 0) of the first keyword line at or after `from` whose keyword (the text
  // before its first ">") equals `word` regardless of letter case; npos when there is none.
  size_t NextKeywordLine(std::string_view word, size_t from) const;
  // The same, given the word's CaseBlindTable::Hash.
  size_t NextKeywordLine(std::string_view word, uint32_t hash, size_t from) const;

  // The index of the next keyword line after `line` with the same keyword as `line`, which
  // has the keyword `word`; npos when there is none.
  size_t NextLineOfKeyword(size_t line, std::string_view word) const;

  // A summary of the ids of keyword line `line` for learning to keep in step, while indexes
  // are built; otherwise null, and the line is read as it stands.
  LineIds* IdsOfLine(size_t line);

  // Fetching ahead: a lookup of a keyword with this hash comes soon. Each stage fetches what
  // the next one reads, a little later, and hands it what it found: the index slot, the place
  // of the keyword's first line, that line's entries, its text (where it starts and where an
  // id is appended) with its set of values, and the place of the id to file in that set.
  // What a stage finds is only a hint (another keyword may share the hash, and lines may be
  // added in between); kNone passed on ends the fetching. All touch only the keyword side.
  static constexpr uint32_t kNone = CaseBlindTable::kNone;
  void PrefetchKeywordSlot(uint32_t hash) const {
    if (indexed_) keywordIndex_.PrefetchSlot(hash);
  }
  // Returns the last line stored for the hash.
  uint32_t PrefetchKeywordRing(uint32_t hash) const {
    if (!indexed_) return kNone;
    const uint32_t last = keywordIndex_.FirstWithHash(hash);
    if (last < nextSame_.size()) FetchAhead(&nextSame_[last]);
    return last;
  }
  // Given that last line, returns the first line of its keyword.
  uint32_t PrefetchKeywordLine(uint32_t last) const {
    if (last >= nextSame_.size()) return kNone;
    const uint32_t first = nextSame_[last];
    if (first >= lineIds_.size() || first >= keywords.size()) return kNone;
    FetchAhead(&keywords[first]);
    FetchAhead(&lineIds_[first]);  // both ends, as a summary may lie across cache lines
    FetchAhead(reinterpret_cast<const char*>(&lineIds_[first] + 1) - 1);
    FetchAhead(&keywordLength_[first]);
    return first;
  }
  void PrefetchKeywordText(uint32_t first) const {
    if (first >= keywords.size() || first >= lineIds_.size()) return;
    const std::string& line = keywords[first];
    FetchAhead(line.data());
    FetchAhead(line.data() + line.size());
    if (const IdSet* values = lineIds_[first].values.get()) FetchAhead(values);
  }
  void PrefetchKeywordValue(uint32_t first, size_t id) const {
    if (first >= lineIds_.size()) return;
    if (const IdSet* values = lineIds_[first].values.get()) values->PrefetchSlot(id);
  }
  // The same for a lookup of a sentence: its index slot, then its text. Both touch only the
  // sentence side, and nothing before the sentence index is made.
  void PrefetchSentenceSlot(uint32_t hash) const;
  void PrefetchSentence(uint32_t hash) const;

  // Appends a keyword line.
  void AppendKeywordLine(std::string line);
  // Appends a keyword line whose first ">" is at `keywordLength`, given the CaseBlindTable::Hash
  // of its keyword.
  void AppendKeywordLine(std::string line, size_t keywordLength, uint32_t hash);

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
  FsError Read(const std::filesystem::path& sentList, const std::filesystem::path& wordList,
               bool reuse);
  // Empties the indexes and the line summaries (indexed_ is left to the caller).
  void DropIndexes();
  void IndexSentence(size_t index) const;
  void IndexSentence(size_t index, uint32_t hash) const;
  void IndexKeywordLine(size_t index);
  void IndexKeywordLine(size_t index, size_t mark, uint32_t hash);
  void BuildSentenceIndex() const;
  std::string_view KeywordOf(size_t index) const {
    return std::string_view(keywords[index]).substr(0, keywordLength_[index]);
  }

  // The members fall in three groups, each starting on a cache line of its own, so that the
  // thread taking sentence steps and the one taking keyword steps never write where the other
  // reads. First what only loading, saving and building the indexes write.
  alignas(64) bool indexed_ = false;
  mutable std::string buffer_;  // a file's bytes on their way in, kept for its room
  // The bytes each list was last read from or written as, and whether splitting them gives
  // the list's lines (a line holding a CR would read back as more lines).
  mutable std::string sentImage_;
  mutable std::string wordImage_;
  mutable bool sentImageHolds_ = false;
  mutable bool wordImageHolds_ = false;

  // The sentence side.
  alignas(64) size_t expectedSentences_ = 0;
  bool packing_ = false;
  mutable bool sentencesIndexed_ = false;  // made by the first lookup
  bool rawLast_ = false;  // the last sentence holds a CR and stands as it was written
  std::string packed_;                // the packed sentences, each followed by CR LF
  std::vector<size_t> packedStarts_;  // where each of them starts in packed_
  // Sentence, regardless of case -> index of its last line.
  mutable CaseBlindTable sentenceIndex_;

  // The keyword side.
  // Keyword, regardless of case -> index of its last keyword line. The lines of one keyword
  // form a ring in file order: nextSame_[i] is the next line of line i's keyword, and the last
  // line's leads back to the first.
  alignas(64) CaseBlindTable keywordIndex_;
  std::vector<uint32_t> nextSame_;
  // The length of each keyword line's keyword (lines without ">" hold 0), so that a lookup
  // never searches a line for its ">".
  std::vector<uint32_t> keywordLength_;
  // Summaries of the ids of the keyword lines, made when learning first looks at a line.
  std::vector<LineIds> lineIds_;
  bool keywordHoldsCr_ = false;  // a keyword line appended since the load holds a CR
  mutable KeywordDirectory directory_;
};

}  // namespace pvx
