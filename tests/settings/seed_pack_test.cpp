// Packing a base into the seed container, and the container unpacking into the same base.
#include "settings/seed_pack.h"

#include <gtest/gtest.h>

#include "support/core_fixture.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::W1251;

// The container starts with "//", then the keyword lines, then "//", then the sentence lines as
// given, their own "//" and trailing empty line included. A keyword line that is itself "//" makes
// SeedContainer give nothing.
TEST(SeedPack, KeywordsThenSentencesBetweenMarks) {
  EXPECT_EQ(SeedContainer({"a>1-", "b>1-2-"}, {"x", "//", ""}),
            (Lines{"//", "a>1-", "b>1-2-", "//", "x", "//", ""}));
  EXPECT_FALSE(SeedContainer({"a>1-", "//"}, {"x"}).has_value());
}

// Builds a base from a four-line dialogue with the import tool, then packs it into PVX.ini.
// Loading then gives BaseDefault and the working SentList.dat byte for byte equal to the built
// files, and the first-run message appears. Packing from a missing folder fails and leaves no ini
// behind.
TEST(SeedPack, TheProgramUnpacksTheBaseTheToolBuilt) {
  CoreFixture f;
  f.dir.Write("d.txt", W1251("Как твои дела сегодня?\r\nОтлично!\r\nА погода хорошая?\r\n"
                             "Хорошая, тёплая\r\n"));
  const test::ToolRun built = test::ImportTool(
      {"--two-keys", "--repeat-check", (f.dir / "d.txt").string(), (f.dir / "built").string()});
  ASSERT_EQ(built.status, 0) << built.err;
  std::string error;
  ASSERT_TRUE(PackSeed(f.dir / "built", f.dir / "PVX.ini", error)) << error;

  // The files compared below are only checked after this load, which reads the packed ini.
  f.core.LoadProperties();

  EXPECT_EQ(f.dir.Read("BaseDefault/SentList.dat"), f.dir.Read("built/SentList.dat"));
  EXPECT_EQ(f.dir.Read("BaseDefault/WordList.dat"), f.dir.Read("built/WordList.dat"));
  EXPECT_EQ(f.dir.Read("SentList.dat"), f.dir.Read("built/SentList.dat"));
  EXPECT_NE(f.core.Transcript().find(W1251("Это первый запуск PVX.")), std::string::npos);

  EXPECT_FALSE(PackSeed(f.dir / "missing", f.dir / "other.ini", error));
  EXPECT_FALSE(f.dir.Exists("other.ini"));
}

}  // namespace
}  // namespace pvx
