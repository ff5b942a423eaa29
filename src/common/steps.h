// Failure-tolerant steps: a failing step is skipped silently and the kind of the most recent
// failure is remembered until it is cleared.
#pragma once

#include "common/fs_error.h"

namespace pvx {

class FailureRecord {
 public:
  // Runs one step's outcome through the record: a failure replaces the recorded one, a success
  // leaves it as it is. Returns the outcome.
  FsError Note(FsError outcome) {
    if (outcome != FsError::None) last_ = outcome;
    return outcome;
  }
  void Clear() { last_ = FsError::None; }
  FsError Last() const { return last_; }

 private:
  FsError last_ = FsError::None;
};

}  // namespace pvx
