// How reading an imported source ended: well, or with the reason the file could not be read
// as the format it was taken for.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/fs_error.h"
#include "common/text_decoding.h"

namespace pvx {

enum class SourceError {
  None,
  CannotRead,     // the file could not be read (see fsError)
  NotThatFormat,  // the file is not what its format says (see detail)
  Damaged,        // it is of that format but breaks off or goes wrong inside (see detail)
};

struct SourceOutcome {
  SourceError error = SourceError::None;
  FsError fsError = FsError::None;
  std::string detail;  // in English, for the tool: what is wrong with the file
  // In Russian (UTF-8), for the import dialog: the cause, where the format's own text would
  // hide it (an empty or encrypted archive); empty otherwise.
  std::string_view shown;
  // What the user is to hear of a file that was read: a part of it that had to be skipped. In
  // English for the tool, and in Russian (UTF-8) for the dialog; empty when there is none.
  std::string warning, shownWarning;
  // How the file's bytes became text, told to the user as a dialogue file's decoding is.
  TextDecision decision;

  bool Ok() const { return error == SourceError::None; }
  static SourceOutcome Unreadable(FsError e) { return Of(SourceError::CannotRead, e, {}, {}); }
  static SourceOutcome Wrong(std::string why, std::string_view shown = {}) {
    return Of(SourceError::NotThatFormat, FsError::None, std::move(why), shown);
  }
  static SourceOutcome Broken(std::string why, std::string_view shown = {}) {
    return Of(SourceError::Damaged, FsError::None, std::move(why), shown);
  }

 private:
  static SourceOutcome Of(SourceError error, FsError fsError, std::string detail,
                          std::string_view shown) {
    SourceOutcome outcome;
    outcome.error = error;
    outcome.fsError = fsError;
    outcome.detail = std::move(detail);
    outcome.shown = shown;
    return outcome;
  }
};

}  // namespace pvx
