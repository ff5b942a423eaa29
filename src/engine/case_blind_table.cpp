#include "engine/case_blind_table.h"

#include <array>
#include <cstring>
#include <utility>

#include "common/cp1251.h"

namespace pvx {

const std::array<unsigned char, 256>& LowerCaseTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      t[c] = static_cast<unsigned char>(ToLower1251(static_cast<char>(c)));
    }
    return t;
  }();
  return table;
}

namespace {

constexpr uint64_t kBytes80 = 0x8080808080808080ULL;

// Eight characters folded so that two that are equal regardless of case come out equal: an
// ASCII or Russian letter is lower-cased by setting its 0x20 bit, and every character from 128
// to 191 (where the other letter pairs of the code page lie) becomes 191. Other characters may
// fold together too, which only costs a comparison.
uint64_t Fold(uint64_t block) {
  const uint64_t middle = block & ~(block << 1) & kBytes80;  // bytes 10xxxxxx
  const uint64_t mask = (middle >> 7) * 0xFF;
  return ((block | 0x2020202020202020ULL) & ~mask) | (0xBFBFBFBFBFBFBFBFULL & mask);
}

uint64_t Load(const char* p, size_t n) {
  uint64_t block = 0;
  std::memcpy(&block, p, n);
  return block;
}

}  // namespace

uint32_t CaseBlindTable::Hash(std::string_view text) {
  const char* p = text.data();
  size_t left = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ left;
  auto mix = [&h](uint64_t block) {
    h = (h ^ Fold(block)) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
  };
  if (left >= 8) {
    // Eight characters at a time, the last eight read whole, overlapping those before them.
    const char* const last = p + left - 8;
    for (; p < last; p += 8) mix(Load(p, 8));
    mix(Load(last, 8));
  } else if (left >= 4) {
    mix(Load(p, 4) | Load(p + left - 4, 4) << 32);
  } else if (left > 0) {
    mix(Load(p, 1) | Load(p + left / 2, 1) << 8 | Load(p + left - 1, 1) << 16);
  }
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

bool CaseBlindTable::Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Most texts compared are equal as they stand: eight characters at a time, the last eight
  // read whole; a text of four to seven as two overlapping fours.
  const size_t n = a.size();
  if (n >= 8) {
    bool same = true;
    for (size_t i = 0; i + 8 < n && same; i += 8) {
      same = Load(a.data() + i, 8) == Load(b.data() + i, 8);
    }
    if (same && Load(a.data() + n - 8, 8) == Load(b.data() + n - 8, 8)) return true;
  } else if (n >= 4 && Load(a.data(), 4) == Load(b.data(), 4) &&
             Load(a.data() + n - 4, 4) == Load(b.data() + n - 4, 4)) {
    return true;
  }
  const auto& lower = LowerCaseTable();
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    if (Load(a.data() + i, 8) == Load(b.data() + i, 8)) continue;
    for (size_t k = i; k < i + 8; ++k) {
      if (lower[static_cast<unsigned char>(a[k])] != lower[static_cast<unsigned char>(b[k])]) {
        return false;
      }
    }
  }
  for (; i < a.size(); ++i) {
    if (lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

void CaseBlindTable::Clear() {
  slots_.clear();
  mask_ = 0;
  count_ = 0;
}

void CaseBlindTable::Reserve(size_t count) {
  if (count * 2 > slots_.size()) Rebuild(count * 2);
}

void CaseBlindTable::Grow() { Rebuild(slots_.empty() ? 16 : slots_.size() * 2); }

void CaseBlindTable::Rebuild(size_t capacity) {
  size_t size = 16;
  while (size < capacity) size *= 2;
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
  mask_ = size - 1;
  for (const Slot& s : old) {
    if (s.number == kNone) continue;
    size_t i = s.hash & mask_;
    while (slots_[i].number != kNone) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

}  // namespace pvx
