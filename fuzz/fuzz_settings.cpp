// Fuzz target: the settings file. The bytes become the application folder's settings file and
// go through the loader (a seed container is unpacked on the way); the file must afterwards be
// either untouched (it was read as settings) or the ten defaults. Every field also goes through
// the text conversions, whose number form must read back as the same value.
//
// Input: a flag byte, then the settings file. Flags: 1 the folder BaseDefault exists already,
// 2 a stored base named by the file's first field exists.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/core.h"
#include "common/conversions.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "fuzz/fuzz_support.h"
#include "settings/settings_file.h"
#include "support/fake_window.h"

using namespace pvx;
using pvx::fuzz::Check;

namespace {

void CheckConversions(std::string_view text) {
  TextReader reader(text);
  std::string field;
  for (int i = 0; i < 64 && reader.ReadField(field); ++i) {
    const double value = LeadingNumber(field);
    if (std::isfinite(value)) {
      Check(LeadingNumber(NumberForm(value)) == value, "number form does not read back");
    }
    if (const auto whole = WholeNumber(field)) {
      Check(WholeNumber(NumberForm(*whole)) == whole, "whole number form does not read back");
    }
    if (const auto rounded = RoundToInt32(value)) {
      Check(std::fabs(static_cast<double>(*rounded) - value) <= 0.5, "rounding too far");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder scratch;
  fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const std::string bytes = in.Rest();

  CheckConversions(bytes);
  const std::optional<SettingsValues> direct = ReadSettings(bytes);

  const std::filesystem::path& folder = scratch.Fresh();
  const Places places(folder);
  ReplaceFile(folder / "PVX.ini", bytes);
  if (flags & 1) {
    std::filesystem::create_directory(folder / "BaseDefault");
    ReplaceFile(folder / "BaseDefault" / "SentList.dat", "a\r\n");
    ReplaceFile(folder / "BaseDefault" / "WordList.dat", "aaaa>1-\r\n");
  }
  if ((flags & 2) && direct) {
    if (const auto base = places.StoredBase(direct->baseName)) {
      std::error_code ec;
      std::filesystem::create_directory(*base, ec);
      ReplaceFile(*base / "SentList.dat", "b\r\n");
      ReplaceFile(*base / "WordList.dat", "bbbb>1-\r\n");
    }
  }

  test::FakeWindow window;
  window.defaultAnswer = false;
  int dialogs = 0;
  window.onSettingsDialog = [&] { ++dialogs; };
  test::ScriptedRandom random;
  Core core(window, places, random);
  core.LoadProperties();

  std::string after;
  ReadFile(folder / "PVX.ini", after);
  TextReader reader(bytes);
  std::string first;
  const bool seed = reader.ReadLine(first) && first == "//";
  const bool readAsSettings = direct.has_value() && !seed;
  if (readAsSettings) {
    Check(after == bytes, "a readable settings file was changed");
    Check(core.State().BaseName == direct->baseName, "BaseName is not the first value");
    Check(core.State().BackupOn == direct->backupOn, "BackupOn is not the second value");
    Check(window.transcriptLook == direct->transcript, "the transcript's look differs");
  } else {
    Check(after == JoinLines(DefaultSettingsLines()), "the defaults were not written");
    Check(core.State().BaseName == "Default", "BaseName is not the default");
  }
  if (seed && !(flags & 1)) {
    Check(std::filesystem::exists(folder / "BaseDefault" / "WordList.dat"),
          "the seed container was not unpacked");
  }
  Check(core.Transcript().rfind(W(text::kGreeting), 0) == 0, "the greeting is missing");
  Check(dialogs <= 1, "the settings dialog opened more than once");
  return 0;
}
