#include "base/places.h"

#include <gtest/gtest.h>

#include "base/subfolders.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::TempFolder;
using test::W1251;

TEST(PlacesTest, FindsFilesAndFoldersWhateverTheirLetterCase) {
  TempFolder dir;
  dir.Write("basedefault/sentlist.dat", "s");
  dir.Write("pvx.INI", "x");
  dir.Write("БАЗАFOO/x", "");
  Places places(dir.path());
  EXPECT_EQ(places.StoredFile("Default", kSentList), dir.path() / "basedefault" / "sentlist.dat");
  EXPECT_EQ(places.SettingsFile(), dir.path() / "pvx.INI");
  // Missing files are spelt as the program creates them.
  EXPECT_EQ(places.StoredFile("Default", kWordList), dir.path() / "basedefault" / "WordList.dat");
  EXPECT_EQ(places.AppFile(kSentBackup), dir.path() / "SentList.BAK");
  // Cyrillic letters are matched without regard to case too; the disk holds UTF-8 names.
  EXPECT_EQ(places.Resolve(dir.path(), W1251("базаfoo")), dir.path() / "БАЗАFOO");
  EXPECT_EQ(places.StoredBase(W1251("Ёлка")), dir.path() / "BaseЁлка");
}

TEST(PlacesTest, PrefersTheExactSpelling) {
  TempFolder dir;
  dir.Write("BaseX/a", "");
  dir.Write("basex/a", "");
  Places places(dir.path());
  EXPECT_EQ(places.StoredBase("X"), dir.path() / "BaseX");
  EXPECT_EQ(places.StoredBase("x"), dir.path() / "BaseX");  // neither spelt so: the smallest
}

TEST(PlacesTest, NamesThatLeaveTheFolderGiveNoStoredBase) {
  Places places("/app");
  const std::string_view names[] = {"/etc", "..", ".", "a/b", "a\\b", "../x",
                                    std::string_view("a\0b", 3)};
  for (std::string_view name : names) {
    EXPECT_FALSE(places.StoredBase(name)) << name;
    EXPECT_FALSE(places.StoredFile(name, kSentList)) << name;
  }
  // A name that only starts with dots is an ordinary folder name.
  EXPECT_EQ(places.StoredBase("..x"), std::filesystem::path("/app/Base..x"));
  EXPECT_EQ(places.StoredBase(""), std::filesystem::path("/app/Base"));
}

TEST(PlacesTest, TheApplicationFolderHoldsTheRunningProgram) {
  const auto folder = ExecutableFolder();
  EXPECT_TRUE(folder.is_absolute());
  EXPECT_TRUE(std::filesystem::exists(folder / "core_tests"));
}

TEST(SubfoldersTest, ListsImmediateSubfoldersInWindows1251) {
  TempFolder dir;
  dir.Write("BaseDefault/SentList.dat", "");
  dir.Write("BaseДом/deeper/x", "");
  dir.Write("Base日本/x", "");  // Windows-1251 cannot hold this name
  dir.Write("file.txt", "");
  const std::string root = dir.path().string();
  EXPECT_EQ(ListSubfolders(dir.path()),
            (std::vector<std::string>{root + "/BaseDefault", W1251(root + "/BaseДом")}));
  EXPECT_TRUE(ListSubfolders(dir / "missing").empty());
}

}  // namespace
}  // namespace pvx
