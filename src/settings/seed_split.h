// The first start's seed container: a settings file that carries the default base instead of
// settings ("//", the keyword lines, "//", the sentences). The split unpacks it into the folder
// "BaseDefault".
#pragma once

#include <string>
#include <string_view>

#include "base/places.h"
#include "common/fs_error.h"

namespace pvx {

// The folder that the seed container unpacks into.
inline constexpr std::string_view kDefaultBaseFolder = "BaseDefault";

struct SeedSplitOutcome {
  bool seedFlag = false;  // the second "//" line was reached
  FsError failure = FsError::FileNotFound;  // the split always ends in a failure
};

// Unpacks `container` (the settings file's bytes, first line "//") into a new folder
// "BaseDefault" of the application folder. An existing folder is a failure and nothing is
// written. The files are written crash-safely; what has been read when a failure stops the
// split is kept in them.
SeedSplitOutcome SeedSplit(const Places& places, std::string_view container);

}  // namespace pvx
