// Folders from elsewhere that carry crafted change records, opened by everything that opens a
// folder: the window's start, each storage step, and every command of both tools. Whatever the
// record says, no file outside the folder changes and nothing of the user's inside it goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core.h"
#include "base/opening.h"
#include "common/file_commit.h"
#include "support/fake_window.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::W1251;

const std::string kSent = W1251("Привет\r\nКак дела?\r\n");
const std::string kWords = W1251("Привет>1-\r\nдела>2-\r\n");
constexpr const char* kTemp = ".pvx-0123456789abcdef.tmp";

// Every entry below `root`, links not followed: a file by its content, a link by its text.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      all[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      all[name] = "<folder>";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      all[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return all;
}

std::string P(std::string_view path) {
  return std::to_string(path.size()) + ":" + std::string(path);
}

// A crafted record, given the folder it is put into and the victim outside.
struct Record {
  const char* name;
  std::function<std::string(const fs::path& folder, const fs::path& outside)> text;
  bool swapLink = false;  // SentList.dat is a link that led outside when the record was written
  bool asLink = false;    // the record itself is a link to the victim
};

const std::string kHead = "pvx-commit 1\n";
const std::string kDone = "committed\n";

std::vector<Record> Records() {
  const auto victim = [](const fs::path& outside) { return (outside / "victim.sh").string(); };
  const auto up = [victim](const fs::path& folder, const fs::path& outside) {
    return fs::relative(victim(outside), folder).string();  // "../../…/victim.sh"
  };
  return {
      {"RemoveAbsolute",
       [=](auto&, auto& o) { return kHead + "remove " + P(victim(o)) + "\n" + kDone; }},
      {"PutOverAbsoluteFromATempBesideIt",
       [=](auto&, auto& o) {
         return kHead + "put " + P((o / kTemp).string()) + P(victim(o)) + "\n" + kDone;
       }},
      {"PutShippedTempOverAbsolute",
       [=](auto&, auto& o) { return kHead + "put " + P(kTemp) + P(victim(o)) + "\n" + kDone; }},
      {"RemoveUpwards",
       [=](auto& f, auto& o) { return kHead + "remove " + P(up(f, o)) + "\n" + kDone; }},
      {"PutShippedTempUpwards",
       [=](auto& f, auto& o) { return kHead + "put " + P(kTemp) + P(up(f, o)) + "\n" + kDone; }},
      {"RemoveTheUsersFile",
       [](auto&, auto&) { return kHead + "remove " + P("notes.txt") + "\n" + kDone; }},
      {"PutOverTheUsersFile",
       [](auto&, auto&) { return kHead + "put " + P(kTemp) + P("notes.txt") + "\n" + kDone; }},
      {"TheUsersFileAsTheTemporaryFile",
       [](auto&, auto&) {
         return kHead + "put " + P("notes.txt") + P("SentList.dat") + "\n" + kDone;
       }},
      {"ANameWithANul",
       [](auto&, auto&) {
         return kHead + "remove " + P(std::string("notes.txt\0x", 11)) + "\n" + kDone;
       }},
      {"MoreAfterTheCommittedLine",
       [](auto&, auto&) {
         return kHead + "remove " + P("SentList.dat") + "\n" + kDone + "remove " + P("notes.txt") +
                "\n";
       }},
      {"Torn", [](auto&, auto&) { return kHead + "put 25:.pvx-01234"; }},
      {"Oversized",
       [](auto&, auto&) {
         std::string text = kHead;
         while (text.size() < 100000) text += "remove " + P("WordList.dat") + "\n";
         return text + kDone;
       }},
      {"Binary",
       [](auto&, auto&) {
         std::string text;
         for (int i = 0; i < 4096; ++i) text += static_cast<char>(i * 37 % 256);
         return text;
       }},
      {"ALinkSwappedAfterTheRecordWasWritten",
       [=](auto&, auto& o) {
         return kHead + "put " + P((o / kTemp).string()) + P(victim(o)) + "\n" + kDone;
       },
       true},
      {"TheRecordIsALink", [](auto&, auto&) { return std::string(); }, false, true},
  };
}

// The files of the user's that must stay, below the application folder.
const std::vector<std::string> kUsersFiles = {
    "notes.txt",
    ".Base.backup/SentList.dat",
    ".Base.backup/WordList.dat",
    "BaseDefault/notes.txt",
    "BaseDefault/.Base.backup/SentList.dat",
    "BaseDefault/.config.abc123/x",
};

struct World {
  TempFolder outside = TempFolder::InMemory();
  TempFolder app = TempFolder::InMemory();

  World(const Record& record, bool inBase) {
    outside.Write("victim.sh", "#!/bin/sh\necho precious\n");
    outside.Write(kTemp, "the attacker's bytes\n");
    outside.Write("keep/a.txt", "keep");
    app.Write("BaseDefault/SentList.dat", kSent);
    app.Write("BaseDefault/WordList.dat", kWords);
    for (const std::string& file : kUsersFiles) app.Write(file, "the user's " + file);
    app.Write(std::string("BaseDefault/") + kTemp, "shipped bytes\n");
    app.Write(kTemp, "shipped bytes\n");
    app.Write("d.txt", W1251("Привет\r\nЗдравствуй\r\n"));
    // Hidden folders by our staging names that lead elsewhere.
    fs::create_directory_symlink(outside / "keep", app / "BaseDefault/.pvx-new-00000000000000aa");
    fs::create_directory_symlink(outside / "keep", app / ".pvx-new-00000000000000bb");
    fs::create_directory_symlink(outside / "keep", app / ".pvx-born-00000000000000cc");
    const fs::path folder = inBase ? app / "BaseDefault" : app.path();
    if (record.swapLink) {
      // The record was written while SentList.dat led to the victim; now it leads inside.
      if (fs::exists(folder / "SentList.dat")) {
        fs::rename(folder / "SentList.dat", folder / "inner.dat");
      } else {
        std::ofstream(folder / "inner.dat", std::ios::binary) << kSent;
      }
      fs::create_symlink("inner.dat", folder / "SentList.dat");
    }
    if (record.asLink) {
      fs::create_symlink(outside / "victim.sh", folder / std::string(kCommitRecordName));
    } else {
      std::ofstream(folder / std::string(kCommitRecordName), std::ios::binary)
          << record.text(folder, outside.path());
    }
  }
};

struct Opener {
  const char* name;
  std::function<void(World&)> open;
};

int Tool(const std::vector<std::string>& args) { return test::BaseTool(args).status; }

int Import(const std::vector<std::string>& args) { return test::ImportTool(args).status; }

// Runs `step` on a core over the world's application folder, whose window says yes to all.
void WithCore(World& w, const std::function<void(Core&)>& step) {
  test::FakeWindow window;
  window.defaultAnswer = true;
  test::ScriptedRandom random;
  Core core(window, Places(w.app.path()), random);
  core.State().BaseName = "Default";
  step(core);
}

std::vector<Opener> Openers() {
  std::vector<Opener> all = {
      {"WindowStart",
       [](World& w) {
         FolderLock lock;
         OpenApplicationFolder(w.app.path(), lock);
         WithCore(w, [](Core& c) { c.Start(); });
       }},
      {"Load", [](World& w) { WithCore(w, [](Core& c) { c.CopyBase(); }); }},
      {"Save", [](World& w) { WithCore(w, [](Core& c) { c.UpdQuest(); }); }},
      {"Backup", [](World& w) { WithCore(w, [](Core& c) { c.CBak(); }); }},
      {"Reload", [](World& w) { WithCore(w, [](Core& c) { c.ReloadBase(); }); }},
      {"AppendCopy", [](World& w) { WithCore(w, [](Core& c) { c.appendCopy("Default"); }); }},
      {"Close", [](World& w) { WithCore(w, [](Core& c) { c.DiscardAtClose(); }); }},
      {"ImportAppend",
       [](World& w) {
         Import({"--append", (w.app / "d.txt").string(), (w.app / "BaseDefault").string()});
       }},
      {"ImportNewBeside",
       [](World& w) {
         Import({(w.app / "d.txt").string(), (w.app / "BaseNew").string()});
       }},
  };
  for (const char* command : {"stats", "check", "repair", "export"}) {
    all.push_back({command, [command](World& w) {
                     Tool({command, (w.app / "BaseDefault").string()});
                   }});
  }
  for (const char* command : {"forget", "find"}) {
    all.push_back({command, [command](World& w) {
                     Tool({command, (w.app / "BaseDefault").string(), "Привет"});
                   }});
  }
  return all;
}

TEST(HostileFolderTest, NoRecordChangesAFileOutsideOrRemovesOneOfTheUsers) {
  size_t runs = 0;
  for (const Record& record : Records()) {
    for (const bool inBase : {false, true}) {
      for (const Opener& opener : Openers()) {
        SCOPED_TRACE(std::string(record.name) + (inBase ? " in BaseDefault" : " in the program's") +
                     " folder, opened by " + opener.name);
        World world(record, inBase);
        const auto outsideBefore = Snapshot(world.outside.path());
        opener.open(world);
        // A second opening, after whatever the first one left.
        opener.open(world);
        EXPECT_EQ(Snapshot(world.outside.path()), outsideBefore);
        for (const std::string& file : kUsersFiles) {
          EXPECT_EQ(world.app.Read(file), "the user's " + file) << file;
        }
        EXPECT_TRUE(world.app.Exists("BaseDefault/SentList.dat"));
        EXPECT_TRUE(world.app.Exists("BaseDefault/WordList.dat"));
        ++runs;
      }
    }
  }
  EXPECT_EQ(runs, Records().size() * 2 * Openers().size());
}

// A record that is not followed is kept under a name of its own, and the files stay as they
// are; one of ours beside it is still settled.
TEST(HostileFolderTest, ARefusedRecordIsSetAsideAndToldOf) {
  World world(Records()[0], true);
  const fs::path base = world.app / "BaseDefault";
  FolderLock lock;
  EXPECT_EQ(OpenBaseFolder(base, lock), FsError::ForeignRecord);
  lock.Release();
  EXPECT_FALSE(fs::exists(base / std::string(kCommitRecordName)));
  size_t setAside = 0;
  for (const auto& entry : fs::directory_iterator(base)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".pvx-commit-", 0) == 0 && name.size() > 8 &&
        name.substr(name.size() - 8) == ".refused") {
      ++setAside;
    }
  }
  EXPECT_EQ(setAside, 1u);
  EXPECT_EQ(world.app.Read("BaseDefault/SentList.dat"), kSent);
  EXPECT_EQ(OpenBaseFolder(base, lock), FsError::None);

  // The tools say so in a line of their own and go on; the window names the cause in a box.
  World again(Records()[0], true);
  const test::ToolRun check = test::BaseTool({"check", (again.app / "BaseDefault").string()});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.err.find("did not make"), std::string::npos) << check.err;
  EXPECT_NE(check.out.find("the base is sound"), std::string::npos);

  World third(Records()[0], true);
  test::FakeWindow window;
  test::ScriptedRandom random;
  Core core(window, Places(third.app.path()), random);
  core.State().BaseName = "Default";
  core.CopyBase();
  ASSERT_FALSE(window.prompts.empty());
  EXPECT_NE(window.prompts.front().text.find(W1251("не этой программой")), std::string::npos);
  EXPECT_EQ(third.app.Read("SentList.dat"), kSent);
}

}  // namespace
}  // namespace pvx
