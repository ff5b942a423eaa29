// The headless import tool: learns a dialogue file, a book, subtitles or a chat into a base
// folder without a window, exactly as the import dialog would, for building bases (the default
// base among them) from scripts and the build; or writes what a book, subtitles or a chat
// would teach as a dialogue file, to be read and edited first.
//
//   parlovex-import [--append] [--two-keys] [--repeat-check] [--format FORMAT]
//                   [--gap SECONDS] FILE BASE_FOLDER
//   parlovex-import --extract [--format FORMAT] [--gap SECONDS] FILE
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "common/env.h"
#include "common/text_file.h"

namespace pvx {

// Runs the tool with its arguments (without the program name). The summary goes to `out` (with
// --extract, the dialogue file goes there and the summary to `err`), progress and errors to
// `err`; `progressBar` draws a bar (for a terminal) instead of occasional progress lines. A
// file that is a pipe or a device is read up to `inputLimit` bytes and refused past them.
// Returns the exit status: 0 on success, 1 when the import failed (memory running out among
// the causes) or standard output could not be written, 2 for wrong arguments. On failure no
// base has been changed. A base being appended to is locked against a second writer for the
// whole run: a second run waits briefly, then fails; its files as they were are kept first as
// SentList.bk1 and WordList.bk1 in the folder that holds it, as the import dialog keeps them in
// the program's folder. Input that is not text is refused. Every change goes through `env`.
int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressBar, Env& env = Env::Default(), size_t inputLimit = kInputLimit);

}  // namespace pvx
