// Lines as views into a file's bytes follow the same line rules as lines copied out of them.
#include "common/line_list.h"

#include <gtest/gtest.h>

namespace pvx {
namespace {

TEST(LineList, ViewsSplitAsLinesDo) {
  const std::string cases[] = {
      "",         "a",          "a\r\n", "a\r\nb",       "a\rb\r\n", "\r\n",    "\r\n\r\n",
      "a\nb\r\n", "a\r\r\nb\r", "\r",    "x\r\n\r\ny\n", "\n",       "a\r\n\n",
      "a\n",      "a\nb",       "\r\r",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Lines lines = SplitLines(bytes);
    const std::vector<std::string_view> views = ViewLines(bytes);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), lines);
    EXPECT_EQ(CountLines(bytes), lines.size());
    const LineList fromLines(lines), fromViews(views);
    ASSERT_EQ(fromLines.size(), fromViews.size());
    for (size_t i = 0; i < fromLines.size(); ++i) EXPECT_EQ(fromLines[i], fromViews[i]);
  }
}

TEST(LineList, AFileWithoutAnyCrEndsItsLinesWithLf) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\nb\r\n", {"a\nb"}},  // one CR anywhere: a lone LF is part of a line
      {"\n", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(SplitLines(c.bytes), c.lines);
    LineReader reader(c.bytes);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_FALSE(reader.EndsInCrLf() && HasLfLineEnds(c.bytes));
  }
  EXPECT_TRUE(HasLfLineEnds("a\nb"));
  EXPECT_FALSE(HasLfLineEnds("a\r\nb\n"));
  EXPECT_FALSE(HasLfLineEnds("ab"));
}

}  // namespace
}  // namespace pvx
