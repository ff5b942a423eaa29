// How reading an imported source ended: well, or with the reason the file could not be read
// as the format it was taken for.
#pragma once

#include <string>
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

  bool Ok() const { return error == SourceError::None; }
  static SourceOutcome Unreadable(FsError e) { return {SourceError::CannotRead, e, {}}; }
  static SourceOutcome Wrong(std::string why) {
    return {SourceError::NotThatFormat, FsError::None, std::move(why)};
  }
  static SourceOutcome Broken(std::string why) {
    return {SourceError::Damaged, FsError::None, std::move(why)};
  }
};

}  // namespace pvx
