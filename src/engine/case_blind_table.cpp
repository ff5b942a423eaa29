#include "engine/case_blind_table.h"

#include <array>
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

uint32_t CaseBlindTable::Hash(std::string_view text) {
  // Eight lower-cased letters at a time, each block folded in by a multiplication.
  const auto& lower = LowerCaseTable();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ left;
  auto mix = [&h](uint64_t block) {
    h = (h ^ block) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
  };
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t block = 0;
    for (int i = 0; i < 8; ++i) block |= uint64_t{lower[p[i]]} << (8 * i);
    mix(block);
  }
  if (left > 0) {
    uint64_t block = 0;
    for (size_t i = 0; i < left; ++i) block |= uint64_t{lower[p[i]]} << (8 * i);
    mix(block);
  }
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

bool CaseBlindTable::Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& lower = LowerCaseTable();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] &&
        lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])]) {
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
