/*
 * Tests the start-up path that reads the settings file, applies its values to the window's looks
 * and loads the named base, through the fixture's fake window, directory and random source. Each
 * test writes PVX.ini, and sometimes stored bases, then calls core.Start() or
 * core.LoadProperties() and checks the transcript, the settings file on disk, the conversation
 * state and the window. A rejected file leads to recovery: the defaults file is written back and
 * the load error line joins the transcript. A file whose first line is exactly "//" is instead a
 * seed container, unpacked into BaseDefault. Table tests build a fresh CoreFixture per row so no
 * files or state carry over between rows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/prop_window_logic.h"
#include "common/texts.h"
#include "settings/settings_file.h"
#include "support/core_fixture.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::W1251;

const std::string kGreeting =
    W1251("Вас Приветствует программа искусственного интеллекта Parlovex.");
const std::string kInstruction = W1251("\r\n -Введите фразу в окошко ввода и нажмите Enter.");
const std::string kLoadError =
    W1251("\r\nОшибка загрузки файла параметров. Параметры восстановлены по умолчанию. ");
const std::string kFirstStart =
    W1251("\r\nЭто первый запуск PVX. Рекомендуется прочитать Руководство собеседника, нажав F1.");
// The exact bytes written on recovery: numbers with no leading blank, unlike the file written
// through the settings dialog, which the test near the end expects with leading blanks.
const std::string kDefaultsFile =
    "Default\r\n0\r\nArial\r\n11\r\n1\r\n0\r\n204\r\n16128\r\n12374977\r\n1\r\n";

// The ten default values with numbers prefixed by a blank; a file built from them with Join is
// read without recovery and left untouched.
std::vector<std::string> DefaultLines() {
  return {"Default", " 0", "Arial", " 11", " 1", " 0", " 204", " 16128", " 12374977", " 1"};
}

// Every line, the last included, ends in CR LF, so the result matches what the settings file
// holds.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

class LoadPropertiesTest : public ::testing::Test, public CoreFixture {
 protected:
  // A stored Default base lets a recovery to the default name load something unless a test removes
  // it.
  void SetUp() override { StoredBase("BaseDefault", "s\r\n", "k>1-\r\n"); }
};

TEST_F(LoadPropertiesTest, StartReadsTheSettingsAppliesThemAndLoadsTheBase) {
  StoredBase("BaseМой", "m\r\n", "m>1-\r\n");
  auto lines = DefaultLines();
  lines[0] = W1251("Мой");
  lines[1] = " 1";
  lines[2] = "Times New Roman";
  lines[3] = " 11.25";
  lines[7] = " 255";
  dir.Write("PVX.ini", Join(lines));
  core.State().LastAnswer = "kept";
  window.input = "abc";
  core.Start();

  EXPECT_EQ(random.seeded, 1);
  EXPECT_EQ(core.State().Question, W1251("Здорово"));
  EXPECT_EQ(core.State().LastAnswer, "kept");
  EXPECT_EQ(core.Transcript(), kGreeting + kInstruction);
  EXPECT_EQ(window.transcript, core.Transcript());
  EXPECT_EQ(core.State().BaseName, W1251("Мой"));
  EXPECT_EQ(core.State().BackupOn, 1);
  EXPECT_EQ(window.caption, W1251("Parlovex - [Мой]"));
  EXPECT_EQ(dir.Read("SentList.dat"), "m\r\n");
  EXPECT_EQ(dir.Read("SentList.BAK"), "m\r\n");
  const Look expected{"Times New Roman", 11.25, true, false, 204, 255, 12374977};
  EXPECT_EQ(window.transcriptLook, expected);
  EXPECT_EQ(window.inputLook, expected);
  EXPECT_EQ(window.inputCaret, 1);
  EXPECT_EQ(window.settingsOpened, 0);
  EXPECT_TRUE(window.prompts.empty());
  EXPECT_EQ(dir.Read("PVX.ini"), Join(lines));  // an ordinary start does not write it
}

TEST_F(LoadPropertiesTest, NoSettingsFileWritesTheDefaultsAndSaysSo) {
  // Without the Default folder, the recovered default name has no base to load, so the settings
  // dialog opens once.
  std::filesystem::remove_all(dir / "BaseDefault");
  core.LoadProperties();
  EXPECT_EQ(dir.Read("PVX.ini"), kDefaultsFile);
  EXPECT_EQ(core.Transcript(), kGreeting + kLoadError + kInstruction);
  EXPECT_EQ(window.settingsOpened, 1);  // no base "Default" to load
  EXPECT_EQ(window.caption, "Parlovex - [Default]");
  EXPECT_EQ(window.transcriptLook, (Look{"Arial", 11, true, false, 204, 16128, 12374977}));
  EXPECT_EQ(window.inputLook, window.transcriptLook);
}

TEST_F(LoadPropertiesTest, TheSettingsFileIsFoundInAnyLetterCase) {
  auto lines = DefaultLines();
  lines[2] = "Courier";
  dir.Write("pvx.ini", Join(lines));
  core.LoadProperties();
  EXPECT_EQ(window.transcriptLook.fontName, "Courier");
  EXPECT_EQ(core.Transcript(), kGreeting + kInstruction);
}

// Each row replaces some settings lines; the values then read, or the recovery to defaults.
TEST_F(LoadPropertiesTest, EachValueIsReadByItsOwnRule) {
  // Expected results per row: whether recovery happened, the backup value and size read, and
  // whether the input line shares the transcript's look.
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> replace;  // line index (0-based), text
    bool recovered;
    int32_t backupOn;
    bool inputTakesLook;
    double size;
  };
  // Rows trace the rules: " 1.5" rounds to backup 2; 3e9 does not fit int32_t and forces recovery;
  // only a value equal to 1 ("1.0" too) gives the input line the transcript's look; sizes must lie
  // in (0, 2160]; 16777216 exceeds 24 bits.
  const Case cases[] = {
      {"backup 1 without blank", {{1, "1"}}, false, 1, true, 11},
      {"backup 2 is no switch", {{1, "2"}}, false, 2, true, 11},
      {"backup rounded", {{1, " 1.5"}}, false, 2, true, 11},
      {"backup no number", {{1, "yes"}}, true, 0, true, 11},
      {"backup empty", {{1, ""}}, true, 0, true, 11},
      {"backup out of range", {{1, "3e9"}}, true, 0, true, 11},
      {"input 2: fixed look", {{9, "2"}}, false, 0, false, 11},
      {"input 1.0", {{9, "1.0"}}, false, 0, true, 11},
      {"input 0", {{9, " 0"}}, false, 0, false, 11},
      {"input text", {{9, "x"}}, false, 0, false, 11},
      {"size with a point", {{3, "11.25"}}, false, 0, true, 11.25},
      {"size 2160", {{3, "2160"}}, false, 0, true, 2160},
      {"size 0 refused", {{3, "0"}}, true, 0, true, 11},
      {"size too big", {{3, "2161"}}, true, 0, true, 11},
      {"size negative", {{3, "-5"}}, true, 0, true, 11},
      {"colour above 24 bits", {{7, "16777216"}}, true, 0, true, 11},
      {"colour negative", {{8, "-1"}}, true, 0, true, 11},
      {"colour beyond 32 bits", {{8, "1e12"}}, true, 0, true, 11},
      {"character set beyond 32 bits", {{6, "1e12"}}, true, 0, true, 11},
      {"ten values lacking", {{9, "<drop>"}}, true, 0, true, 11},
      {"text after a quoted name is dropped", {{0, "\"Default\" tail"}}, false, 0, true, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per row keeps each row's written settings file and state apart; the test's
    // own fixture is not used in the loop.
    CoreFixture f;
    f.StoredBase("BaseDefault", "s\r\n", "k>1-\r\n");
    auto lines = DefaultLines();
    lines[1] = " 0";
    for (const auto& [index, text] : c.replace) lines[static_cast<size_t>(index)] = text;
    // The "<drop>" marker removes the tenth line, leaving nine values, which counts as a load
    // error.
    if (lines[9] == "<drop>") lines.pop_back();
    f.dir.Write("PVX.ini", Join(lines));
    f.core.LoadProperties();
    EXPECT_EQ(f.core.Transcript(), kGreeting + (c.recovered ? kLoadError : "") + kInstruction);
    // Recovered rows expect the defaults rewritten; every other row expects the file exactly as
    // written.
    EXPECT_EQ(f.dir.Read("PVX.ini"), c.recovered ? kDefaultsFile : Join(lines));
    EXPECT_EQ(f.core.State().BackupOn, c.backupOn);
    EXPECT_EQ(f.core.State().BaseName, "Default");
    EXPECT_EQ(f.window.transcriptLook.size, c.size);
    EXPECT_EQ(f.window.inputLook == f.window.transcriptLook, c.inputTakesLook);
    if (!c.inputTakesLook) {
      EXPECT_EQ(f.window.inputLook, FixedInputLook());
    }
  }
}

// "Times,12" yields two values, so each later field reads its predecessor's line: bold from "11",
// italic from "1", character set 0, colours 204 and 16128, and the tenth value becomes 12374977,
// not 1. Eleven values remain, so no error is reported.
TEST_F(LoadPropertiesTest, ACommaInAValueMovesEveryLaterValueOnByOne) {
  dir.Write("PVX.ini",
            "Default\r\n0\r\nTimes,12\r\n11\r\n1\r\n0\r\n204\r\n16128\r\n12374977\r\n1\r\n");
  core.LoadProperties();
  EXPECT_EQ(core.Transcript(), kGreeting + kInstruction);
  EXPECT_EQ(window.transcriptLook, (Look{"Times", 12, true, true, 0, 204, 16128}));
  EXPECT_EQ(window.inputLook, FixedInputLook());  // value 10 is now 12374977
}

// "Def,ault" gives the name "Def" and pushes "ault" into the backup switch, which is no number, so
// the whole file is recovered to defaults.
TEST_F(LoadPropertiesTest, ABaseNameWithACommaIsCutAndTheRestSpoilsTheBackupSwitch) {
  dir.Write("PVX.ini",
            Join({"Def,ault", "0", "Arial", "11", "1", "0", "204", "16128", "12374977", "1"}));
  core.LoadProperties();
  EXPECT_EQ(core.Transcript(), kGreeting + kLoadError + kInstruction);
  EXPECT_EQ(core.State().BaseName, "Default");
}

// "<missing>" marks rows where no sentence list is written; firstStart chooses the first-start
// line over the load error.
struct SeedCase {
  const char* name;
  const char* container;
  const char* keywords;   // BaseDefault/WordList.dat afterwards
  const char* sentences;  // BaseDefault/SentList.dat afterwards
  bool firstStart;
};

TEST_F(LoadPropertiesTest, ASeedContainerIsUnpackedIntoTheDefaultBase) {
  // Layout: a "//" line, keyword lines up to the next "//" line, then sentences to the end, where
  // further "//" lines are kept as text. In "well formed", keywords A>1- and B>1-2- are followed
  // by sentences A, B, //, C; a missing last CR LF is added.
  const SeedCase cases[] = {
      {"well formed", "//\r\nA>1-\r\nB>1-2-\r\n//\r\nA\r\nB\r\n//\r\nC", "A>1-\r\nB>1-2-\r\n",
       "A\r\nB\r\n//\r\nC\r\n", true},
      {"well formed, ends in CR LF", "//\r\nA>1-\r\n//\r\nA\r\n", "A>1-\r\n", "A\r\n", true},
      {"no second //", "//\r\nA>1-\r\nB>1-", "A>1-\r\nB>1-\r\n", "<missing>", false},
      {"second // is the last line", "//\r\nA>1-\r\n//\r\n", "A>1-\r\n", "", true},
      {"only //", "//\r\n", "", "<missing>", false},
      {"only // without line end", "//", "", "<missing>", false},
      {"empty lines are kept", "//\r\n\r\n//\r\n\r\nA", "\r\n", "\r\nA\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoreFixture f;
    f.dir.Write("PVX.ini", c.container);
    f.core.LoadProperties();
    EXPECT_EQ(f.dir.Read("BaseDefault/WordList.dat"), c.keywords);
    EXPECT_EQ(f.dir.Read("BaseDefault/SentList.dat"), c.sentences);
    EXPECT_EQ(f.dir.Read("PVX.ini"), kDefaultsFile);
    EXPECT_EQ(f.core.Transcript(),
              kGreeting + (c.firstStart ? kFirstStart : kLoadError) + kInstruction);
    // The unpacked base is loaded when it is whole; otherwise the settings dialog opens.
    const bool whole = std::string(c.sentences) != "<missing>";
    EXPECT_EQ(f.window.settingsOpened, whole ? 0 : 1);
    if (whole) {
      EXPECT_EQ(f.dir.Read("SentList.dat"), c.sentences);
    }
    // No temporary files are left in the new folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(f.dir / "BaseDefault")) {
      ++entries;
    }
    // A whole unpack leaves exactly the two lists in the folder; an incomplete one leaves only the
    // keyword list.
    EXPECT_EQ(entries, whole ? 2 : 1);
  }
}

TEST_F(LoadPropertiesTest, AnExistingDefaultBaseIsNeverOverwrittenByASeedContainer) {
  // The lower-case folder still counts as the Default base, so the container's X lines are
  // discarded and the existing lists are loaded.
  std::filesystem::rename(dir / "BaseDefault", dir / "basedefault");
  dir.Write("PVX.ini", "//\r\nX>1-\r\n//\r\nX\r\n");
  core.LoadProperties();
  EXPECT_EQ(dir.Read("basedefault/SentList.dat"), "s\r\n");
  EXPECT_EQ(dir.Read("basedefault/WordList.dat"), "k>1-\r\n");
  EXPECT_FALSE(dir.Exists("BaseDefault"));
  EXPECT_EQ(dir.Read("PVX.ini"), kDefaultsFile);
  EXPECT_EQ(core.Transcript(), kGreeting + kLoadError + kInstruction);
  EXPECT_EQ(dir.Read("SentList.dat"), "s\r\n");  // the existing base is loaded
}

TEST_F(LoadPropertiesTest, OnlyAFirstLineOfExactlyTwoSlashesMakesAContainer) {
  // "// " is not exactly two slashes, so the file is read as settings; the trailing blank is
  // dropped from the name, giving "//".
  dir.Write("PVX.ini", "// \r\n0\r\nArial\r\n11\r\n1\r\n0\r\n204\r\n16128\r\n12374977\r\n1\r\n");
  core.LoadProperties();
  EXPECT_EQ(core.State().BaseName, "//");
  EXPECT_EQ(core.Transcript(), kGreeting + kInstruction);
  EXPECT_EQ(window.settingsOpened, 1);  // a name that is no folder name counts as missing
}

TEST_F(LoadPropertiesTest, AnEmptySettingsFileIsALoadError) {
  // An empty file holds no values and is handled like any unreadable one.
  dir.Write("PVX.ini", "");
  core.LoadProperties();
  EXPECT_EQ(core.Transcript(), kGreeting + kLoadError + kInstruction);
  EXPECT_EQ(dir.Read("PVX.ini"), kDefaultsFile);
}

TEST_F(LoadPropertiesTest, DefaultsThatCannotBeWrittenAreUsedFromMemory) {
  // The settings file is a folder: it can neither be read nor replaced.
  std::filesystem::create_directories(dir / "PVX.ini" / "inside");
  core.Start();
  EXPECT_EQ(core.Transcript(), kGreeting + kLoadError + kInstruction);
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_EQ(core.State().BackupOn, 0);
  EXPECT_EQ(window.transcriptLook, (Look{"Arial", 11, true, false, 204, 16128, 12374977}));
  EXPECT_EQ(dir.Read("SentList.dat"), "s\r\n");
  EXPECT_EQ(window.looksApplied, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "PVX.ini" / "inside"));
}

TEST_F(LoadPropertiesTest, TheDialogOpenedByAFailedLoadRunsTheLoaderInsideIt) {
  auto lines = DefaultLines();
  lines[0] = "Gone";
  lines[4] = " 0";  // not bold
  dir.Write("PVX.ini", Join(lines));
  bool closed = false;
  // The callback runs inside LoadProperties when the settings dialog opens; PropWindowOk then
  // loads again from the dialog's values, so the instruction line and the caption each appear
  // twice.
  window.onSettingsDialog = [&] {
    PropWindowValues values = OpenPropWindow(core);
    ASSERT_EQ(values.bases, std::vector<std::string>{"Default"});
    values.selected = 0;
    values.bold = true;
    values.backupState = 1;
    window.answers = {true, false};  // go on; do not save the working copy
    closed = PropWindowOk(core, values);
  };
  core.LoadProperties();
  EXPECT_TRUE(closed);
  EXPECT_EQ(window.settingsOpened, 1);
  EXPECT_EQ(core.Transcript(), kGreeting + kInstruction + kInstruction);
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_EQ(window.captions,
            (std::vector<std::string>{"Parlovex - [Default]", "Parlovex - [Default]"}));
  EXPECT_TRUE(window.transcriptLook.bold);  // the inner run's look stays
  EXPECT_EQ(dir.Read("SentList.dat"), "s\r\n");
  EXPECT_EQ(dir.Read("SentList.BAK"), "s\r\n");
  // The dialog's OK writes numbers with leading blanks and the backup switch it set to 1.
  EXPECT_EQ(dir.Read("PVX.ini"),
            "Default\r\n 1\r\nArial\r\n 11\r\n 1\r\n 0\r\n 204\r\n 16128\r\n 12374977\r\n 1\r\n");
  EXPECT_FALSE(dir.Exists("BaseGone"));  // the save question was answered No
  EXPECT_EQ(window.inputCaret, 1);
}

// Pipes where the settings file and a stored base's file belong are unreadable, never waited
// on: the start goes on with the defaults and the load error.
TEST_F(LoadPropertiesTest, PipesInPlaceOfTheSettingsAndBaseFilesAreNotWaitedOn) {
  // With a FIFO in place of the base's sentence list, the test shows the start reads neither pipe,
  // writes the defaults file and still copies the base's keyword list into the working copy.
  std::filesystem::remove(dir / "BaseDefault" / "SentList.dat");
  ASSERT_EQ(::mkfifo((dir / "BaseDefault" / "SentList.dat").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "PVX.ini").c_str(), 0600), 0);
  core.Start();
  EXPECT_EQ(core.Transcript(), kGreeting + kLoadError + kInstruction);
  EXPECT_EQ(dir.Read("PVX.ini"), kDefaultsFile);
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_EQ(dir.Read("WordList.dat"), "k>1-\r\n");
  EXPECT_EQ(std::filesystem::status(dir / "BaseDefault" / "SentList.dat").type(),
            std::filesystem::file_type::fifo);
}

}  // namespace
}  // namespace pvx
