// The first start's seed container: a settings file that carries the default base instead of
// settings ("//", the keyword lines, "//", the sentences). The split unpacks it into the folder
// "BaseDefault".
#pragma once

#include <string>
#include <string_view>

#include "base/places.h"
#include "common/env.h"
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
// written. The folder is made with its files whole or not at all; what has been read when a
// read past the end stops the split is kept in them.
SeedSplitOutcome SeedSplit(const Places& places, std::string_view container,
                           Env& env = Env::Default());

}  // namespace pvx
