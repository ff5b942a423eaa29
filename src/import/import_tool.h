// The headless import tool: learns a dialogue file into a base folder without a window,
// exactly as the import dialog would, for building bases (the default base among them) from
// scripts and the build.
//
//   parlovex-import [--append] [--two-keys] [--repeat-check] DIALOGUE_FILE BASE_FOLDER
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/env.h"

namespace pvx {

// Runs the tool with its arguments (without the program name). The summary goes to `out`,
// progress and errors to `err`; `progressBar` draws a bar (for a terminal) instead of
// occasional progress lines. Returns the exit status: 0 on success, 1 when the import
// failed, 2 for wrong arguments. On failure no file or folder has been changed. A base being
// appended to is locked against a second writer for the whole run: a second run waits
// briefly, then fails. Every change goes through `env`.
int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressBar, Env& env = Env::Default());

}  // namespace pvx
