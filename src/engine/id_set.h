// A set of whole numbers from 1 up, held in one flat array (open addressing), for the ids of a
// long keyword line: adding and looking up cost no allocation beyond the array's growth, and
// the set is freed in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pvx {

class IdSet {
 public:
  // Adds `value`, which is at least 1.
  void Insert(uint64_t value) {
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

  bool Contains(uint64_t value) const {
    if (slots_.empty() || value == 0) return false;
    for (size_t i = Start(value);; i = (i + 1) & mask_) {
      if (slots_[i] == value) return true;
      if (slots_[i] == 0) return false;
    }
  }

 private:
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
      if (v != 0) Insert(v);
    }
  }

  std::vector<uint64_t> slots_;  // 0 marks a free slot
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace pvx
