#include "engine/working_base.h"

#include <algorithm>
#include <cstring>

#include "common/cp1251.h"

namespace pvx {

namespace {

// ReadLines into `out`, reusing the room its lines already have: a list loaded again for the
// next turn then costs hardly any allocation.
FsError LoadList(const std::filesystem::path& path, Lines& out, std::string& bytes) {
  const FsError e = ReadFile(path, bytes);
  if (e != FsError::None) {
    out.clear();
    return e == FsError::FileNotFound ? FsError::None : e;
  }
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
  out.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\r')) + 1);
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
  return FsError::None;
}

}  // namespace

FsError WorkingBase::Load(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList) {
  indexed_ = false;
  sentenceIndex_.clear();
  keywordIndex_.clear();
  directory_.Clear();
  rawLast_ = false;
  changed = false;
  FsError e = LoadList(sentList, sentences, buffer_);
  if (e == FsError::None) e = LoadList(wordList, keywords, buffer_);
  if (e != FsError::None) {
    sentences.clear();
    keywords.clear();
  }
  return e;
}

FsError WorkingBase::Save(const std::filesystem::path& sentList,
                          const std::filesystem::path& wordList) const {
  buffer_.clear();
  AppendLines(buffer_, sentences);
  const FsError e = ReplaceFile(sentList, buffer_);
  if (e != FsError::None) return e;
  buffer_.clear();
  AppendLines(buffer_, keywords);
  return ReplaceFile(wordList, buffer_);
}

void WorkingBase::BuildIndexes() {
  sentenceIndex_.clear();
  keywordIndex_.clear();
  sentenceIndex_.reserve(sentences.size());
  const size_t plain = sentences.size() - (rawLast_ ? 1 : 0);  // the raw one: once it is split
  for (size_t i = 0; i < plain; ++i) IndexSentence(i);
  for (size_t i = 0; i < keywords.size(); ++i) IndexKeywordLine(i);
  indexed_ = true;
}

void WorkingBase::IndexSentence(size_t index) {
  sentenceIndex_[Lower1251(sentences[index])] = index;
}

void WorkingBase::IndexKeywordLine(size_t index) {
  const std::string& line = keywords[index];
  const size_t mark = line.find('>');
  if (mark == std::string::npos) return;
  keywordIndex_[Lower1251(std::string_view(line).substr(0, mark))].push_back(index);
}

size_t WorkingBase::LastEqualSentence(std::string_view text) const {
  if (indexed_) {
    const auto it = sentenceIndex_.find(Lower1251(text));
    return it == sentenceIndex_.end() ? 0 : it->second + 1;
  }
  for (size_t i = sentences.size(); i > 0; --i) {
    const std::string& line = sentences[i - 1];
    if (line.size() == text.size() && EqualNoCase1251(line, text)) return i;
  }
  return 0;
}

size_t WorkingBase::AppendSentence(const std::string& text) {
  StartSentenceStep();
  sentences.push_back(text);
  rawLast_ = text.find('\r') != std::string::npos;
  if (indexed_ && !rawLast_) IndexSentence(sentences.size() - 1);
  return sentences.size();
}

void WorkingBase::StartSentenceStep() {
  if (!rawLast_) return;
  rawLast_ = false;
  const std::string raw = std::move(sentences.back());
  sentences.pop_back();
  for (std::string& line : SplitLines(raw + "\r\n")) {
    sentences.push_back(std::move(line));
    if (indexed_) IndexSentence(sentences.size() - 1);
  }
}

size_t WorkingBase::NextKeywordLine(std::string_view word, size_t from) const {
  if (indexed_) {
    const auto it = keywordIndex_.find(Lower1251(word));
    if (it == keywordIndex_.end()) return npos;
    const auto& lines = it->second;
    const auto at = std::lower_bound(lines.begin(), lines.end(), from);
    return at == lines.end() ? npos : *at;
  }
  for (size_t i = from; i < keywords.size(); ++i) {
    const std::string& line = keywords[i];
    if (line.size() <= word.size() || line[word.size()] != '>') continue;
    const std::string_view keyword = std::string_view(line).substr(0, word.size());
    if (keyword.find('>') == std::string_view::npos && EqualNoCase1251(keyword, word)) return i;
  }
  return npos;
}

void WorkingBase::AppendKeywordLine(std::string line) {
  const bool inStep = directory_.Size() == keywords.size();
  keywords.push_back(std::move(line));
  if (indexed_) IndexKeywordLine(keywords.size() - 1);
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
    for (char c : line.substr(0, mark)) text_ += ToLower1251(c);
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
