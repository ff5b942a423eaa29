// The import dialog's Start button and the import procedure of the core.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/core.h"
#include "app/storage_texts.h"
#include "base/opening.h"
#include "base/pair_commit.h"
#include "common/not_text.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "engine/working_base.h"
#include "import/decoding_report.h"
#include "import/import_run.h"
#include "import/import_texts.h"

namespace pvx {

namespace {

std::string ImportTitle() { return W(text::kImportTitle); }

// Opens the file for reading and closes it again, without waiting for a pipe's writer.
FsError TestReadable(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FsErrorFromErrno(errno);
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return folder ? FsError::Other : FsError::None;
}

// Shows the count of lines and the progress in the dialog and the answer being learned in the
// input line, and lets pending events be processed each time.
class DialogProgress : public ImportObserver {
 public:
  DialogProgress(WindowPort& window, ImportDialogPort& dialog) : window_(window), dialog_(dialog) {}

  // A guessed encoding or replaced bytes are told in a box before learning begins.
  void Decoded(const TextDecision& decision) override {
    if (decision.Notable()) window_.WarningBox(DecodingNotice(decision), ImportTitle());
  }

  void LinesCounted(size_t lines) override {
    dialog_.ShowTotal(W(text::kTotalLabel) + std::to_string(lines));
    window_.ProcessEvents();
  }

  // A book, subtitles or a chat: the replies found so far while it is read, then all of them.
  void RepliesFound(size_t replies, bool) override {
    dialog_.ShowTotal(W(text::kTotalRepliesLabel) + std::to_string(replies));
    window_.ProcessEvents();
  }

  void Progress(size_t linesRead, size_t pairsLearned, std::string_view lastAnswer) override {
    dialog_.SetProgress(W(text::kProgressLabel) + std::to_string(linesRead));
    if (pairsLearned > 0) window_.SetInputText(std::string(lastAnswer));
    window_.ProcessEvents();
  }

 private:
  WindowPort& window_;
  ImportDialogPort& dialog_;
};

// Whether a regular file begins with the signature of what is not text. A pipe is not looked
// at: what is read from it would be gone for the import.
bool StartsAsNotText(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  char head[kSignatureBytes];
  in.read(head, sizeof head);
  return IsNotText(std::string_view(head, static_cast<size_t>(in.gcount())), {});
}

}  // namespace

ImportStartOutcome Core::StartImport(ImportDialogPort& dialog,
                                     const std::optional<std::filesystem::path>& file,
                                     const std::string& nameBox, bool twoKeys, bool repeatCheck,
                                     SourceFormat format) {
  if (!file) return ImportStartOutcome::NoFile;

  switch (TestReadable(*file)) {
    case FsError::None:
      break;
    case FsError::FileNotFound:
      window_.ErrorBox(W(text::kCannotReadFile), ImportTitle());
      return ImportStartOutcome::CannotRead;
    default:
      return ImportStartOutcome::Failed;
  }

  // A book, subtitles or a chat is read first, its replies counted in the labels as they are
  // found; one that cannot be read as such leaves everything as it was.
  Dialogues replies;
  SourceReading source;
  if (FormatByName(*file, format) != SourceFormat::Dialogue) {
    dialog.SetBusy(true);
    DialogProgress reading(window_, dialog);
    source = ReadImportSource(*file, format, {}, replies, &reading);
    dialog.SetBusy(false);
  }
  switch (source.outcome.error) {
    case SourceError::None:
      break;
    case SourceError::CannotRead: {
      const FsError e = source.outcome.fsError;
      if (e != FsError::FileNotFound && e != FsError::NotText && e != FsError::OutOfMemory &&
          e != FsError::TooLarge) {
        return ImportStartOutcome::Failed;
      }
      window_.ErrorBox(W(e == FsError::NotText       ? text::kImportNotText
                         : e == FsError::OutOfMemory ? text::kSourceOutOfMemory
                         : e == FsError::TooLarge    ? text::kSourceTooLarge
                                                     : text::kCannotReadFile),
                       ImportTitle());
      return ImportStartOutcome::CannotRead;
    }
    default:
      window_.ErrorBox(W(!source.outcome.shown.empty()              ? source.outcome.shown
                         : source.format == SourceFormat::Book      ? text::kNotABook
                         : source.format == SourceFormat::Subtitles ? text::kNotSubtitles
                                                                    : text::kNotTelegram),
                       ImportTitle());
      return ImportStartOutcome::NotThatFormat;
  }
  if (!source.outcome.shownWarning.empty()) {
    window_.WarningBox(W(source.outcome.shownWarning), ImportTitle());
  }
  const bool isSource = source.format != SourceFormat::Dialogue;
  // A dialogue file that begins as a program, an archive or a picture does is refused before
  // the base's folder is made; NUL bytes further on are found as it is read.
  if (!isSource && StartsAsNotText(*file)) {
    window_.ErrorBox(W(text::kImportNotText), ImportTitle());
    return ImportStartOutcome::CannotRead;
  }

  // The name is used as typed, but it must stay a folder name inside the application folder.
  const std::optional<std::filesystem::path> folder = places_.StoredBase(nameBox);
  if (!folder) {
    window_.ErrorBox(W(text::kBadBaseName), ImportTitle());
    return ImportStartOutcome::BadName;
  }

  // A folder whose name differs only in letter case is the same base.
  int apnd = 0;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(*folder, ec);
  if (status.type() == std::filesystem::file_type::directory) {
    apnd = 1;
  } else if (status.type() != std::filesystem::file_type::not_found) {
    return ImportStartOutcome::Failed;  // a file of that name, or no access
  } else {
    const FsError made = MakeFolder(*folder, env_);
    if (made == FsError::FolderExists) {
      apnd = 1;
    } else if (made != FsError::None) {
      return ImportStartOutcome::Failed;
    }
  }
  if (apnd == 1 && !window_.WarningQuestion(W(text::kBaseExists), ImportTitle())) {
    return ImportStartOutcome::Declined;
  }

  Importing(*file, nameBox, apnd, dialog, twoKeys, repeatCheck, isSource ? &replies : nullptr);
  return ImportStartOutcome::Imported;
}

void Core::Importing(const std::filesystem::path& Import, const std::string& Export, int apnd,
                     ImportDialogPort& dialog, bool twoKeys, bool repeatCheck,
                     const Dialogues* replies) {
  const std::optional<std::filesystem::path> target = places_.StoredBase(Export);
  if (!target) {
    window_.ErrorBox(W(text::kBadBaseName), ImportTitle());
    return;
  }
  const bool append = apnd == 1;

  // An import that cannot go on: the dialog closes, the stored bases stay as they are, and the
  // conversation starts afresh as after any import. Once the working copy holds part of the
  // target or the seed, which a later save would write into the current base, the current
  // base is loaded again.
  auto abandon = [&](const std::string& message, bool reload) {
    dialog.SetBusy(false);
    dialog.Close();
    window_.ErrorBox(message, ImportTitle());
    if (reload) CopyBase();
    ResetDialogue();
  };

  // The target base is locked against a second writer from here to the end, so that no other
  // run's pairs are lost between reading it and writing it back; a folder that is missing is
  // found out when the learned base is stored.
  struct Unlock {
    Core& core;
    ~Unlock() {
      core.importLock_.Release();
      core.importFolder_.clear();
    }
  } unlock{*this};
  if (const FsError e = OpenBaseFolder(*target, importLock_, env_);
      e == FsError::Locked || e == FsError::NoLocking) {
    return abandon(WithCause(text::kImportBaseLocked, e), false);
  } else if (e == FsError::ForeignRecord) {
    window_.ErrorBox(W(text::kForeignRecordIn) + Utf8ToCp1251(target->filename().string()) + "]. " +
                         W(FsErrorReasonRussian(e)),
                     ImportTitle());
  }
  if (importLock_.Held()) importFolder_ = *target;

  UpdQuest();
  dialog.SetBusy(true);

  // The working copy becomes the target base, or the seed of a new one.
  const BaseFiles workingCopy{places_.AppFile(kSentList), places_.AppFile(kWordList)};
  FsError prepared = FsError::None;
  if (append) {
    failure_.Clear();
    appendCopy(Export);
    // A file of the target that could not be copied would otherwise be replaced by the
    // import's result without its old content.
    for (std::string_view name : {kSentList, kWordList}) {
      if (std::filesystem::exists(*places_.StoredFile(Export, name)) &&
          !std::filesystem::exists(places_.AppFile(name))) {
        prepared = failure_.Last() != FsError::None ? failure_.Last() : FsError::Other;
      }
    }
  } else {
    WorkingBase seed;
    PlantSeed(seed);
    prepared = StoreBase(seed, workingCopy, env_);
  }
  if (prepared != FsError::None) {
    return abandon(WithCause(text::kImportCannotPrepare, prepared), append);
  }

  // Every pair is learned into the working copy in memory; both files are replaced once at
  // the end.
  DialogProgress progress(window_, dialog);
  const ImportOutcome outcome = RunImport(
      {Import, replies, workingCopy, workingCopy, twoKeys, repeatCheck, kInputLimit, {}, {}},
      state_, &progress, env_);
  static_assert(kInputLimit == size_t{1} << 30, "the message names the limit");
  if (outcome.error == FsError::OutOfMemory) return abandon(W(text::kImportOutOfMemory), true);
  switch (outcome.step) {
    case ImportStep::Prepare:
      return abandon(WithCause(text::kImportCannotPrepare, outcome.error), true);
    case ImportStep::Learn:
      return abandon(W(outcome.error == FsError::TooLarge  ? text::kImportTooLarge
                       : outcome.error == FsError::NotText ? text::kImportNotText
                                                           : text::kCannotReadFile),
                     true);
    case ImportStep::Store:
      return abandon(WithCause(text::kImportCannotSave, outcome.error), true);
    case ImportStep::Done:
      break;
  }

  dialog.SetBusy(false);
  dialog.Close();

  // The learned base goes into the target's folder, both files together.
  if (append) appendRem(Export);
  const PairCopy copy = CopyPair(PairIn(places_.ApplicationFolder(), kBaseFiles),
                                 PairIn(*target, kBaseFiles), false, env_);
  const FsError stored = copy.word != FsError::None   ? copy.word
                         : copy.sent != FsError::None ? copy.sent
                                                      : copy.write;
  failure_.Note(stored);
  if (stored != FsError::None) {
    window_.ErrorBox(
        WithCause(append ? text::kImportCannotStore : text::kImportCannotStoreNew, stored),
        ImportTitle());
  } else if (window_.Question(W(text::kLoadNewBase), std::string(text::kTitle))) {
    state_.BaseName = Export;
    CopyBase();
  }
  ResetDialogue();
}

}  // namespace pvx
