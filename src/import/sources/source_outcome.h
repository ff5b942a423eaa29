// How reading an imported source ended: well, or with the reason the file could not be read
// as the format it was taken for.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/fs_error.h"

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

  bool Ok() const { return error == SourceError::None; }
  static SourceOutcome Unreadable(FsError e) {
    return {SourceError::CannotRead, e, {}, {}, {}, {}};
  }
  static SourceOutcome Wrong(std::string why, std::string_view shown = {}) {
    return {SourceError::NotThatFormat, FsError::None, std::move(why), shown, {}, {}};
  }
  static SourceOutcome Broken(std::string why, std::string_view shown = {}) {
    return {SourceError::Damaged, FsError::None, std::move(why), shown, {}, {}};
  }
};

}  // namespace pvx
