// A set of whole numbers from 1 up, for the ids of a long keyword line. Most ids come in rising
// order (a new sentence's id is above all others), and those are only written at the end of a
// sorted list; the others go into one flat array (open addressing). Adding and looking up cost
// no allocation beyond the arrays' growth.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pvx {

class IdSet {
 public:
  // Adds `value`, which is at least 1. A value above every value added so far is only written
  // at the end of a rising list, which costs no lookup.
  void Insert(uint64_t value, bool aboveAll) {
    if (aboveAll) {
      rising_.push_back(value);
      return;
    }
    if (std::binary_search(rising_.begin(), rising_.end(), value)) return;
    InsertOther(value);
  }

  bool Contains(uint64_t value) const {
    return std::binary_search(rising_.begin(), rising_.end(), value) || ContainsOther(value);
  }

 private:
  void InsertOther(uint64_t value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Start(value);; i = (i + 1) & mask_) {
      if (slots_[i] == value) return;
      if (slots_[i] == 0) {
        slots_[i] = value;
        ++count_;
        return;
      }
    }
  }

  bool ContainsOther(uint64_t value) const {
    if (slots_.empty() || value == 0) return false;
    for (size_t i = Start(value);; i = (i + 1) & mask_) {
      if (slots_[i] == value) return true;
      if (slots_[i] == 0) return false;
    }
  }

  size_t Start(uint64_t value) const {
    return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  void Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    mask_ = slots_.size() - 1;
    count_ = 0;
    for (uint64_t v : old) {
      if (v != 0) InsertOther(v);
    }
  }

  std::vector<uint64_t> rising_;  // the values added above all others, in order
  std::vector<uint64_t> slots_;   // the other values; 0 marks a free slot
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace pvx
