#include "import/dialogue_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/cp1251.h"
#include "common/not_text.h"
#include "common/text_file.h"

namespace pvx {

DecodedText DecodeDialogue(std::string_view bytes) { return DecodeText(std::string(bytes)); }

namespace {

// The lines of `all`, appended to `out`: a line ends at CR LF or at a lone CR, a lone LF
// belongs to the line, and the last line may lack its end.
void SplitInto(std::string_view all, std::vector<std::string_view>& out) {
  size_t start = 0;
  while (start < all.size()) {
    const void* cr = std::memchr(all.data() + start, '\r', all.size() - start);
    if (!cr) break;
    const auto i = static_cast<size_t>(static_cast<const char*>(cr) - all.data());
    out.push_back(all.substr(start, i - start));
    start = i + 1;
    if (start < all.size() && all[start] == '\n') ++start;
  }
  if (start < all.size()) out.push_back(all.substr(start));
}

size_t CarriageReturns(std::string_view all, size_t from, size_t to) {
  size_t count = 0;
  const char* p = all.data() + from;
  const char* const end = all.data() + to;
#if defined(__SSE2__)
  // Sixteen characters at a time: a CR compares to 255, and the sums of those bytes add 255
  // for every CR.
  const __m128i cr = _mm_set1_epi8('\r');
  size_t sum = 0;
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i sums = _mm_sad_epu8(_mm_cmpeq_epi8(v, cr), _mm_setzero_si128());
    sum += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
  count = sum / 255;
#endif
  return count + static_cast<size_t>(std::count(p, end, '\r'));
}

// Where the first CR at or after `from` is, or `size` when there is none. Most lines are short,
// so the text is searched here, sixteen characters at a time, rather than through a call.
size_t FindCr(const char* text, size_t from, size_t size) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  for (; size - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    if (found != 0) return i + static_cast<size_t>(std::countr_zero(found));
  }
#endif
  while (i < size && text[i] != '\r') ++i;
  return i;
}

}  // namespace

std::string_view NextLine(std::string_view text, size_t& at) {
  const size_t start = at;
  const size_t i = FindCr(text.data(), start, text.size());
  if (i == text.size()) {
    at = text.size();
    return text.substr(start);
  }
  at = i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
  return text.substr(start, i - start);
}

namespace {

// A text without a single CR was written with LF line ends, as on Linux: each LF becomes a CR,
// the line end of the line rules, so that the text reads as its CR LF twin does. A text with
// any CR keeps the line rules as they are.
void TakeLfAsLineEnd(std::string& text) {
  if (text.find('\r') != std::string::npos) return;
  std::replace(text.begin(), text.end(), '\n', '\r');
}

}  // namespace

void DialogueText::Decode(std::string bytes) {
  DecodedText decoded = DecodeText(std::move(bytes));
  text = std::move(decoded.text);
  decision = decoded.decision;
  TakeLfAsLineEnd(text);
  lines = {};
  lineCount = 0;
  lineViews_.clear();
}

size_t LineCountOf(std::string_view text, size_t ends) {
  // Every CR ends a line, and text after the last line end is one more.
  const size_t lastCr = text.rfind('\r');
  if (lastCr == std::string_view::npos) return text.empty() ? 0 : 1;
  const size_t lastEnd =
      lastCr + 1 < text.size() && text[lastCr + 1] == '\n' ? lastCr + 2 : lastCr + 1;
  return ends + (lastEnd < text.size() ? 1 : 0);
}

void DialogueText::AssignUnsplit(std::string bytes) {
  Decode(std::move(bytes));
  lineCount = LineCountOf(text, CarriageReturns(text, 0, text.size()));
}

void DialogueText::Assign(std::string bytes) {
  AssignUnsplit(std::move(bytes));
  lineViews_.reserve(lineCount);
  SplitInto(text, lineViews_);
  lines = lineViews_;
  lineCount = lines.size();
}

FsError ReadDialogue(const std::filesystem::path& path, DialogueText& out, bool split,
                     size_t limit) {
  std::string bytes;
  const FsError e = ReadInput(path, bytes, limit);
  const std::string head = bytes.substr(0, kSignatureBytes);
  try {
    if (split) {
      out.Assign(std::move(bytes));
    } else {
      out.AssignUnsplit(std::move(bytes));
    }
  } catch (const std::bad_alloc&) {
    out.AssignUnsplit(std::string());  // empty, which needs no memory
    return FsError::OutOfMemory;
  }
  if (e == FsError::None && IsNotText(head, out.text)) {
    out.AssignUnsplit(std::string());
    return FsError::NotText;
  }
  return e;
}

std::string_view TrimSpaces(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

LineKind ClassifyLine(std::string_view line) {
  // Most lines are plain text: no space at either end, and more than one character.
  if (line.size() > 1 && line.front() != ' ' && line.back() != ' ' && line != "-----") {
    return LineKind::Utterance;
  }
  if (line == "-----") return LineKind::Separator;
  const std::string_view core = TrimSpaces(line);
  if (core.empty() || core == "0") return LineKind::Ignored;
  return LineKind::Utterance;
}

namespace {

constexpr char kNoBreakSpace = '\xA0';

// The hyphen, the en dash and the em dash.
bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }
bool IsSpaceBesideDash(char c) { return c == ' ' || c == kNoBreakSpace; }

}  // namespace

std::string_view ApplyDashRule(std::string_view line) {
  if (line.size() <= 2) return line;
  size_t dash;
  if (IsDash(line[0]) && IsSpaceBesideDash(line[1])) {
    dash = 0;
  } else if (IsSpaceBesideDash(line[0]) && IsDash(line[1])) {
    dash = 1;
  } else {
    return line;  // most lines
  }
  // The dash goes with what stands before it and, when it is a no-break space, the character
  // after it, which would otherwise glue itself to the first word as a keyword letter. A space
  // after the dash stays, as it always has after a hyphen.
  std::string_view rest = line.substr(dash + 1);
  if (rest.front() == kNoBreakSpace) rest.remove_prefix(1);
  const size_t last = rest.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
}

}  // namespace pvx
