// A file given as pieces: long runs stand where they are, short ones and new text are copied,
// and the bytes come out in order.
#include "common/file_pieces.h"

#include <gtest/gtest.h>

namespace pvx {
namespace {

TEST(FilePieces, LongRunsStandShortOnesAreCopied) {
  const std::string big(100000, 'x');
  const std::string small = "abc";
  FilePieces pieces;
  pieces.AddRun(std::string_view(big).substr(0, 70000));
  pieces.AddText("new\r\n");
  pieces.AddRun(small);
  pieces.AddRun({});
  pieces.AddText("");
  pieces.AddRun(std::string_view(big).substr(1000, 65536));
  pieces.AddText("end");

  const std::vector<std::string_view> views = pieces.Views();
  ASSERT_EQ(views.size(), 4u);  // the run, "new\r\nabc", the run, "end"
  EXPECT_EQ(views[0].data(), big.data());
  EXPECT_EQ(views[1], "new\r\nabc");
  EXPECT_EQ(views[2].data(), big.data() + 1000);
  EXPECT_EQ(views[3], "end");
  EXPECT_EQ(pieces.Joined(), big.substr(0, 70000) + "new\r\nabc" + big.substr(1000, 65536) + "end");

  pieces.Clear();
  EXPECT_TRUE(pieces.Views().empty());
  EXPECT_EQ(pieces.Joined(), "");
}

}  // namespace
}  // namespace pvx
