// The import of a dialogue file into a base, as the import dialog and the headless import tool
// both run it, in three steps: prepare the target (the base to add to, or the seed of a new
// one), learn every pair of the file, store the learned base.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "common/env.h"
#include "common/fs_error.h"
#include "common/text_file.h"
#include "engine/state.h"
#include "engine/working_base.h"
#include "import/learn_dialogue.h"
#include "import/sources/dialogues.h"
#include "import/sources/read_source.h"

namespace pvx {

// The two files of a base.
struct BaseFiles {
  std::filesystem::path sentList;
  std::filesystem::path wordList;
  bool operator==(const BaseFiles&) const = default;
};

struct ImportJob {
  std::filesystem::path dialogue;
  // A book, subtitles or chat already read: its dialogues are learned in place of the
  // dialogue file's pairs.
  const Dialogues* replies = nullptr;
  std::optional<BaseFiles> addTo;  // the base the pairs are added to; none for a new base
  BaseFiles storeTo;               // where the learned base is written
  bool twoKeys = false;
  bool repeatCheck = false;
  size_t inputLimit = kInputLimit;  // the most read from a dialogue that is a pipe or a device
  // When not empty, the learned base is made as this new folder instead, whole or not at all
  // (an existing entry of that name is FolderExists), and `storeTo` is not used.
  std::filesystem::path newFolder;
  // When not empty, the base added to is kept in this folder as SentList.bk1 and WordList.bk1
  // (KeepBeforeImport) once learning has run, before the learned base is stored.
  std::filesystem::path keepIn;
};

// The step an import ended at: Done when it ran through, otherwise the step that failed.
enum class ImportStep { Prepare, Learn, Store, Done };

struct ImportOutcome {
  ImportStep step = ImportStep::Done;
  FsError error = FsError::None;      // why the step failed; OutOfMemory when memory ran out
  ImportCounts counts;                // what was learned, once the learning has run
  FsError keepError = FsError::None;  // why the base added to could not be kept (`keepIn`)
};

// The seed a new base starts with: the sentence "Привет" and the keyword line "Привет>1-".
void PlantSeed(WorkingBase& base);

// Writes both files of `base` together (WorkingBase::Save): a failure leaves both as they were.
FsError StoreBase(const WorkingBase& base, const BaseFiles& to, Env& env = Env::Default());

// Reads a book, subtitles or chat export (see ReadSource) that is to be imported; the observer
// hears the replies found as the reading goes on, then how the file's bytes became text.
SourceReading ReadImportSource(const std::filesystem::path& file, SourceFormat format,
                               const SourceOptions& options, Dialogues& out,
                               ImportObserver* observer);

// Runs the import: the job's options go into the state's TwoKeys and RepeatCheck, and
// ImportRunning is on while the pairs are learned. The dialogue file is read whole, then
// learned; the observer hears how it was decoded, its count of lines and the progress. Dialogues
// read before are learned as chained pairs instead, the observer hearing their count of
// replies. The learned base is stored unless it is the base it was read from and learning left
// it as it was. Memory running out at any step ends the import at that step with OutOfMemory;
// the files stay as they were. Every change goes through `env`.
ImportOutcome RunImport(const ImportJob& job, ConversationState& state, ImportObserver* observer,
                        Env& env = Env::Default());

}  // namespace pvx
