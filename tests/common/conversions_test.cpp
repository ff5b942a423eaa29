/*
 * Checks the text-to-number and number-to-text helpers and the field and line reader against
 * tables of inputs and expected results. LeadingNumber reads loosely: blanks inside a number are
 * skipped and reading stops at the first other character, so "1 2 3" gives 123 and "abc" gives 0.
 * WholeNumber is stricter, taking one number with only blanks around it and rounding halves to
 * even. NumberForm output is read back through LeadingNumber to show the two agree, and the local
 * Fields helper drains a TextReader so each case compares a whole list of fields.
 */
#include "common/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pvx {
namespace {

// One input text and the value expected from it; the rounding test reuses it by passing the text
// through LeadingNumber first.
struct NumberCase {
  const char* text;
  double value;
};

TEST(LeadingNumberTest, ReadsTheNumberAtTheStart) {
  const NumberCase cases[] = {
      {"11", 11},         {" 11.25", 11.25},   {"1 2 3", 123},     {"- 4", -4},
      {"+7x", 7},         {"12abc", 12},       {"abc", 0},         {"", 0},
      {".5", 0.5},        {"5.", 5},           {"1e3", 1000},      {"2E-1", 0.2},
      {"1e", 1},          {"1e+", 1},          {"1,5", 1},         {"16128", 16128},
      {"-", 0},           {".", 0},            {"1.0", 1},         {"  1  .  5", 1.5},
  };
  // EXPECT_DOUBLE_EQ allows a few units in the last place, and streaming the text names the
  // failing case in the report.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// Out-of-range exponents saturate rather than overflow: 1e999 stays finite yet above 1e300, its
// negative stays below -1e300, and 1e-999 comes out as exactly zero.
TEST(LeadingNumberTest, HugeExponentsGiveNoInfinity) {
  EXPECT_TRUE(std::isfinite(LeadingNumber("1e999")));
  EXPECT_GT(LeadingNumber("1e999"), 1e300);
  EXPECT_LT(LeadingNumber("-1e999"), -1e300);
  EXPECT_EQ(LeadingNumber("1e-999"), 0.0);
}

TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
  const NumberCase cases[] = {{"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"-0.5", 0}, {"-1.5", -2},
                              {"2.4", 2}, {"2.6", 3}, {"-2.6", -3}};
  // Halves go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2, while 2.6 and -2.6 round
  // away from zero as usual.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(LeadingNumber(c.text)), c.value) << c.text;
  // At the edges of int32_t, 2147483647.4 rounds down into range and -2^31 fits exactly; the cases
  // below fall outside the range or are NaN and give a result that tests false.
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt32(-2147483648.0), -2147483647 - 1);
  EXPECT_FALSE(RoundToInt32(2147483647.5));  // rounds to 2^31
  EXPECT_FALSE(RoundToInt32(-2147483649.0));
  EXPECT_FALSE(RoundToInt32(NAN));
}

// Half-even rounding applies here too ("2.5" gives 2, "3.5" gives 4) and an exponent is allowed,
// but trailing text, a second number, a bare sign or exponent, or a value past int32_t gives no
// result.
TEST(WholeNumberTest, NeedsOneNumberWithOnlyBlanksAroundIt) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"1", 1},          {" 1", 1},          {"1 ", 1},           {"\t0\t", 0},
      {"2.5", 2},        {"3.5", 4},         {"-1", -1},          {"+2", 2},
      {"1e1", 10},       {"1.", 1},          {".5", 0},           {"", std::nullopt},
      {" ", std::nullopt}, {"x", std::nullopt}, {"1x", std::nullopt}, {"1 2", std::nullopt},
      {"-", std::nullopt}, {"1e", std::nullopt}, {"3000000000", std::nullopt},
      {"2147483647", 2147483647},
  };
  // Quotes around the text make blank and empty inputs visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(WholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberFormTest, BlankOrMinusThenShortestExactDigits) {
  EXPECT_EQ(NumberForm(11.25), " 11.25");
  EXPECT_EQ(NumberForm(11.0), " 11");
  EXPECT_EQ(NumberForm(0.0), " 0");
  EXPECT_EQ(NumberForm(-0.0), " 0");
  EXPECT_EQ(NumberForm(-2.5), "-2.5");
  EXPECT_EQ(NumberForm(0.1), " 0.1");
  EXPECT_EQ(NumberForm(1e21), " 1000000000000000000000");  // never an exponent
  EXPECT_EQ(NumberForm(NAN), " 0");
  EXPECT_EQ(NumberForm(int32_t{12374977}), " 12374977");
  EXPECT_EQ(NumberForm(int32_t{0}), " 0");
  EXPECT_EQ(NumberForm(int32_t{-7}), "-7");
  EXPECT_EQ(NumberForm(int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(NumberFormSingle(11.3f), " 11.3");
  EXPECT_EQ(NumberFormSingle(11.25f), " 11.25");
}

TEST(NumberFormTest, ReadsBackToTheSameValue) {
  // The shortest digits must still name the double exactly: 1/3 checks no needed digit is dropped,
  // and 1e-7 checks that a small value, written without an exponent, still reads back.
  for (double v : {11.25, 0.1, 1.0 / 3, -123.456, 2160.0, 1e-7}) {
    EXPECT_EQ(LeadingNumber(NumberForm(v)), v) << NumberForm(v);
  }
}

// Calls ReadField until it returns false and collects each field; an empty text gives an empty
// list.
std::vector<std::string> Fields(std::string_view text) {
  TextReader reader(text);
  std::vector<std::string> out;
  std::string field;
  while (reader.ReadField(field)) out.push_back(field);
  return out;
}

// Blanks around a field are trimmed, quotes protect commas and line ends, text after a closing
// quote up to the next separator is dropped, an unclosed quote runs to the end, and a lone CR or
// LF each ends a field; a line end after the final field adds no empty field, but empty lines each
// give one.
TEST(TextReaderTest, FieldReadSplitsAtCommasAndLineEnds) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"Default\r\n 0\r\n", {"Default", "0"}},
      {"  a b  \r\n", {"a b"}},
      {"a,b\r\nc", {"a", "b", "c"}},
      {"\"a, b\"\r\nc", {"a, b", "c"}},
      {"  \"q\" tail,next\r\n", {"q", "next"}},
      {"\"open to the end", {"open to the end"}},
      {"\"two\r\nlines\"\r\nx", {"two\r\nlines", "x"}},
      {"\r\n\r\nz", {"", "", "z"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a,\r\nb", {"a", "", "b"}},
      {"", {}},
      {"x\r\n", {"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fields(c.text), c.fields) << c.text;
}

// After the last field both kinds of read fail and leave the output string as it was rather than
// clearing it.
TEST(TextReaderTest, ReadingPastTheEndFailsAndKeepsTheLastText) {
  TextReader reader("only");
  std::string text;
  EXPECT_TRUE(reader.ReadField(text));
  EXPECT_FALSE(reader.ReadField(text));
  EXPECT_EQ(text, "only");
  EXPECT_FALSE(reader.ReadLine(text));
  EXPECT_EQ(text, "only");
}

TEST(TextReaderTest, LineReadTakesWholeLines) {
  // A CR, alone or followed by LF, ends a line while a lone LF stays inside it, and quotes and
  // commas are kept as text; the final CRLF pair closes one empty line and nothing follows it.
  TextReader reader("// \r\n a, \"b\" \rc\nd\r\n\r\n");
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"// ", " a, \"b\" ", "c\nd", ""}));
}

}  // namespace
}  // namespace pvx
