#include "common/cp1251.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pvx {
namespace {

TEST(Cp1251Test, RoundTripsEveryDefinedByte) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;  // the one byte the code page leaves undefined
    const std::string one(1, static_cast<char>(b));
    bool lossy = true;
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one), &lossy), one) << b;
    EXPECT_FALSE(lossy) << b;
  }
}

TEST(Cp1251Test, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  bool lossy = false;
  EXPECT_EQ(Utf8ToCp1251("при\xE4\xB8\xAD вет \xF0\x9F\x98\x80!", &lossy),
            Utf8ToCp1251("при") + "? " + Utf8ToCp1251("вет") + " ?!");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(Utf8ToCp1251("a\xFF"
                         "b"),
            "a?b");
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
  EXPECT_EQ(Cp1251ToUtf8("a\x98" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(Cp1251Test, LetterCaseCoversLatinAndCyrillic) {
  EXPECT_EQ(Lower1251(Utf8ToCp1251("ПРИВЕТ Ёж ABC їЇ 123")), Utf8ToCp1251("привет ёж abc її 123"));
  EXPECT_EQ(ToUpper1251(Utf8ToCp1251("ё")[0]), Utf8ToCp1251("Ё")[0]);
  EXPECT_TRUE(EqualNoCase1251(Utf8ToCp1251("МиР"), Utf8ToCp1251("мИр")));
  EXPECT_FALSE(EqualNoCase1251("ab", "abc"));
}

// The evidence of UTF-8, weighed sixteen bytes at a time where it can be, counts as one byte
// or character at a time does, whatever the mix of code page letters, UTF-8 characters,
// continuation bytes and broken sequences, and wherever the sixteen-byte steps fall.
TEST(Cp1251Test, WeighingUtf8CountsAsOneCharacterAtATime) {
  const auto reference = [](std::string_view s) {
    Utf8Evidence e;
    for (size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      const size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
      if (len == 1) {
        ++i;
      } else if (len > 1 && i + len <= s.size() && IsValidUtf8(s.substr(i, len))) {
        ++e.multiByte;
        i += len;
      } else {
        ++e.badBytes;
        ++i;
      }
    }
    return e;
  };
  const std::string pieces[] = {"a",
                                " ",
                                "\r\n",
                                "\xE0",
                                "\xC2",
                                "\xF0",
                                "\xB8",
                                "\x97",
                                "\xD0\xB4",
                                "\xE2\x80\x94",
                                "\xF0\x9F\x98\x80",
                                "\xED\xA0\x80",
                                "\xC0\xAF",
                                "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7"};
  std::mt19937 rng(20);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 200)(rng);
    // Rounds differ in how often each piece comes, from plain code page text to UTF-8.
    std::vector<int> weights;
    for (size_t k = 0; k < std::size(pieces); ++k) {
      weights.push_back(std::uniform_int_distribution<int>(0, 4)(rng) == 0 ? 0 : 1 + round % 7);
    }
    weights.back() += 20;
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    for (int k = 0; k < length; ++k) text += pieces[pick(rng)];
    SCOPED_TRACE(round);
    const Utf8Evidence fast = WeighUtf8(text), slow = reference(text);
    EXPECT_EQ(fast.multiByte, slow.multiByte);
    EXPECT_EQ(fast.badBytes, slow.badBytes);
  }
}

}  // namespace
}  // namespace pvx
