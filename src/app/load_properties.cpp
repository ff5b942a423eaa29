// The loader (Core::LoadProperties): reads the settings file, or unpacks a seed container and
// writes the defaults, applies the looks, loads the current base and opens the transcript.
#include "app/core.h"
#include "common/conversions.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "settings/seed_split.h"
#include "settings/settings_file.h"

namespace pvx {

namespace {

constexpr std::string_view kFirstStartMessage =
    "Это первый запуск PVX. Рекомендуется прочитать Руководство собеседника, нажав F1.";
constexpr std::string_view kLoadErrorMessage =
    "Ошибка загрузки файла параметров. Параметры восстановлены по умолчанию. ";

// Reads the settings file by the loader's rules. A seed container is unpacked on the way and
// always counts as a failure; *seedFlag tells whether it was well formed.
std::optional<SettingsValues> ReadSettingsFile(const Places& places, Env& env, bool* seedFlag) {
  std::string bytes;
  if (ReadFile(places.SettingsFile(), bytes) != FsError::None) return std::nullopt;
  TextReader reader(bytes);
  std::string first;
  if (!reader.ReadLine(first)) return std::nullopt;  // an empty file
  if (first == "//") {
    *seedFlag = SeedSplit(places, bytes, env).seedFlag;
    return std::nullopt;
  }
  return ReadSettings(bytes);
}

}  // namespace

void Core::LoadProperties() {
  SetTranscript(W(text::kGreeting));
  bool seedFlag = false;
  std::optional<SettingsValues> values = ReadSettingsFile(places_, env_, &seedFlag);
  if (!values) {
    // The recovery step, once per run: the defaults replace the file and are read again.
    const bool written =
        WriteLines(places_.SettingsFile(), DefaultSettingsLines(), env_) == FsError::None;
    AppendToTranscript("\r\n" + W(seedFlag ? kFirstStartMessage : kLoadErrorMessage));
    if (written) {
      std::string bytes;
      if (ReadFile(places_.SettingsFile(), bytes) == FsError::None) values = ReadSettings(bytes);
    }
    // When the defaults cannot be written or read back, the program goes on with them in memory.
    if (!values) values = ReadSettings(JoinLines(DefaultSettingsLines()));
  }
  state_.BaseName = values->baseName;
  state_.BackupOn = values->backupOn;
  // The looks are applied before the base is loaded: a settings dialog opened by CopyBase may
  // run this loader again, and its looks are the ones that must stay.
  window_.ApplyLooks(values->transcript, InputLookOf(*values));
  CopyBase();
  AppendToTranscript("\r\n" + std::string(text::kUtterancePrefix) + W(text::kInstruction));
  window_.SetInputCaret(1);
}

}  // namespace pvx
