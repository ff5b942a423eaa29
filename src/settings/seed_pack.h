// Packing a base into a seed container, the first settings file that carries the default
// base: the line "//", the keyword list's lines, "//", the sentence list's lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/text_file.h"

namespace pvx {

// The container's lines. Nothing when a keyword line reads "//", which would end the keyword
// list early when the container is unpacked.
std::optional<Lines> SeedContainer(const Lines& keywords, const Lines& sentences);

// Packs the base in `baseFolder` (SentList.dat and WordList.dat, any letter case) into
// `container`, replacing it crash-safely. On failure `error` says why.
bool PackSeed(const std::filesystem::path& baseFolder, const std::filesystem::path& container,
              std::string& error);

}  // namespace pvx
