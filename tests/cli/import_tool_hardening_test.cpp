// The headless tool on a hostile machine: names too long or nearly so, a file where a folder
// should be, a base another run is writing, base files that are private, another user's,
// read-only or symbolic links, and what killed runs left behind. Each case says what it meets
// and changes no file it may not change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/import_tool.h"
#include "common/folder_lock.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::W1251;

using test::ImportTool;
using test::ToolRun;

const std::string kDialogue = W1251("Какая сегодня погода\r\nСолнечная\r\n");
const std::string kSent = W1251("Привет\r\n");
const std::string kWords = W1251("Привет>1-\r\n");

class ImportToolHardening : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("talk.txt", kDialogue);
    dir.Write("Base/SentList.dat", kSent);
    dir.Write("Base/WordList.dat", kWords);
  }
  ToolRun Append(const fs::path& folder) {
    return ImportTool({"--append", (dir / "talk.txt").string(), folder.string()});
  }
  ToolRun New(const fs::path& folder) {
    return ImportTool({(dir / "talk.txt").string(), folder.string()});
  }

  TempFolder dir;
};

struct stat Stat(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st;
}

TEST_F(ImportToolHardening, NamesAndPlacesAreToldByTheirRealCause) {
  dir.Write("file", "a file");
  struct Case {
    const char* what;
    ToolRun run;
    const char* message;
  };
  const Case cases[] = {
      {"append onto a regular file", Append(dir / "file"), "is not a folder"},
      {"a new base of 256 bytes", New(dir / std::string(256, 'n')), "the name is too long"},
      {"a new base inside a file", New(dir / "file" / "Base"),
       "a part of the path is not a folder"},
      {"a new base where one is", New(dir / "Base"), "exists already"},
      {"append into a missing folder", Append(dir / "none"), "does not exist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run.status, 1) << c.what;
    EXPECT_NE(c.run.err.find(c.message), std::string::npos) << c.what << ": " << c.run.err;
  }
  EXPECT_EQ(dir.Read("file"), "a file");
  EXPECT_EQ(dir.Read("Base/SentList.dat"), kSent);
}

TEST_F(ImportToolHardening, ANameThatFitsTheFileSystemIsMadeWhateverItsLength) {
  // 248 bytes: the folder it is staged in has a short name of its own.
  const fs::path folder = dir / std::string(248, 'n');
  const ToolRun r = New(folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder / "SentList.dat"));
  EXPECT_TRUE(fs::exists(folder / "WordList.dat"));
}

TEST_F(ImportToolHardening, ABaseAnotherRunIsWritingIsNotWrittenAndTheRunFails) {
  FolderLock other;
  ASSERT_EQ(other.Take(dir / "Base"), FsError::None);
  const ToolRun r = Append(dir / "Base");  // waits a little, then gives up
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("locked by another run"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("Base/SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("Base/WordList.dat"), kWords);
  other.Release();
  EXPECT_EQ(Append(dir / "Base").status, 0);
}

TEST_F(ImportToolHardening, AppendingKeepsPermissionBitsOwnerAndLinks) {
  // A private base, a keyword list that is a link into another folder.
  ::chmod((dir / "Base/SentList.dat").c_str(), 0600);
  dir.Write("elsewhere/words.dat", kWords);
  ::chmod((dir / "elsewhere/words.dat").c_str(), 0640);
  fs::remove(dir / "Base/WordList.dat");
  fs::create_symlink("../elsewhere/words.dat", dir / "Base/WordList.dat");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((dir / "Base/SentList.dat").c_str(), 65534, 65534), 0);
  }

  const ToolRun r = Append(dir / "Base");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.Read("Base/SentList.dat"), kSent);
  EXPECT_EQ(Stat(dir / "Base/SentList.dat").st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(Stat(dir / "Base/SentList.dat").st_uid, 65534u);
  }
  EXPECT_TRUE(fs::is_symlink(dir / "Base/WordList.dat"));
  EXPECT_NE(dir.Read("elsewhere/words.dat"), kWords);  // the file the link names was written
  EXPECT_EQ(Stat(dir / "elsewhere/words.dat").st_mode & 07777, 0640u);
}

TEST_F(ImportToolHardening, AReadOnlyBaseFileIsNotReplaced) {
  ::chmod((dir / "Base/WordList.dat").c_str(), 0444);
  const ToolRun r = Append(dir / "Base");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("Base/SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("Base/WordList.dat"), kWords);
}

TEST_F(ImportToolHardening, WhatKilledRunsLeftGoesWithTheNextRun) {
  // A killed append: a record of a commit that was not made, and temporary files (of this
  // version and of earlier ones). A killed new base: its staging folder beside the target.
  dir.Write("Base/.pvx-commit", "pvx-commit 1\nput 25:.pvx-00000000000000aa.tmp12:SentList.dat\n");
  dir.Write("Base/.pvx-00000000000000aa.tmp", "half a sentence list");
  dir.Write("Base/.WordList.dat.0123456789abcdef.tmp", std::string(100000, 'x'));
  dir.Write(".pvx-new-00000000000000bb/SentList.dat", "half a new base");
  ASSERT_EQ(Append(dir / "Base").status, 0);
  std::vector<std::string> inBase;
  for (const auto& e : fs::directory_iterator(dir / "Base")) {
    inBase.push_back(e.path().filename().string());
  }
  std::sort(inBase.begin(), inBase.end());
  EXPECT_EQ(inBase, (std::vector<std::string>{"SentList.bk1", "SentList.dat", "WordList.bk1",
                                              "WordList.dat"}));
  ASSERT_EQ(New(dir / "BaseNew").status, 0);
  EXPECT_FALSE(dir.Exists(".pvx-new-00000000000000bb"));
}

}  // namespace
}  // namespace pvx
