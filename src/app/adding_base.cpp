/*
 * Carries out the shared-base dialog's Add button and the archive-saving command on a Core.
 * AddSharedBase checks the name box against the stored-base folders, takes the shipped base into a
 * checked copy, then either writes it as a new base or merges it into the existing one, and
 * reports through the window and dialog ports in Windows-1251. Once the busy state is set, each
 * failure clears it before its error box and returns Failed. SendBase packs the current base's
 * folder into an archive whose path comes from a callback.
 */
#include "app/adding_base.h"

#include <system_error>

#include "app/base_sharing.h"
#include "app/core.h"
#include "app/fault_texts.h"
#include "common/cp1251.h"
#include "common/line_list.h"
#include "common/texts.h"
#include "engine/base_check.h"
#include "import/import_texts.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDialogTitle = "Добавление базы";
constexpr size_t kFaultsShown = 5;  // the rest are counted

// Path bytes that are valid UTF-8 are converted to Windows-1251; any other bytes are passed on
// unchanged rather than dropped.
std::string NameText(const fs::path& name) {
  const std::string bytes = name.string();
  return IsValidUtf8(bytes) ? Utf8ToCp1251(bytes) : bytes;
}

// Why a shipped base cannot be taken, a Russian sentence in Windows-1251.
std::string ShipReasonRussian(const ShipOutcome& o) {
  const std::string detail = NameText(o.detail);
  switch (o.problem) {
    case ShipProblem::None:
      return {};
    case ShipProblem::NotFound:
      return W("Такого файла или папки нет.");
    case ShipProblem::NotUsable:
      return W("Это не папка и не архив zip, который можно прочесть.");
    case ShipProblem::NoBase:
      return W("В нём нет базы: файлов SentList.dat и WordList.dat наверху или в одной папке.");
    case ShipProblem::SeveralBases:
      return W("В нём больше одной базы; оставьте одну.");
    case ShipProblem::Link:
      return W("Файл ") + detail + W(" — ссылка или не обычный файл; берутся только обычные файлы.");
    case ShipProblem::TooLarge:
      return W("Файл ") + detail + W(" больше 1 ГиБ.");
    case ShipProblem::Damaged:
      return W("Файл ") + detail + W(" не удаётся распаковать: архив повреждён.");
    case ShipProblem::Unreadable:
    case ShipProblem::OutOfMemory:
      return W(FsErrorReasonRussian(o.error));
  }
  // Reached only for a problem value outside the listed ones, which then gets no reason.
  return {};
}

// Lists at most kFaultsShown faults and counts the rest. For example, 8 faults give the total 8,
// five lines, then "и ещё 3." A BlankSentence fault is placed in SentList.dat and every other kind
// in WordList.dat.
std::string FaultsLabel(const CheckedBase& base) {
  if (base.faults.empty()) return W("Ошибок в базе нет.");
  std::string label = W("Исправлено ошибок в принятой базе: ") +
                      std::to_string(base.faults.size()) + ".";
  for (size_t i = 0; i < base.faults.size() && i < kFaultsShown; ++i) {
    const Fault& fault = base.faults[i];
    label += "\r\n";
    label += fault.kind == FaultKind::BlankSentence ? "SentList.dat:" : "WordList.dat:";
    label += std::to_string(fault.line) + ": " + FaultWhatRussian(base.sentenceCount, fault);
  }
  if (base.faults.size() > kFaultsShown) {
    label += "\r\n" + W("и ещё ") + std::to_string(base.faults.size() - kFaultsShown) + ".";
  }
  return label;
}

std::string Counted(std::string_view utf8, size_t n) { return W(utf8) + std::to_string(n); }

}  // namespace

// A path ending in a separator has an empty filename, so its parent's name is used. The ".zip"
// test ignores case. The prefix is cut only when the name is longer than it, so a name that is
// just the prefix is kept whole.
std::string ProposedBaseName(const fs::path& source) {
  fs::path path = source;
  if (path.filename().empty()) path = path.parent_path();
  std::string name = NameText(path.filename());
  if (Lower1251(name).ends_with(".zip")) name.resize(name.size() - 4);
  if (name.size() > kBasePrefix.size() &&
      EqualNoCase1251(std::string_view(name).substr(0, kBasePrefix.size()), kBasePrefix)) {
    name.erase(0, kBasePrefix.size());
  }
  return name;
}

AddBaseOutcome AddSharedBase(Core& core, AddBaseDialogPort& dialog,
                             const std::optional<fs::path>& source, const std::string& nameBox,
                             bool merge) {
  if (!source) return AddBaseOutcome::NoSource;
  WindowPort& window = core.Window();
  const std::string title = W(kDialogTitle);
  // An empty box never reaches StoredBase; a name StoredBase rejects also ends as BadName.
  const std::optional<fs::path> folder =
      nameBox.empty() ? std::nullopt : core.GetPlaces().StoredBase(nameBox);
  if (!folder) {
    window.ErrorBox(W("Такое имя базы не подходит: оно пустое или содержит знаки \\ или /."),
                    title);
    return AddBaseOutcome::BadName;
  }
  std::error_code ec;
  // symlink_status makes a link at that name count as taken even when its target is missing. On an
  // error the status is not-found, so exists is false.
  const bool exists = fs::exists(fs::symlink_status(*folder, ec));
  if (!merge && exists) {
    window.ErrorBox(W("База [") + nameBox +
                        W("] уже есть. Выберите другое имя или добавление к существующей базе."),
                    title);
    return AddBaseOutcome::NameTaken;
  }
  // is_directory follows links, so merging needs a real folder at the end of the path.
  if (merge && !fs::is_directory(*folder, ec)) {
    window.ErrorBox(W("Базы [") + nameBox + W("] нет. Выберите имя существующей базы."), title);
    return AddBaseOutcome::NoSuchBase;
  }

  // Runs before anything is taken or written. ProcessEvents then lets the busy state show before
  // TakeShippedBase blocks.
  core.UpdQuest();
  dialog.SetBusy(true);
  window.ProcessEvents();
  CheckedBase base;
  const ShipOutcome taken = TakeShippedBase(*source, base);
  if (!taken) {
    dialog.SetBusy(false);
    window.ErrorBox(W("Не удалось взять базу из «") + NameText(*source) + W("». ") +
                        ShipReasonRussian(taken),
                    title);
    return AddBaseOutcome::Failed;
  }

  std::string added;
  // A new base always counts as written; only a merge can clear this, through r.written.
  bool changed = true;
  if (!merge) {
    const FsError e = AddNewBase(base, *folder, core.FileSystem());
    if (e != FsError::None) {
      dialog.SetBusy(false);
      window.ErrorBox(WithCause("Не удалось создать папку новой базы.", e), title);
      return AddBaseOutcome::Failed;
    }
    // Counts come from the checked copy's in-memory lines, not from the folder just written.
    const BaseStats s = CountBase(ViewLines(base.files.sentences), ViewLines(base.files.keywords));
    added = Counted("Новая база: фраз ", s.sentences) + Counted(", ключевых слов ", s.keywordLines) +
            Counted(", связей ", s.links) + ".";
  } else {
    const MergeReport r =
        MergeIntoBase(*folder, base, core.GetPlaces().ApplicationFolder(), core.FileSystem());
    if (r.step != MergeReport::Step::Done) {
      dialog.SetBusy(false);
      // A lock gets its own message; every other unfinished step gets the general one. Both append
      // the cause.
      window.ErrorBox(WithCause(r.step == MergeReport::Step::Lock
                                    ? "Базу сейчас изменяет другая программа; она не изменена."
                                    : "Не удалось добавить к базе; она не изменена.",
                                r.error),
                      title);
      return AddBaseOutcome::Failed;
    }
    changed = r.written;
    const MergeCounts& a = r.added;
    added = !r.written ? W("Нового нет: все связи уже есть в базе.")
                       : Counted("Добавлено фраз: ", a.sentences) +
                             Counted(", связей: ", a.links) +
                             Counted(", ключевых слов: ", a.keywordLines) + ".";
    if (!r.receivingFaults.empty()) {
      added += "\r\n" + W("Исправлено ошибок в базе [") + nameBox + "]: " +
               std::to_string(r.receivingFaults.size()) + ".";
    }
  }
  dialog.SetBusy(false);
  dialog.ShowReport(FaultsLabel(base), added);

  // The current base merged into is loaded again without asking: its working copy no longer
  // holds what its folder holds, and saving that copy later would undo the merge. The user
  // was offered to save the copy before the merge.
  if (merge && changed && EqualNoCase1251(nameBox, core.State().BaseName)) {
    core.CopyBase();
    return AddBaseOutcome::Added;
  }
  const std::string question =
      merge ? W("Загрузить базу [") + nameBox + "] ?" : W(text::kLoadNewBase);
  // Nothing is offered when a merge added nothing. On yes, BaseName is set before CopyBase and
  // ResetDialogue run.
  if (changed && window.Question(question, std::string(text::kTitle))) {
    core.State().BaseName = nameBox;
    core.CopyBase();
    core.ResetDialogue();
  }
  return AddBaseOutcome::Added;
}

void SendBase(Core& core,
              const std::function<std::optional<fs::path>(const std::string&)>& chooseArchive) {
  core.UpdQuest();
  const std::string name = core.State().BaseName;
  const std::optional<fs::path> folder = core.GetPlaces().StoredBase(name);
  WindowPort& window = core.Window();
  const std::string title(text::kTitle);
  if (!folder) {
    window.ErrorBox(W("Не удалось сохранить базу [") + name + W("] в архив: у неё нет папки."),
                    title);
    return;
  }
  // The proposed file name is the base's name plus ".zip"; a callback that gives no path ends the
  // command silently.
  const std::optional<fs::path> archive = chooseArchive(name + ".zip");
  if (!archive) return;
  const PackReport r = PackBase(*folder, *archive, TodayText(), core.FileSystem());
  // A read error wins. Otherwise a failed write reports its own error, or Other when it carries
  // none.
  const FsError e = r.readError != FsError::None ? r.readError
                    : !r.write                    ? (r.write.error != FsError::None
                                                         ? r.write.error
                                                         : FsError::Other)
                                                  : FsError::None;
  if (e != FsError::None) {
    window.ErrorBox(W("Не удалось сохранить базу [") + name + W("] в архив. ") +
                        W(FsErrorReasonRussian(e)),
                    title);
  }
}

}  // namespace pvx
