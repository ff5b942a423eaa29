/*
 * Tests the settings dialog's logic. DiscoverBases turns folder paths into chooser items and a
 * selection. OpenPropWindow reads the ten-line settings file, lists the bases found in the
 * application folder and reports a missing current base. PropWindowOk asks its questions, saves,
 * writes the settings and reloads. Each fixture test opens the values first, edits them, then
 * passes them to PropWindowOk. The fake window answers questions from a queue in order, or with
 * defaultAnswer, and records every prompt and caption so the tests can count them.
 */
#include "app/prop_window_logic.h"

#include <gtest/gtest.h>

#include "support/core_fixture.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::Prompt;
using test::W1251;

// OpenPropWindow shows this error when no listed base matches the stored name; prompt texts are
// compared as bytes, so the expected text is built in the same encoding.
const std::string kNotFound = W1251("Текущая база не найдена. Выберите другую.");
// PropWindowOk asks this first; the test at OkAnsweredNo shows that answering No still leads on to
// the save question.
const std::string kGoOn = W1251("Это действие приведет к началу нового диалога. Продолжить?");

// An item is the text after a "/Base" in any letter case, found anywhere in the path:
// "/x/BaseApp/BaseDef" gives "Def" and "App/BaseDef". Paths of five characters or fewer, such as
// "/base", give nothing. The selection needs an exact, case-sensitive match.
TEST(DiscoverBasesTest, EveryBaseAfterASlashGivesAnItem) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::string baseName;
    std::vector<std::string> items;
    // Index into items that DiscoverBases must select, or -1 when no item equals baseName.
    int selected;
  };
  const Case cases[] = {
      {"plain bases, in the order listed",
       {"/app/Other", "/app/BaseZ", "/app/BaseDefault", "/app/mybase", "/app/Base"},
       "Default",
       {"Z", "Default", ""},
       1},
      {"prefix in any case", {"/app/BASEa", "/app/baseB"}, "B", {"a", "B"}, 1},
      {"exact case for the selection", {"/app/BaseDefault"}, "default", {"Default"}, -1},
      {"the last equal item stays selected",
       {"/app/BaseX", "/app/baseX", "/app/BaseY"},
       "X",
       {"X", "X", "Y"},
       1},
      {"an application folder under /base",
       {"/x/BaseApp/BaseDef"},
       "App/BaseDef",
       {"Def", "App/BaseDef"},
       1},
      {"paths shorter than six characters", {"/base", "/Base1"}, "", {"1"}, -1},
      {"an empty name is selectable", {"/app/Base"}, "", {""}, 0},
      {"Cyrillic names", {W1251("/app/BASEДом")}, W1251("Дом"), {W1251("Дом")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PropWindowValues values;
    // A stale list and selection go in first, so the case proves DiscoverBases replaces both
    // instead of appending or keeping the old index.
    values.bases = {"stale"};
    values.selected = 0;
    values.baseName = c.baseName;
    DiscoverBases(c.paths, values);
    EXPECT_EQ(values.bases, c.items);
    EXPECT_EQ(values.selected, c.selected);
    // CurrentText must give the selected item, and an empty string when the selection is -1.
    EXPECT_EQ(values.CurrentText(), c.selected < 0 ? "" : c.items[static_cast<size_t>(c.selected)]);
  }
}

// SetUp stores two bases, one with the prefix in lower case, and a folder without the prefix; the
// opening tests expect exactly the two bases in the chooser.
class PropWindowTest : public ::testing::Test, public CoreFixture {
 protected:
  void SetUp() override {
    StoredBase("BaseDefault", "s\r\n", "k>1-\r\n");
    StoredBase("baseДругая", "d\r\n", "d>1-\r\n");
    dir.Write("not a base/x", "");
  }
};

TEST_F(PropWindowTest, OpeningReadsTheSettingsFileAndSelectsTheCurrentBase) {
  // The ten lines in order: base name, backup state, font name, size, bold, italic, charset,
  // color, back color and input state; numbers may carry a leading space.
  dir.Write("PVX.ini", W1251("Другая\r\n 2\r\nTimes\r\n 11.25\r\n 0\r\n 1\r\n 238\r\n 255\r\n"
                             " 65280\r\n 1\r\n"));
  const PropWindowValues v = OpenPropWindow(core);
  EXPECT_EQ(v.baseName, W1251("Другая"));
  EXPECT_EQ(v.backupState, 2);
  EXPECT_EQ(v.fontName, "Times");
  EXPECT_EQ(v.fontSize, 11.25);
  EXPECT_FALSE(v.bold);
  EXPECT_TRUE(v.italic);
  EXPECT_EQ(v.charset, 238);
  EXPECT_EQ(v.color, 255);
  EXPECT_EQ(v.backColor, 65280);
  EXPECT_EQ(v.inputState, 1);
  EXPECT_EQ(v.bases, (std::vector<std::string>{"Default", W1251("Другая")}));
  EXPECT_EQ(v.CurrentText(), W1251("Другая"));
  // The stored name matches a listed base, so no error box appears.
  EXPECT_TRUE(window.prompts.empty());
}

// The cases show that 1.5 and 2.5 both give 2, so halves round to the even neighbour. A value
// outside 0 to 2, such as 3, -1 or 1e12, gives 0, as does text that does not read as a number.
TEST_F(PropWindowTest, CheckboxesTakeOnlyZeroOneOrTwo) {
  const std::pair<const char*, int32_t> cases[] = {{"0", 0},   {"1", 1},   {"2", 2},
                                                   {"1.5", 2}, {"2.5", 2}, {"3", 0},
                                                   {"-1", 0},  {"x", 0},   {"1e12", 0}};
  for (const auto& [text, state] : cases) {
    // The same text fills the second line (backup) and the tenth (input), so one file checks both
    // checkboxes.
    dir.Write("PVX.ini", std::string("Default\r\n") + text +
                             "\r\nA\r\n9\r\n1\r\n0\r\n204\r\n0\r\n0\r\n" + text + "\r\n");
    const PropWindowValues v = OpenPropWindow(core);
    EXPECT_EQ(v.backupState, state) << text;
    EXPECT_EQ(v.inputState, state) << text;
  }
}

// After the third line every read fails, and each later value is parsed from the last text read,
// "2". The font name becomes "2", the size becomes 2, bold and italic are nonzero and so set, and
// charset, colors and input state are all 2.
TEST_F(PropWindowTest, AFailedReadLeavesThePreviousTextForTheNextValue) {
  dir.Write("PVX.ini", "Default\r\n1\r\n2\r\n");
  const PropWindowValues v = OpenPropWindow(core);
  EXPECT_EQ(v.baseName, "Default");
  EXPECT_EQ(v.backupState, 1);
  EXPECT_EQ(v.fontName, "2");
  EXPECT_EQ(v.fontSize, 2);
  EXPECT_TRUE(v.bold);
  EXPECT_TRUE(v.italic);
  EXPECT_EQ(v.charset, 2);
  EXPECT_EQ(v.color, 2);
  EXPECT_EQ(v.backColor, 2);
  EXPECT_EQ(v.inputState, 2);
  EXPECT_EQ(v.CurrentText(), "Default");
}

// In each case no base matches, whether the file is missing, the case differs or the folder is
// absent. The chooser still lists both bases with nothing selected, and exactly one error box
// appears.
TEST_F(PropWindowTest, NoCurrentBaseShowsTheErrorBox) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no settings file
  };
  const Case cases[] = {{"no settings file", nullptr},
                        {"another letter case", "default\r\n"},
                        {"a base that is gone", "Gone\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Prompts from the previous case are cleared so each case counts only its own box.
    window.prompts.clear();
    std::filesystem::remove(dir / "PVX.ini");
    if (c.file) dir.Write("PVX.ini", c.file);
    const PropWindowValues v = OpenPropWindow(core);
    EXPECT_EQ(v.selected, -1);
    EXPECT_EQ(v.bases.size(), 2u);
    ASSERT_EQ(window.prompts.size(), 1u);
    EXPECT_EQ(window.prompts[0].kind, Prompt::kError);
    EXPECT_EQ(window.prompts[0].text, kNotFound);
    EXPECT_EQ(window.prompts[0].title, "Parlovex");
  }
  // Without a file every value is empty or zero and both checkboxes are clear.
  std::filesystem::remove(dir / "PVX.ini");
  const PropWindowValues v = OpenPropWindow(core);
  EXPECT_EQ(v.baseName, "");
  EXPECT_EQ(v.fontName, "");
  EXPECT_EQ(v.fontSize, 0);
  EXPECT_EQ(v.backupState + v.inputState + v.charset + v.color + v.backColor, 0);
}

// The quotes around the name are stripped on reading, and the folder "Base  " supplies a matching
// item. The blank name is still reported as not found.
TEST_F(PropWindowTest, ABlankSelectedNameCountsAsNoBase) {
  std::filesystem::create_directory(dir / "Base  ");
  dir.Write("PVX.ini", "\"  \"\r\n");
  const PropWindowValues v = OpenPropWindow(core);
  EXPECT_EQ(v.CurrentText(), "  ");
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].text, kNotFound);
}

// The answers give No to the first question and Yes to the save question. The working copy is
// saved into BaseDefault, but PropWindowOk returns false. The settings file and the caption stay
// as they were.
TEST_F(PropWindowTest, OkAnsweredNoStillOffersTheSaveAndKeepsTheDialogOpen) {
  core.State().BaseName = "Default";
  dir.Write("PVX.ini", "Default\r\n");
  dir.Write("SentList.dat", "learned\r\n");
  dir.Write("WordList.dat", "learned>1-\r\n");
  PropWindowValues v = OpenPropWindow(core);
  v.selected = 1;
  window.answers = {false, true};
  EXPECT_FALSE(PropWindowOk(core, v));
  ASSERT_EQ(window.prompts.size(), 2u);
  EXPECT_EQ(window.prompts[0].text, kGoOn);
  EXPECT_EQ(window.prompts[1].text, W1251("Сохранить изменения текущей базы [Default] ?"));
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), "learned\r\n");
  EXPECT_EQ(dir.Read("PVX.ini"), "Default\r\n");
  EXPECT_TRUE(window.captions.empty());
}

// The answers give Yes to continue and No to saving. Number lines are written with a leading
// space, text lines as they are. The reload then switches the core's base, puts the chosen base's
// sentences in the working copy, replaces the transcript with the greeting and applies the looks.
TEST_F(PropWindowTest, OkWritesTheTenValuesInNumberFormAndReloads) {
  core.State().BaseName = "Default";
  core.SetTranscript("old conversation");
  dir.Write("PVX.ini",
            "Default\r\n2\r\nArial\r\n11.25\r\n1\r\n0\r\n204\r\n16128\r\n12374977\r\n0\r\n");
  PropWindowValues v = OpenPropWindow(core);
  v.selected = 1;  // the chooser lists "Default" first, then "Другая"
  v.italic = true;
  window.answers = {true, false};
  EXPECT_TRUE(PropWindowOk(core, v));
  EXPECT_EQ(dir.Read("PVX.ini"), W1251("Другая\r\n 2\r\nArial\r\n 11.25\r\n 1\r\n 1\r\n 204\r\n"
                                       " 16128\r\n 12374977\r\n 0\r\n"));
  EXPECT_EQ(core.State().BaseName, W1251("Другая"));
  EXPECT_EQ(core.State().BackupOn, 2);
  EXPECT_EQ(dir.Read("SentList.dat"), "d\r\n");
  EXPECT_EQ(window.caption, W1251("Parlovex - [Другая]"));
  EXPECT_NE(core.Transcript().find(W1251("Вас Приветствует")), std::string::npos);
  EXPECT_EQ(core.Transcript().find("old conversation"), std::string::npos);
  EXPECT_TRUE(window.transcriptLook.italic);
  EXPECT_EQ(window.inputLook.fontName, "Ms Sans Serif");
}

// 10.1f widened to double is slightly above 10.1, yet "10.1" is written. A non-negative number
// gets a space where a minus would go, so -1 is written without one, and 0xFFFFFF is written as
// 16777215.
TEST_F(PropWindowTest, SizesFromTheFontChooserKeepTheirShortDigits) {
  PropWindowValues v = OpenPropWindow(core);
  v.selected = 0;
  v.fontName = "Arial";
  v.fontSize = static_cast<double>(10.1f);  // the chooser gives single-precision sizes
  v.charset = -1;
  v.color = 0;
  v.backColor = 0xFFFFFF;
  window.defaultAnswer = true;
  PropWindowOk(core, v);
  EXPECT_EQ(dir.Read("PVX.ini"),
            "Default\r\n 0\r\nArial\r\n 10.1\r\n 0\r\n 0\r\n-1\r\n 0\r\n 16777215\r\n 0\r\n");
}

// With no selection the name line is empty, so the file starts with an empty line followed by the
// backup state " 0".
TEST_F(PropWindowTest, OkWithoutASelectedBaseWritesAnEmptyName) {
  PropWindowValues v = OpenPropWindow(core);  // no settings file: nothing selected
  v.fontSize = 9;
  window.defaultAnswer = true;
  EXPECT_TRUE(PropWindowOk(core, v));
  EXPECT_EQ(dir.Read("PVX.ini").substr(0, 5), "\r\n 0\r");
  EXPECT_EQ(core.State().BaseName, "");
  EXPECT_EQ(window.settingsOpened, 1);  // the folder "Base" does not exist
  EXPECT_EQ(window.caption, "Parlovex - []");
}

// A folder in place of PVX.ini makes the write fail. The third prompt is the error box,
// PropWindowOk returns false, and neither the transcript nor the caption changes.
TEST_F(PropWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndNothingReloads) {
  std::filesystem::create_directories(dir / "PVX.ini" / "inside");
  core.SetTranscript("conversation");
  PropWindowValues v = OpenPropWindow(core);
  v.selected = 0;
  window.prompts.clear();
  window.answers = {true, false};
  EXPECT_FALSE(PropWindowOk(core, v));
  ASSERT_EQ(window.prompts.size(), 3u);
  EXPECT_EQ(window.prompts[2].kind, Prompt::kError);
  EXPECT_EQ(core.Transcript(), "conversation");
  EXPECT_TRUE(window.captions.empty());
}

}  // namespace
}  // namespace pvx
