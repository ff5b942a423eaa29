#include "engine/working_base.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/places.h"
#include "common/cp1251.h"
#include "common/file_commit.h"
#include "common/line_list.h"

namespace pvx {

namespace {

// Calls `put(start, length)` for every line of `bytes` by the line rules (common/line_list.h).
template <typename Put>
void ForEachLine(std::string_view bytes, Put put) {
  LineReader reader(bytes);
  for (std::string_view line; reader.Next(line);) {
    put(static_cast<size_t>(line.data() - bytes.data()), line.size());
  }
}

// Splits `bytes` into `out` as ReadLines would, reusing the capacity its lines already have: a
// list loaded again for the next turn then costs hardly any allocation.
void SplitInto(const std::string& bytes, Lines& out) {
  size_t count = 0;
  ForEachLine(bytes, [&](size_t start, size_t length) {
    if (count < out.size()) {
      out[count].assign(bytes, start, length);
    } else {
      out.emplace_back(bytes, start, length);
    }
    ++count;
  });
  out.resize(count);
}

// Reads a list into `out`. `image` holds the bytes `out` was last read from or written as, and
// `imageHolds` says whether splitting them gives `out`; when the file still holds exactly
// those bytes and `reuse` allows it, the lines are kept as they stand (`kept`). Otherwise the
// bytes read are split and become the image. `bytes` is the buffer read into.
FsError LoadList(const std::filesystem::path& path, Lines& out, std::string& bytes,
                 std::string& image, bool& imageHolds, bool reuse, bool& kept) {
  kept = false;
  const FsError e = ReadFile(path, bytes);
  if (e != FsError::None) {
    out.clear();
    image.clear();
    imageHolds = e == FsError::FileNotFound;
    return e == FsError::FileNotFound ? FsError::None : e;
  }
  if (reuse && imageHolds && bytes == image) {
    kept = true;
    return FsError::None;
  }
  SplitInto(bytes, out);
  image.swap(bytes);
  imageHolds = true;
  return FsError::None;
}

// The lines, each ended by CR LF, as `out`'s whole content; its capacity is reused.
void PackLines(const Lines& lines, std::string& out) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  out.resize(size);
  char* p = out.data();
  for (const std::string& line : lines) {
    std::memcpy(p, line.data(), line.size());
    p += line.size();
    *p++ = '\r';
    *p++ = '\n';
  }
}

}  // namespace

FsError WorkingBase::Load(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList) {
  return Read(sentList, wordList, false);
}

FsError WorkingBase::Reload(const std::filesystem::path& sentList,
                            const std::filesystem::path& wordList) {
  return Read(sentList, wordList, true);
}

void WorkingBase::Forget() {
  changed_ = false;
  rawLast_ = false;
  keywordHoldsCr_ = false;
  indexed_ = false;
  sentencesIndexed_ = false;
  sentenceIndex_.Clear();
  keywordIndex_.Clear();
  nextSame_.clear();
  lineIds_.clear();
}

FsError WorkingBase::Read(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList, bool reuse) {
  Forget();
  FsError e = ReadFile(sentList, buffer_);
  if (e == FsError::FileNotFound) e = FsError::None;  // an empty list
  PackSentences(buffer_);
  bool keptKeywords = false;
  if (e == FsError::None) {
    e = LoadList(wordList, keywords_, buffer_, wordImage_, wordImageHolds_, reuse, keptKeywords);
  }
  if (e != FsError::None) {
    sentenceText_.clear();
    sentenceStarts_.clear();
    keywords_.clear();
    wordImageHolds_ = false;
  }
  if (!keptKeywords) BuildDirectory();  // kept lines keep their directory too
  return e;
}

void WorkingBase::PackSentences(std::string& bytes) {
  sentenceStarts_.clear();
  // A file whose every line ends with CR LF is the text as it stands.
  bool asRead = true;
  ForEachLine(bytes, [&](size_t start, size_t length) {
    asRead = asRead && start + length + 1 < bytes.size() && bytes[start + length] == '\r' &&
             bytes[start + length + 1] == '\n';
    sentenceStarts_.push_back(start);
  });
  if (asRead) {
    sentenceText_.swap(bytes);
    return;
  }
  // Lone CRs, or a last line without its end: every line is written out with its CR LF.
  sentenceText_.clear();
  sentenceStarts_.clear();
  ForEachLine(bytes, [&](size_t start, size_t length) {
    AddSentence(std::string_view(bytes).substr(start, length));
  });
}

void WorkingBase::AddSentence(std::string_view line) {
  sentenceStarts_.push_back(sentenceText_.size());
  sentenceText_.append(line).append("\r\n");
}

void WorkingBase::Assign(const Lines& sentences, Lines keywords) {
  Forget();
  std::string bytes = JoinLines(sentences);
  PackSentences(bytes);
  keywords_ = std::move(keywords);
  wordImageHolds_ = false;
  BuildDirectory();
}

FsError WorkingBase::Save(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList, Env& env) const {
  // The keyword list's image is made before either file is written, so that it stays the
  // packing of its lines whatever the writing comes to. A line holding a CR reads back as more
  // lines than it is, so the image then no longer splits into the lines.
  PackLines(keywords_, wordImage_);
  wordImageHolds_ = !keywordHoldsCr_;
  const FileChange changes[] = {{sentList, {sentenceText_}, false},
                                {wordList, {wordImage_}, false}};
  return CommitFiles(sentList.parent_path(), changes, kPairFiles, env);
}

FsError WorkingBase::SaveAsNewFolder(const std::filesystem::path& folder, Env& env) const {
  PackLines(keywords_, wordImage_);
  wordImageHolds_ = !keywordHoldsCr_;
  const FileChange files[] = {{std::string(kSentList), {sentenceText_}, false},
                              {std::string(kWordList), {wordImage_}, false}};
  return CreateFolderWithFiles(folder, files, env);
}

void WorkingBase::ReserveSentences(size_t count, size_t characters) {
  try {
    sentenceText_.reserve(sentenceText_.size() + characters + 2 * count);
    sentenceStarts_.reserve(sentenceStarts_.size() + count);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void WorkingBase::BuildIndexes() {
  sentencesIndexed_ = false;
  sentenceIndex_.Clear();
  keywordIndex_.Clear();
  nextSame_.clear();
  lineIds_.clear();
  keywordIndex_.Reserve(keywords_.size());
  nextSame_.reserve(keywords_.size());
  lineIds_.reserve(keywords_.size());
  for (size_t i = 0; i < keywords_.size(); ++i) IndexKeywordLine(i);
  indexed_ = true;
}

void WorkingBase::BuildSentenceIndex() const {
  // Marked as made only once it is whole, so that a failure half-way leaves it to be made again.
  sentenceIndex_.Clear();
  try {
    sentenceIndex_.Reserve(SentenceCount());
    const size_t plain = SentenceCount() - (rawLast_ ? 1 : 0);  // the raw one: once it is split
    for (size_t i = 0; i < plain; ++i) IndexSentence(i);
  } catch (...) {
    sentenceIndex_.Clear();
    throw;
  }
  sentencesIndexed_ = true;
}

void WorkingBase::IndexSentence(size_t index) const {
  IndexSentence(index, CaseBlindTable::Hash(Sentence(index)));
}

void WorkingBase::IndexSentence(size_t index, uint32_t hash) const {
  sentenceIndex_.Put(Sentence(index), hash, [this](uint32_t i) { return Sentence(i); }) =
      static_cast<uint32_t>(index);
}

void WorkingBase::IndexKeywordLine(size_t index) {
  nextSame_.push_back(CaseBlindTable::kNone);
  lineIds_.emplace_back();
  if (!directory_.HasKeyword(index)) return;
  const auto self = static_cast<uint32_t>(index);
  // The keywords are compared in the directory, which lies packed, rather than in their lines.
  uint32_t& last = keywordIndex_.Put(directory_.Keyword(index),
                                     [this](uint32_t i) { return directory_.Keyword(i); });
  if (last == CaseBlindTable::kNone) {
    nextSame_[index] = self;
  } else {
    nextSame_[index] = nextSame_[last];
    nextSame_[last] = self;
  }
  last = self;
}

void WorkingBase::BeginPass() {
  changed_ = true;
  if (!rawLast_) return;
  rawLast_ = false;
  // The file reads the sentence back as the lines of its text with the CR LF written after it.
  const std::string raw = std::string(Sentence(SentenceCount() - 1)) + "\r\n";
  sentenceText_.resize(sentenceStarts_.back());
  sentenceStarts_.pop_back();
  ForEachLine(raw, [&](size_t start, size_t length) {
    AddSentence(std::string_view(raw).substr(start, length));
    if (sentencesIndexed_) IndexSentence(SentenceCount() - 1);
  });
}

size_t WorkingBase::LastEqualSentence(std::string_view text) const {
  return LastEqualSentence(text, CaseBlindTable::Hash(text));
}

size_t WorkingBase::LastEqualSentence(std::string_view text, uint32_t hash) const {
  if (indexed_) {
    if (!sentencesIndexed_) BuildSentenceIndex();
    const uint32_t found =
        sentenceIndex_.Find(text, hash, [this](uint32_t i) { return Sentence(i); });
    return found == CaseBlindTable::kNone ? 0 : size_t{found} + 1;
  }
  for (size_t i = SentenceCount(); i > 0; --i) {
    const std::string_view line = Sentence(i - 1);
    if (line.size() == text.size() && EqualNoCase1251(line, text)) return i;
  }
  return 0;
}

size_t WorkingBase::AppendSentence(std::string_view text) {
  return AppendSentence(text, CaseBlindTable::Hash(text));
}

size_t WorkingBase::AppendSentence(std::string_view text, uint32_t hash) {
  AddSentence(text);
  rawLast_ = text.find('\r') != std::string_view::npos;
  if (sentencesIndexed_ && !rawLast_) IndexSentence(SentenceCount() - 1, hash);
  return SentenceCount();
}

size_t WorkingBase::NextKeywordLine(std::string_view word, size_t from) const {
  if (indexed_) {
    const uint32_t last =
        keywordIndex_.Find(word, [this](uint32_t i) { return directory_.Keyword(i); });
    if (last == CaseBlindTable::kNone || from > last) return npos;
    size_t i = nextSame_[last];  // the first line of the keyword
    while (i < from) i = nextSame_[i];
    return i;
  }
  // The packed keywords are read instead of the lines themselves.
  const std::string lowered = Lower1251(word);
  for (size_t i = from; i < directory_.Size(); ++i) {
    if (directory_.HasKeyword(i) && directory_.Keyword(i) == lowered) return i;
  }
  return npos;
}

size_t WorkingBase::NextLineOfKeyword(size_t line, std::string_view word) const {
  if (!indexed_) return NextKeywordLine(word, line + 1);
  const size_t next = nextSame_[line];
  return next > line ? next : npos;
}

void WorkingBase::FileIdInLine(size_t line, size_t id, bool& found, bool& linked) {
  FileId(keywords_[line], indexed_ ? &lineIds_[line] : nullptr, id, found, linked);
}

void WorkingBase::AppendKeywordLine(std::string line) {
  if (line.find('\r') != std::string::npos) keywordHoldsCr_ = true;
  keywords_.push_back(std::move(line));
  directory_.Add(keywords_.back());
  if (indexed_) IndexKeywordLine(keywords_.size() - 1);
}

ForgetCounts WorkingBase::ForgetSentences(std::vector<size_t> ids) {
  BeginPass();  // a raw last sentence is split into the lines the file reads back first
  ForgetCounts counts;
  const Forgetting forgetting(SentenceCount(), std::move(ids));
  const std::vector<size_t>& gone = forgetting.Ids();
  if (gone.empty()) return counts;

  // The packed sentences: every run of lines between two forgotten ones moves up past the gaps.
  const size_t count = SentenceCount();
  const auto startOf = [&](size_t index) {
    return index < count ? sentenceStarts_[index] : sentenceText_.size();
  };
  size_t toByte = startOf(gone.front() - 1);
  size_t toIndex = gone.front() - 1;
  for (size_t k = 0; k < gone.size(); ++k) {
    const size_t first = gone[k];  // the index of the line after the forgotten one
    const size_t end = k + 1 < gone.size() ? gone[k + 1] - 1 : count;
    const size_t fromByte = startOf(first), endByte = startOf(end);
    const size_t shift = fromByte - toByte;
    std::memmove(sentenceText_.data() + toByte, sentenceText_.data() + fromByte,
                 endByte - fromByte);
    for (size_t i = first; i < end; ++i) sentenceStarts_[toIndex++] = sentenceStarts_[i] - shift;
    toByte += endByte - fromByte;
  }
  sentenceText_.resize(toByte);
  sentenceStarts_.resize(toIndex);
  counts.sentences = gone.size();

  ForgetInKeywordLines(forgetting, keywords_, counts);
  AfterTakingBack(true);
  return counts;
}

void WorkingBase::SetSentence(size_t id, std::string_view text) {
  BeginPass();
  const size_t index = id - 1;
  const size_t start = sentenceStarts_[index];
  const size_t length = Sentence(index).size();
  sentenceText_.replace(start, length, text);
  for (size_t i = index + 1; i < sentenceStarts_.size(); ++i) {
    sentenceStarts_[i] = sentenceStarts_[i] - length + text.size();
  }
  AfterTakingBack(false);
}

bool WorkingBase::UnlinkSentence(size_t line, size_t id) {
  BeginPass();
  const bool kept = UnlinkFromLine(keywords_[line], id, SentenceCount());
  if (!kept) keywords_.erase(keywords_.begin() + static_cast<std::ptrdiff_t>(line));
  AfterTakingBack(true);
  return !kept;
}

void WorkingBase::AfterTakingBack(bool keywordsChanged) {
  sentencesIndexed_ = false;
  sentenceIndex_.Clear();
  if (!keywordsChanged) return;
  wordImageHolds_ = false;
  BuildDirectory();
  if (indexed_) BuildIndexes();
}

void WorkingBase::KeywordDirectory::Clear() {
  text_.clear();
  starts_.assign(1, 0);
  arrow_.clear();
}

void WorkingBase::KeywordDirectory::Add(std::string_view line) {
  const size_t mark = line.find('>');
  arrow_.push_back(mark != std::string_view::npos);
  if (mark != std::string_view::npos) {
    const size_t at = text_.size();
    text_.append(line, 0, mark);
    const auto& lower = LowerCaseTable();
    for (size_t i = at; i < text_.size(); ++i) {
      text_[i] = static_cast<char>(lower[static_cast<unsigned char>(text_[i])]);
    }
  }
  starts_.push_back(text_.size());
}

void WorkingBase::BuildDirectory() {
  directory_.Clear();
  for (const std::string& line : keywords_) directory_.Add(line);
}

}  // namespace pvx
