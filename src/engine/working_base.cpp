#include "engine/working_base.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "common/cp1251.h"

namespace pvx {

namespace {

// Splits `bytes` into `out` as ReadLines would, reusing the room its lines already have: a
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
// bytes read are split and become the image. `bytes` is room for reading.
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

// The lines, each ended by CR LF, as `out`'s whole content; its room is reused.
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

FsError WorkingBase::Read(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList, bool reuse) {
  indexed_ = false;
  DropIndexes();
  rawLast_ = false;
  changed = false;
  packing_ = false;
  expectedSentences_ = 0;
  std::string().swap(packed_);
  std::vector<size_t>().swap(packedStarts_);
  bool keptSentences = false;
  bool keptKeywords = false;
  FsError e =
      LoadList(sentList, sentences, buffer_, sentImage_, sentImageHolds_, reuse, keptSentences);
  if (e == FsError::None)
    e = LoadList(wordList, keywords, buffer_, wordImage_, wordImageHolds_, reuse, keptKeywords);
  // Kept keyword lines keep their directory too; it stays in step with them or is built anew.
  if (!keptKeywords) directory_.Clear();
  keywordHoldsCr_ = false;
  if (e != FsError::None) {
    sentences.clear();
    keywords.clear();
    directory_.Clear();
    sentImageHolds_ = false;
    wordImageHolds_ = false;
  }
  return e;
}

FsError WorkingBase::Save(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList) const {
  // Both images are made before either file is written, so that each stays the packing of
  // its lines whatever the writing comes to. A line holding a CR reads back as more lines than
  // it is, so its list's image no longer splits into the lines.
  // A large base packs its two lists side by side.
  constexpr size_t kPackApartFrom = 50000;
  std::thread packer;
  if (sentences.size() >= kPackApartFrom && keywords.size() >= kPackApartFrom / 10) {
    try {
      packer = std::thread([this] { PackLines(keywords, wordImage_); });
    } catch (const std::system_error&) {
    }
  }
  PackLines(sentences, sentImage_);
  if (packer.joinable()) {
    packer.join();
  } else {
    PackLines(keywords, wordImage_);
  }
  // The packed sentences follow the image as they stand; the image alone no longer holds the
  // list then.
  sentImageHolds_ = !rawLast_ && packedStarts_.empty();
  wordImageHolds_ = !keywordHoldsCr_;
  const std::string_view parts[] = {sentImage_, packed_};
  const FsError e = ReplaceFile(sentList, parts);
  if (e != FsError::None) return e;
  return ReplaceFile(wordList, wordImage_);
}

void WorkingBase::DropIndexes() {
  sentencesIndexed_ = false;
  sentenceIndex_.Clear();
  keywordIndex_.Clear();
  nextSame_.clear();
  keywordLength_.clear();
  lineIds_.clear();
}

void WorkingBase::BuildIndexes() {
  DropIndexes();
  keywordIndex_.Reserve(keywords.size());
  nextSame_.reserve(keywords.size());
  keywordLength_.reserve(keywords.size());
  lineIds_.reserve(keywords.size());
  for (size_t i = 0; i < keywords.size(); ++i) IndexKeywordLine(i);
  indexed_ = true;
}

void WorkingBase::BuildSentenceIndex() const {
  // Marked as made only once it is whole, so that a failure half-way leaves it to be made again.
  sentenceIndex_.Clear();
  try {
    sentenceIndex_.Reserve(std::max(SentenceCount(), expectedSentences_));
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

void WorkingBase::PackNewSentences(size_t bytes, size_t sentences) {
  StartSentenceStep();
  packing_ = true;
  try {
    packed_.reserve(bytes);
    packedStarts_.reserve(sentences);
  } catch (const std::bad_alloc&) {  // the room is taken as it is needed then
  } catch (const std::length_error&) {
  }
}

void WorkingBase::ExpectKeywordLines(size_t count) {
  try {
    keywords.reserve(count);
    if (indexed_) {
      nextSame_.reserve(count);
      keywordLength_.reserve(count);
      lineIds_.reserve(count);
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

void WorkingBase::UnpackSentences() {
  packing_ = false;
  sentences.reserve(SentenceCount());
  for (size_t k = 0; k < packedStarts_.size(); ++k) {
    const size_t end = k + 1 < packedStarts_.size() ? packedStarts_[k + 1] : packed_.size();
    sentences.emplace_back(packed_, packedStarts_[k], end - packedStarts_[k] - 2);
  }
  std::string().swap(packed_);
  std::vector<size_t>().swap(packedStarts_);
}

void WorkingBase::IndexKeywordLine(size_t index) {
  const size_t mark = keywords[index].find('>');
  const uint32_t hash =
      mark == std::string::npos
          ? 0
          : CaseBlindTable::Hash(std::string_view(keywords[index]).substr(0, mark));
  IndexKeywordLine(index, mark, hash);
}

void WorkingBase::IndexKeywordLine(size_t index, size_t mark, uint32_t hash) {
  nextSame_.resize(index + 1, CaseBlindTable::kNone);
  lineIds_.resize(index + 1);
  keywordLength_.resize(index + 1);
  keywordLength_[index] = static_cast<uint32_t>(mark == std::string::npos ? 0 : mark);
  if (mark == std::string::npos) return;
  const auto self = static_cast<uint32_t>(index);
  uint32_t& last =
      keywordIndex_.Put(KeywordOf(index), hash, [this](uint32_t i) { return KeywordOf(i); });
  if (last == CaseBlindTable::kNone) {
    nextSame_[index] = self;
  } else {
    nextSame_[index] = nextSame_[last];
    nextSame_[last] = self;
  }
  last = self;
}

size_t WorkingBase::LastEqualSentence(std::string_view text) const {
  return LastEqualSentence(text, indexed_ ? CaseBlindTable::Hash(text) : 0);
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

size_t WorkingBase::AppendSentence(const std::string& text) {
  return AppendSentence(text, sentencesIndexed_ ? CaseBlindTable::Hash(text) : 0);
}

size_t WorkingBase::AppendSentence(std::string_view text, uint32_t hash) {
  StartSentenceStep();
  if (packing_) {
    if (text.find('\r') == std::string_view::npos) {
      packedStarts_.push_back(packed_.size());
      packed_.append(text).append("\r\n");
      if (sentencesIndexed_) IndexSentence(SentenceCount() - 1, hash);
      return SentenceCount();
    }
    UnpackSentences();  // a CR splits the sentence into lines at the next step
  }
  sentences.emplace_back(text);
  rawLast_ = text.find('\r') != std::string_view::npos;
  if (sentencesIndexed_ && !rawLast_) IndexSentence(sentences.size() - 1, hash);
  return sentences.size();
}

void WorkingBase::StartSentenceStep() {
  if (!rawLast_) return;
  rawLast_ = false;
  const std::string raw = std::move(sentences.back());
  sentences.pop_back();
  for (std::string& line : SplitLines(raw + "\r\n")) {
    sentences.push_back(std::move(line));
    if (sentencesIndexed_) IndexSentence(sentences.size() - 1);
  }
}

size_t WorkingBase::NextKeywordLine(std::string_view word, size_t from) const {
  return NextKeywordLine(word, indexed_ ? CaseBlindTable::Hash(word) : 0, from);
}

size_t WorkingBase::NextKeywordLine(std::string_view word, uint32_t hash, size_t from) const {
  if (indexed_) {
    const uint32_t last =
        keywordIndex_.Find(word, hash, [this](uint32_t i) { return KeywordOf(i); });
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

void WorkingBase::PrefetchSentenceSlot(uint32_t hash) const {
  if (sentencesIndexed_) sentenceIndex_.PrefetchSlot(hash);
}

void WorkingBase::PrefetchSentence(uint32_t hash) const {
  if (!sentencesIndexed_) return;
  const uint32_t found = sentenceIndex_.FirstWithHash(hash);
  if (found != CaseBlindTable::kNone) FetchAhead(Sentence(found).data());
}

LineIds* WorkingBase::IdsOfLine(size_t line) {
  return indexed_ && line < lineIds_.size() ? &lineIds_[line] : nullptr;
}

void WorkingBase::AppendKeywordLine(std::string line) {
  const size_t mark = line.find('>');
  const uint32_t hash = indexed_ && mark != std::string::npos
                            ? CaseBlindTable::Hash(std::string_view(line).substr(0, mark))
                            : 0;
  AppendKeywordLine(std::move(line), mark, hash);
}

void WorkingBase::AppendKeywordLine(std::string line, size_t keywordLength, uint32_t hash) {
  const bool inStep = directory_.Size() == keywords.size();
  if (line.find('\r') != std::string::npos) keywordHoldsCr_ = true;
  keywords.push_back(std::move(line));
  if (indexed_) IndexKeywordLine(keywords.size() - 1, keywordLength, hash);
  if (inStep && directory_.Size() > 0) directory_.Add(keywords.back());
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
  if (directory_.Size() != keywords.size() || keywords.empty()) {
    directory_.Clear();
    for (const std::string& line : keywords) directory_.Add(line);
  }
  return directory_;
}

}  // namespace pvx
