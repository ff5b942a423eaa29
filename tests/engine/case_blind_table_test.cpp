// The case-blind table: texts equal regardless of letter case find one another, whatever their
// length, and only those.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "engine/case_blind_table.h"

namespace pvx::test {
namespace {

TEST(CaseBlindTable, CharactersEqualRegardlessOfCaseHashAlike) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
      const bool equal = ToLower1251(a[0]) == ToLower1251(b[0]);
      ASSERT_EQ(CaseBlindTable::Equal(a, b), equal) << x << " " << y;
      if (equal) {
        ASSERT_EQ(CaseBlindTable::Hash(a), CaseBlindTable::Hash(b)) << x << " " << y;
      }
    }
  }
}

// Random texts of every character, stored, then looked up in another letter case, and with
// one character changed.
TEST(CaseBlindTable, FindsEveryStoredTextInAnyCaseAndNothingElse) {
  std::mt19937 rng(3);
  std::vector<std::string> texts;
  CaseBlindTable table;
  auto textOf = [&texts](uint32_t i) -> std::string_view { return texts[i]; };
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    const size_t length = std::uniform_int_distribution<size_t>(0, 40)(rng);
    for (size_t i = 0; i < length; ++i) {
      text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
    uint32_t& number = table.Put(text, textOf);
    if (number == CaseBlindTable::kNone) {
      texts.push_back(text);
      number = static_cast<uint32_t>(texts.size() - 1);
    }
  }
  for (uint32_t i = 0; i < texts.size(); ++i) {
    std::string other = texts[i];
    for (char& c : other) c = (rng() & 1) ? ToUpper1251(c) : ToLower1251(c);
    ASSERT_EQ(table.Find(other, textOf), table.Find(texts[i], textOf));
    ASSERT_TRUE(EqualNoCase1251(texts[table.Find(other, textOf)], other));
    if (other.empty()) continue;
    other[other.size() / 2] ^= 0x01;  // never the same letter in another case
    const uint32_t found = table.Find(other, textOf);
    if (found != CaseBlindTable::kNone) {
      ASSERT_TRUE(EqualNoCase1251(texts[found], other));
    }
  }
  EXPECT_EQ(table.Size(), texts.size());
}

}  // namespace
}  // namespace pvx::test
