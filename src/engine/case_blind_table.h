// A compact hash table from texts, compared regardless of letter case (Windows-1251), to line
// numbers. It stores no texts: every lookup is given the text that a stored number stands for,
// so an entry costs eight bytes and a lookup allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pvx {

// Windows-1251 characters lower-cased, as a table for loops over many letters.
const std::array<unsigned char, 256>& LowerCaseTable();

class CaseBlindTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The hash of a text with its letters lower-cased.
  static uint32_t Hash(std::string_view text);
  static bool Equal(std::string_view a, std::string_view b);

  void Clear();
  void Reserve(size_t count);
  size_t Size() const { return count_; }

  // The number stored for `text`, or kNone. `textOf(number)` gives the text of a stored number.
  template <typename TextOf>
  uint32_t Find(std::string_view text, TextOf textOf) const {
    return Find(text, Hash(text), textOf);
  }
  // The same with the text's Hash, for a caller that looks one text up more than once.
  template <typename TextOf>
  uint32_t Find(std::string_view text, uint32_t hash, TextOf textOf) const {
    if (slots_.empty()) return kNone;
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.number == kNone) return kNone;
      if (s.hash == hash && Equal(textOf(s.number), text)) return s.number;
    }
  }

  // The number stored for `text`, to be changed in place; a new entry holds kNone and must be
  // given a number before the next call.
  template <typename TextOf>
  uint32_t& Put(std::string_view text, TextOf textOf) {
    return Put(text, Hash(text), textOf);
  }
  template <typename TextOf>
  uint32_t& Put(std::string_view text, uint32_t hash, TextOf textOf) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.number == kNone) {
        s.hash = hash;
        ++count_;
        return s.number;
      }
      if (s.hash == hash && Equal(textOf(s.number), text)) return s.number;
    }
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t number = kNone;
  };
  void Grow();
  void Rebuild(size_t capacity);

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace pvx
