/*
 * Tests which folder the program works in and how that folder is seeded. ChooseApplicationFolder
 * keeps a writable program folder. When the program folder is read-only, or the program sits in a
 * bin folder beside share/parlovex, it picks the user's data folder from UserDataFolder, making it
 * if need be, or returns a failure text saying why no folder can be had. SeedApplicationFolder
 * then copies a seed container from beside the program or from the shared data into a data folder
 * that has no settings yet, and a Core run there learns and saves in that folder. Write refusals
 * are simulated through an environment, since tests may run as root.
 */
#include "app/app_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "support/core_fixture.h"
#include "support/fault_env.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::FakeWindow;
using test::ScriptedRandom;
using test::TempFolder;
using test::W1251;

// The real file system, where the folders named are read-only to this process: tests run as
// root, whom permission bits do not stop.
class ReadOnlyEnv : public test::FaultEnv {
 public:
  // Paths refused for writing. Making a folder is refused when its parent is listed, so listing
  // the home stops .local from being made under it.
  std::set<fs::path> readOnly;
  FsError MayWrite(const fs::path& path) override {
    if (readOnly.count(path)) return FsError::NoPermission;
    return FaultEnv::MayWrite(path);
  }
  FsError MakeFolder(const fs::path& path) override {
    if (readOnly.count(path.parent_path())) return FsError::NoPermission;
    return FaultEnv::MakeFolder(path);
  }
};

// The seed container that came with the program: a default base of one exchange.
constexpr std::string_view kSeed = "//\r\nпривет>2-\r\n//\r\nпривет\r\nздравствуй\r\n";

// A program folder, a home for its user, and an environment where the program folder may not
// be written.
struct Installation {
  TempFolder root;
  fs::path program = root / "Parlovex";
  fs::path home = root / "home";
  fs::path data = home / ".local/share/Parlovex";
  ReadOnlyEnv env;

  Installation() {
    fs::create_directories(program);
    fs::create_directories(home);
    root.Write("Parlovex/PVX.ini", W1251(kSeed));
    // By default the program folder is the read-only one, which is the case the data folder exists
    // for.
    env.readOnly.insert(program);
  }
  ApplicationFolderChoice Choose() {
    return ChooseApplicationFolder(program, UserDataFolder(nullptr, home.c_str()), env);
  }
  std::set<std::string> ProgramFiles() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(program)) names.insert(e.path().filename());
    return names;
  }
};

TEST(AppFolderTest, AWritableProgramFolderIsTheApplicationFolderAsEver) {
  Installation in;
  in.env.readOnly.clear();
  const ApplicationFolderChoice choice = in.Choose();
  EXPECT_EQ(choice.folder, in.program);
  EXPECT_TRUE(choice.own);
  // The data folder is not even made when the program folder can be used.
  EXPECT_FALSE(fs::exists(in.home / ".local"));
}

TEST(AppFolderTest, AReadOnlyProgramFolderStartsInTheUsersDataFolderOnTheDefaultBase) {
  Installation in;
  const auto before = in.ProgramFiles();
  const ApplicationFolderChoice choice = in.Choose();
  ASSERT_EQ(choice.folder, in.data);
  EXPECT_FALSE(choice.own);
  // An empty string means seeding succeeded; the seed is copied byte for byte as the data folder's
  // PVX.ini.
  EXPECT_EQ(SeedApplicationFolder(choice.folder, in.program, in.env), "");
  EXPECT_EQ(in.root.Read("home/.local/share/Parlovex/PVX.ini"), W1251(kSeed));

  // The program in that folder: the seed is unpacked there, a phrase learned and saved.
  FakeWindow window;
  ScriptedRandom random;
  {
    // Core is scoped so that it is destroyed before the files are read back, after its close has
    // saved.
    Core core(window, Places(choice.folder), random, in.env);
    core.Start();
    EXPECT_EQ(window.caption, W1251("Parlovex - [Default]"));
    EXPECT_EQ(window.settingsOpened, 0);
    window.input = W1251("привет, как дела");
    core.Turn();
    EXPECT_NE(window.transcript.find(W1251("здравствуй")), std::string::npos);
    window.answers = {true, true};  // "Закончить диалог ?", then the save question
    EXPECT_TRUE(core.CloseRequested());
  }
  const std::string stored = in.root.Read("home/.local/share/Parlovex/BaseDefault/SentList.dat");
  // The saved list still starts with the seed's two sentences, and it gains the phrase learned,
  // with a capital first letter.
  EXPECT_EQ(stored.rfind(W1251("привет\r\nздравствуй\r\n"), 0), 0u);
  EXPECT_NE(stored.find(W1251("Привет, как дела")), std::string::npos);
  // Nothing was written beside the program.
  EXPECT_EQ(in.ProgramFiles(), before);
  EXPECT_EQ(in.root.Read("Parlovex/PVX.ini"), W1251(kSeed));

  // The next start finds the folder as it was left, and seeds nothing again.
  const std::string settings = in.root.Read("home/.local/share/Parlovex/PVX.ini");
  EXPECT_EQ(in.Choose().folder, in.data);
  // The settings written by the run differ from the seed, and a second seeding leaves them as they
  // are: the seed goes only into a folder without settings.
  EXPECT_EQ(SeedApplicationFolder(in.data, in.program, in.env), "");
  EXPECT_EQ(in.root.Read("home/.local/share/Parlovex/PVX.ini"), settings);
  EXPECT_NE(settings, W1251(kSeed));
}

TEST(AppFolderTest, AnInstalledProgramUsesTheDataFolderAndTheSeedOfItsSharedData) {
  // /usr/bin/parlovex with /usr/share/parlovex/PVX.ini; the program folder is writable, as
  // /usr/bin is for root, but nothing is ever written there.
  Installation in;
  in.env.readOnly.clear();
  const fs::path bin = in.root / "usr/bin";
  fs::create_directories(bin);
  // The seed sits in share/parlovex beside the bin folder, the layout of an installed program.
  in.root.Write("usr/share/parlovex/PVX.ini", W1251(kSeed));
  const ApplicationFolderChoice choice =
      ChooseApplicationFolder(bin, UserDataFolder(nullptr, in.home.c_str()), in.env);
  ASSERT_EQ(choice.folder, in.data);
  EXPECT_FALSE(choice.own);
  EXPECT_EQ(SeedApplicationFolder(choice.folder, bin, in.env), "");
  EXPECT_EQ(in.root.Read("home/.local/share/Parlovex/PVX.ini"), W1251(kSeed));
  // Nothing was seeded or saved into the bin folder, even though it is writable here.
  EXPECT_TRUE(fs::is_empty(bin));
}

TEST(AppFolderTest, OnlyASeedContainerSeedsTheDataFolder) {
  struct Case {
    const char* name;
    const char* beside;  // PVX.ini beside the program (nullptr: none)
    const char* shared;  // in the shared data (nullptr: none)
    const char* copied;  // the data folder's PVX.ini afterwards (nullptr: none)
  };
  // A PVX.ini beside the program that already holds settings rather than a seed is passed over for
  // the shared one. When no seed exists anywhere, nothing is copied, and the data folder is left
  // without a PVX.ini.
  const Case cases[] = {
      {"the one beside the program first", "//\r\nA>1-\r\n//\r\nA\r\n", "//\r\nB>1-\r\n//\r\nB\r\n",
       "//\r\nA>1-\r\n//\r\nA\r\n"},
      {"settings already unpacked beside it: the shared seed",
       "Default\r\n0\r\n", "//\r\nB>1-\r\n//\r\nB\r\n", "//\r\nB>1-\r\n//\r\nB\r\n"},
      {"no seed anywhere: the loader writes the defaults", "Default\r\n0\r\n", nullptr, nullptr},
      {"nothing came with the program", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "data");
    if (c.beside) root.Write("bin/PVX.ini", c.beside);
    if (c.shared) root.Write("share/parlovex/PVX.ini", c.shared);
    test::FaultEnv env;
    EXPECT_EQ(SeedApplicationFolder(root / "data", root / "bin", env), "");
    // The comparison with "<missing>" is how this test expects TempFolder's Read to report an
    // absent file.
    EXPECT_EQ(root.Read("data/PVX.ini"), c.copied ? c.copied : "<missing>");
  }
  // A settings file of the user's (any letter case) is never replaced.
  TempFolder root;
  root.Write("bin/PVX.ini", "//\r\nA>1-\r\n//\r\nA\r\n");
  // The user's settings under another letter case count as present, so the seed is not copied
  // beside them under the exact name.
  root.Write("data/pvx.INI", "mine");
  test::FaultEnv env;
  EXPECT_EQ(SeedApplicationFolder(root / "data", root / "bin", env), "");
  EXPECT_EQ(root.Read("data/pvx.INI"), "mine");
  EXPECT_FALSE(root.Exists("data/PVX.ini"));
}

TEST(AppFolderTest, AReadOnlyProgramFolderIsNamedWhenNoDataFolderCanBeHad) {
  // The part of the failure text that names the read-only program folder.
  const std::string readOnly = W1251(" закрыта для записи: в ней нельзя ни распаковать базу");
  {
    SCOPED_TRACE("the data folder cannot be made: a file stands in its way");
    Installation in;
    // A plain file where .local should be makes the data folder impossible to create.
    in.root.Write("home/.local", "a file");
    const ApplicationFolderChoice choice = in.Choose();
    EXPECT_TRUE(choice.folder.empty());
    // The failure text names the read-only program folder, then the data folder that could not be
    // made, then the file system's reason, then a closing sentence.
    EXPECT_EQ(choice.failure,
              W1251("Папка программы «" + in.program.string() +
                    "» закрыта для записи: в ней нельзя ни распаковать базу, ни сохранить то, "
                    "чему научится программа. Папку для настроек и баз «" + in.data.string() +
                    "» создать не удалось. ") +
                  W1251("Часть пути не является папкой.") +
                  W1251(" Parlovex не может работать без неё."));
  }
  {
    SCOPED_TRACE("the home may not be written");
    Installation in;
    in.env.readOnly.insert(in.home);
    const ApplicationFolderChoice choice = in.Choose();
    EXPECT_TRUE(choice.folder.empty());
    EXPECT_NE(choice.failure.find(readOnly), std::string::npos);
    EXPECT_NE(choice.failure.find(W1251("» создать или записать не удалось. Нет прав доступа")),
              std::string::npos);
    // The refusal comes before anything is made under the home.
    EXPECT_FALSE(fs::exists(in.home / ".local"));
  }
  {
    SCOPED_TRACE("the data folder exists and may not be written");
    Installation in;
    fs::create_directories(in.data);
    in.env.readOnly.insert(in.data);
    const ApplicationFolderChoice choice = in.Choose();
    EXPECT_TRUE(choice.folder.empty());
    EXPECT_NE(choice.failure.find(W1251("Нет прав доступа")), std::string::npos);
  }
  {
    SCOPED_TRACE("neither HOME nor XDG_DATA_HOME");
    Installation in;
    // With no data folder at all, the failure names the missing environment variable.
    const ApplicationFolderChoice choice = ChooseApplicationFolder(in.program, std::nullopt, in.env);
    EXPECT_TRUE(choice.folder.empty());
    EXPECT_NE(choice.failure.find(readOnly), std::string::npos);
    EXPECT_NE(choice.failure.find(W1251("не задана переменная окружения HOME")), std::string::npos);
  }
  {
    SCOPED_TRACE("an installed program's data folder: no word of a read-only program folder");
    TempFolder root;
    root.Write("usr/share/parlovex/PVX.ini", "//\r\n");
    root.Write("home/.local", "a file");
    fs::create_directories(root / "usr/bin");
    test::FaultEnv env;
    const ApplicationFolderChoice choice = ChooseApplicationFolder(
        root / "usr/bin", UserDataFolder(nullptr, (root / "home").c_str()), env);
    EXPECT_TRUE(choice.folder.empty());
    // For an installed program, the text starts straight with the data folder and has no part
    // about the program folder.
    EXPECT_EQ(choice.failure.rfind(W1251("Папку для настроек и баз «"), 0), 0u);
  }
}

TEST(AppFolderTest, ARealReadOnlyProgramFolderForAUserOtherThanRoot) {
  // Permission bits cannot make a folder read-only for root, so this case runs only for other
  // users.
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  Installation in;
  ::chmod(in.program.c_str(), 0555);
  test::FaultEnv env;
  const ApplicationFolderChoice choice =
      ChooseApplicationFolder(in.program, UserDataFolder(nullptr, in.home.c_str()), env);
  ::chmod(in.program.c_str(), 0755);
  EXPECT_EQ(choice.folder, in.data);
}

TEST(AppFolderTest, TheDataFolderFollowsTheDesktopsRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;  // nullptr: none
  };
  // XDG_DATA_HOME is used only when it is an absolute path; when it is unset, empty or relative,
  // the home's .local/share is used. With no home (unset or empty) and no XDG value, there is no
  // data folder.
  const Case cases[] = {
      {nullptr, "/home/ann", "/home/ann/.local/share/Parlovex"},
      {"/data/ann", "/home/ann", "/data/ann/Parlovex"},
      {"", "/home/ann", "/home/ann/.local/share/Parlovex"},
      {"relative/share", "/home/ann", "/home/ann/.local/share/Parlovex"},
      {nullptr, nullptr, nullptr},
      {nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    const auto folder = UserDataFolder(c.xdg, c.home);
    EXPECT_EQ(folder ? folder->string() : "none", c.folder ? c.folder : "none");
  }
}

}  // namespace
}  // namespace pvx
