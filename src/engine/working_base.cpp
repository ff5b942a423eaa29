#include "engine/working_base.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/cp1251.h"

namespace pvx {

namespace {

// Splits `bytes` into `out` as ReadLines would, reusing the capacity its lines already have: a
// list loaded again for the next turn then costs hardly any allocation.
void SplitInto(const std::string& bytes, Lines& out) {
  const size_t n = bytes.size();
  size_t count = 0;
  auto put = [&](size_t start, size_t length) {
    if (count < out.size()) {
      out[count].assign(bytes, start, length);
    } else {
      out.emplace_back(bytes, start, length);
    }
    ++count;
  };
  size_t start = 0;
  while (start < n) {
    const void* cr = std::memchr(bytes.data() + start, '\r', n - start);
    if (!cr) break;
    const size_t i = static_cast<size_t>(static_cast<const char*>(cr) - bytes.data());
    put(start, i - start);
    start = i + 1 < n && bytes[i + 1] == '\n' ? i + 2 : i + 1;
  }
  if (start < n) put(start, n - start);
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
  keywordLength_.clear();
  lineIds_.clear();
}

FsError WorkingBase::Read(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList, bool reuse) {
  Forget();
  bool keptSentences = false;
  bool keptKeywords = false;
  FsError e =
      LoadList(sentList, sentences_, buffer_, sentImage_, sentImageHolds_, reuse, keptSentences);
  if (e == FsError::None) {
    e = LoadList(wordList, keywords_, buffer_, wordImage_, wordImageHolds_, reuse, keptKeywords);
  }
  // Kept keyword lines keep their directory too; it stays in step with them or is built anew.
  if (!keptKeywords) directory_.Clear();
  if (e != FsError::None) {
    sentences_.clear();
    keywords_.clear();
    directory_.Clear();
    sentImageHolds_ = false;
    wordImageHolds_ = false;
  }
  return e;
}

void WorkingBase::Assign(Lines sentences, Lines keywords) {
  Forget();
  sentences_ = std::move(sentences);
  keywords_ = std::move(keywords);
  directory_.Clear();
  sentImageHolds_ = false;
  wordImageHolds_ = false;
}

FsError WorkingBase::Save(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList) const {
  // Both images are made before either file is written, so that each stays the packing of
  // its lines whatever the writing comes to. A line holding a CR reads back as more lines than
  // it is, so its list's image no longer splits into the lines.
  PackLines(sentences_, sentImage_);
  PackLines(keywords_, wordImage_);
  sentImageHolds_ = !rawLast_;
  wordImageHolds_ = !keywordHoldsCr_;
  const FsError e = ReplaceFile(sentList, sentImage_);
  if (e != FsError::None) return e;
  return ReplaceFile(wordList, wordImage_);
}

void WorkingBase::BuildIndexes() {
  sentencesIndexed_ = false;
  sentenceIndex_.Clear();
  keywordIndex_.Clear();
  nextSame_.clear();
  keywordLength_.clear();
  lineIds_.clear();
  keywordIndex_.Reserve(keywords_.size());
  nextSame_.reserve(keywords_.size());
  keywordLength_.reserve(keywords_.size());
  lineIds_.reserve(keywords_.size());
  for (size_t i = 0; i < keywords_.size(); ++i) IndexKeywordLine(i);
  indexed_ = true;
}

void WorkingBase::BuildSentenceIndex() const {
  // Marked as made only once it is whole, so that a failure half-way leaves it to be made again.
  sentenceIndex_.Clear();
  try {
    sentenceIndex_.Reserve(sentences_.size());
    const size_t plain = sentences_.size() - (rawLast_ ? 1 : 0);  // the raw one: once it is split
    for (size_t i = 0; i < plain; ++i) IndexSentence(i);
  } catch (...) {
    sentenceIndex_.Clear();
    throw;
  }
  sentencesIndexed_ = true;
}

void WorkingBase::IndexSentence(size_t index) const {
  sentenceIndex_.Put(sentences_[index], [this](uint32_t i) -> std::string_view {
    return sentences_[i];
  }) = static_cast<uint32_t>(index);
}

void WorkingBase::IndexKeywordLine(size_t index) {
  const size_t mark = keywords_[index].find('>');
  nextSame_.push_back(CaseBlindTable::kNone);
  lineIds_.emplace_back();
  keywordLength_.push_back(static_cast<uint32_t>(mark == std::string::npos ? 0 : mark));
  if (mark == std::string::npos) return;
  const auto self = static_cast<uint32_t>(index);
  uint32_t& last =
      keywordIndex_.Put(KeywordOf(index), [this](uint32_t i) { return KeywordOf(i); });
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
  const std::string raw = std::move(sentences_.back());
  sentences_.pop_back();
  for (std::string& line : SplitLines(raw + "\r\n")) {
    sentences_.push_back(std::move(line));
    if (sentencesIndexed_) IndexSentence(sentences_.size() - 1);
  }
}

size_t WorkingBase::LastEqualSentence(std::string_view text) const {
  if (indexed_) {
    if (!sentencesIndexed_) BuildSentenceIndex();
    const uint32_t found = sentenceIndex_.Find(
        text, [this](uint32_t i) -> std::string_view { return sentences_[i]; });
    return found == CaseBlindTable::kNone ? 0 : size_t{found} + 1;
  }
  for (size_t i = sentences_.size(); i > 0; --i) {
    const std::string& line = sentences_[i - 1];
    if (line.size() == text.size() && EqualNoCase1251(line, text)) return i;
  }
  return 0;
}

size_t WorkingBase::AppendSentence(std::string_view text) {
  sentences_.emplace_back(text);
  rawLast_ = text.find('\r') != std::string_view::npos;
  if (sentencesIndexed_ && !rawLast_) IndexSentence(sentences_.size() - 1);
  return sentences_.size();
}

size_t WorkingBase::NextKeywordLine(std::string_view word, size_t from) const {
  if (indexed_) {
    const uint32_t last = keywordIndex_.Find(word, [this](uint32_t i) { return KeywordOf(i); });
    if (last == CaseBlindTable::kNone || from > last) return npos;
    size_t i = nextSame_[last];  // the first line of the keyword
    while (i < from) i = nextSame_[i];
    return i;
  }
  // The packed keywords are read instead of the lines themselves.
  const KeywordDirectory& directory = Directory();
  const std::string lowered = Lower1251(word);
  for (size_t i = from; i < directory.Size(); ++i) {
    if (directory.HasKeyword(i) && directory.Keyword(i) == lowered) return i;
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
  const bool inStep = directory_.Size() == keywords_.size();
  if (line.find('\r') != std::string::npos) keywordHoldsCr_ = true;
  keywords_.push_back(std::move(line));
  if (indexed_) IndexKeywordLine(keywords_.size() - 1);
  if (inStep && directory_.Size() > 0) directory_.Add(keywords_.back());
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

const WorkingBase::KeywordDirectory& WorkingBase::Directory() const {
  if (directory_.Size() != keywords_.size() || keywords_.empty()) {
    directory_.Clear();
    for (const std::string& line : keywords_) directory_.Add(line);
  }
  return directory_;
}

}  // namespace pvx
