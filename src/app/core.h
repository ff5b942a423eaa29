// The program without its window: the conversation state and every operation on it. The Qt
// main window owns one Core and forwards its events here; tests drive it through a fake
// window. Operations keep the names the program has always used (ShowAns, UpdateBase, ...).
//
// The members are defined in this folder, a file for each group: the turn, undo and new dialogue
// in core.cpp (over the engine's phrase analysis, reply selection and learning); CopyBase,
// UpdQuest, CBak, appendCopy, appendRem and the menu's base commands in storage.cpp;
// LoadProperties in load_properties.cpp and Start in start.cpp; the import dialog's operation
// in importing.cpp; forgetting and the base editor's copy in taking_back.cpp.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/window_port.h"
#include "base/places.h"
#include "common/env.h"
#include "common/folder_lock.h"
#include "common/steps.h"
#include "engine/random.h"
#include "engine/state.h"
#include "import/sources/read_source.h"

namespace pvx {

class WorkingBase;

// What the Start button of the import dialog ended with.
enum class ImportStartOutcome {
  NoFile,         // the file box reads "Нет файла": nothing happens
  CannotRead,     // the file does not exist: error box shown
  BadName,        // the base name would leave the application folder: error box shown
  Declined,       // the base exists and the user declined to add to it
  NotThatFormat,  // a book, subtitles or chat could not be read as such: error box shown
  Failed,         // another failure of the file test or of making the folder: no message
  Imported,       // the import ran (the dialog has been closed)
};

class Core {
 public:
  // Every change to a file goes through `env`: the real file system, or a test's.
  Core(WindowPort& window, Places places, RandomSource& random, Env& env = Env::Default());
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  ConversationState& State() { return state_; }
  const ConversationState& State() const { return state_; }
  WindowPort& Window() { return window_; }
  const Places& GetPlaces() const { return places_; }
  RandomSource& Random() { return random_; }
  FailureRecord& Failure() { return failure_; }
  Env& FileSystem() { return env_; }

  // The transcript's whole text (Windows-1251, utterances joined by CR LF " -").
  const std::string& Transcript() const { return transcript_; }
  void SetTranscript(const std::string& text);
  void AppendToTranscript(const std::string& piece);

  // --- Start: seed the random source from the clock, LoadProperties, Question := "Здорово".
  void Start();

  // --- Conversation (engine/).
  // The Send button: one exchange. The turn reads the working copy once, answers and learns in
  // memory and replaces both files once. A copy that cannot be read ends the turn before
  // anything is shown (error box, the phrase stays in the input line); a copy that cannot be
  // written leaves Question and the input line as they were (error box).
  void Turn();
  void ShowAns(const std::string& s, int speaker);
  static std::string RemoveSigns(const std::string& s);
  void ExtrWords(const std::string& s);
  std::string ExtrBiggest() const;
  void delBiggest();
  // True when a reply has been shown; also true when the working copy could not be read (an
  // error box has been shown), so that a reply loop ends.
  bool Answer(const std::string& s);
  void UpdateBase();  // learns the input line's text as a reply to Question
  void UndoLast();
  void NewDialogue();  // asks "Начать новый диалог ?", then ResetDialogue
  void ResetDialogue();

  // The working copy held in memory across many learning steps (a turn, an import). While it
  // is held, Answer and learning work on memory; Release writes both files back crash-safely
  // when anything changed. Without a hold, Answer and UpdateBase hold it for themselves.
  // `indexed` builds lookup indexes, worth it when many pairs will be learned.
  // Hold returns false when a file exists but cannot be read (an error box has been shown);
  // Release returns false when a file cannot be written (an error box has been shown, the
  // previous files are whole).
  bool HoldWorkingCopy(bool indexed);
  bool ReleaseWorkingCopy();
  // The same, with its own text for the error box.
  bool ReleaseWorkingCopy(std::string_view failureUtf8);
  bool WorkingCopyHeld() const { return base_ != nullptr; }
  // UpdateBase with the reply given instead of the input line's text.
  void Learn(const std::string& reply);

  // --- Base storage (app/storage.cpp). Each pair of files (the working copy, the backups, the
  // staging copies, a stored base) changes as a whole (common/file_commit.h); a stored base is
  // read and written under its lock (base/opening.h), which an import holds for its whole run.
  void CopyBase();
  void UpdQuest();
  void CBak();
  void appendCopy(const std::string& path);
  void appendRem(const std::string& path);
  void ReloadBase();      // menu "Перезагрузить базу"
  void DiscardAtClose();  // UpdQuest, then remove the working copy
  // The close sequence: asks "Закончить диалог ?"; on Yes runs DiscardAtClose and returns true.
  bool CloseRequested();

  // --- Taking back what was learned (app/taking_back.cpp).
  // Ctrl+D and the menu's "Забыть последний ответ": asks, then forgets every sentence equal to
  // LastAnswer (letter case disregarded) from the working copy, as the base tool forgets a
  // text; Question becomes "Привет", as at the opening of a dialogue, and LastAnswer is emptied.
  // Nothing happens without a last answer, when no sentence equals it, or on No. The transcript
  // is not changed.
  void ForgetLastAnswer();
  // The base editor's copy of the working copy; false when it cannot be read (error box shown).
  bool CopyWorkingCopy(WorkingBase& copy);
  // The base editor's OK: the edited copy replaces the working copy, both files written once.
  // False when they cannot be written (error box shown; the files are as they were). When no
  // sentence equals LastAnswer any more, the next phrase is learned as at the opening of a
  // dialogue, as after forgetting it.
  bool ReplaceWorkingCopy(const WorkingBase& edited);

  // --- Settings (settings/).
  void LoadProperties();

  // --- Import (import/).
  // The Start button. `file` is the chosen file (nothing while the file box reads "Нет
  // файла"); `nameBox` is the name box's text (Windows-1251); `format` says how the file is
  // read (see ReadSource). A book, subtitles or a chat is read before anything else is done,
  // with the count of its replies in the dialog's labels, so that a file that is not what its
  // format says changes nothing.
  ImportStartOutcome StartImport(ImportDialogPort& dialog,
                                 const std::optional<std::filesystem::path>& file,
                                 const std::string& nameBox, bool twoKeys, bool repeatCheck,
                                 SourceFormat format = SourceFormat::Auto);
  // `replies`, when given, are the dialogues of a book, subtitles or a chat read from `Import`,
  // learned in place of a dialogue file's pairs.
  void Importing(const std::filesystem::path& Import, const std::string& Export, int apnd,
                 ImportDialogPort& dialog, bool twoKeys, bool repeatCheck,
                 const Dialogues* replies = nullptr);

 private:
  WindowPort& window_;
  Places places_;
  RandomSource& random_;
  FailureRecord failure_;
  ConversationState state_;
  std::string transcript_;
  std::unique_ptr<WorkingBase> base_;   // the held working copy, if any
  std::unique_ptr<WorkingBase> spare_;  // a released copy whose capacity the next hold reuses
  Env& env_;
  // The lock of the stored base an import is writing, held from its start to its end, and that
  // base's folder: the storage steps of the import find it held.
  FolderLock importLock_;
  std::filesystem::path importFolder_;

  // Locks the stored base folder `folder` for one storage step and settles it, unless the
  // running import holds it already: for reading its files shared with other readers, or for
  // writing them alone. A change record there that is not ours is set aside and told of in a
  // box, and the step goes on.
  FsError LockStored(const std::filesystem::path& folder, FolderLock& lock, bool forReading);
  // Tells of a stored base that could not be opened for a step, by the cause that the user can
  // act on (another run writing it, a change pending on a read-only medium, no locks).
  void TellUnopened(std::string_view what, FsError opened);
};

}  // namespace pvx
