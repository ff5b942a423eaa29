// How reading an imported source ended: well, or with the reason the file could not be read
// as the format it was taken for.
#pragma once

#include <string>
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
  // How the file's bytes became text, told to the user as a dialogue file's decoding is.
  TextDecision decision;

  bool Ok() const { return error == SourceError::None; }
  static SourceOutcome Unreadable(FsError e) { return Of(SourceError::CannotRead, e, {}); }
  static SourceOutcome Wrong(std::string why) {
    return Of(SourceError::NotThatFormat, FsError::None, std::move(why));
  }
  static SourceOutcome Broken(std::string why) {
    return Of(SourceError::Damaged, FsError::None, std::move(why));
  }

 private:
  static SourceOutcome Of(SourceError error, FsError fsError, std::string detail) {
    SourceOutcome outcome;
    outcome.error = error;
    outcome.fsError = fsError;
    outcome.detail = std::move(detail);
    return outcome;
  }
};

}  // namespace pvx
