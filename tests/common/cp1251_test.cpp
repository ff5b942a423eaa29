#include "common/cp1251.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Utf8ToCp1251("a\xFF" "b"), "a?b");
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(Cp1251Test, LetterCaseCoversLatinAndCyrillic) {
  EXPECT_EQ(Lower1251(Utf8ToCp1251("ПРИВЕТ Ёж ABC їЇ 123")), Utf8ToCp1251("привет ёж abc її 123"));
  EXPECT_EQ(ToUpper1251(Utf8ToCp1251("ё")[0]), Utf8ToCp1251("Ё")[0]);
  EXPECT_TRUE(EqualNoCase1251(Utf8ToCp1251("МиР"), Utf8ToCp1251("мИр")));
  EXPECT_FALSE(EqualNoCase1251("ab", "abc"));
}

}  // namespace
}  // namespace pvx
