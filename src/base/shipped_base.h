// A base as people hand it on: a zip archive or a folder that holds the two base files, in any
// letter case, at its top or in one folder below it. Such a base is untrusted. From an archive
// only the two entries are read, by their index, into memory: nothing is ever unpacked by the
// archive's own paths, and no other entry, path, link or record is looked at beyond its name.
// Each entry is read within a limit, checked against its declared size as it is unpacked, so
// that a bomb stops at the limit. From a folder only the two files are read, as regular files
// opened without following a symbolic link (a link inside a shipped folder would let it hand
// over any file the user can read), and only in the folder or one real folder below it.
//
// Writing one: the archive a stored base is sent as holds the two files and a short text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/env.h"
#include "common/fs_error.h"

namespace pvx {

// The most a shipped base file may hold, as for a zipped book.
inline constexpr size_t kShippedFileLimit = size_t{1} << 30;

enum class ShipProblem {
  None,
  NotFound,     // the source does not exist
  NotUsable,    // neither a folder nor a zip archive that can be read (detail: why)
  NoBase,       // it holds no base file pair (detail: the one file found, if any)
  SeveralBases, // more than one place holds a base file of one name
  Link,         // a base file is a symbolic link or no regular file (detail: its name)
  TooLarge,     // a base file is larger than kShippedFileLimit (detail: its name)
  Damaged,      // a base file cannot be unpacked or read whole (detail: its name and why)
  Unreadable,   // a file or folder cannot be read (error: why)
  OutOfMemory,
};

struct ShipOutcome {
  ShipProblem problem = ShipProblem::None;
  std::string detail;
  FsError error = FsError::None;
  explicit operator bool() const { return problem == ShipProblem::None; }
};

// The two files of a shipped base, as their bytes.
struct ShippedBase {
  std::string sentences;
  std::string keywords;
};

// Reads the base of a zip archive or a folder.
ShipOutcome ReadShippedBase(const std::filesystem::path& source, ShippedBase& out);

// Writes `archive` (replacing it crash-safely) as a zip holding SentList.dat, WordList.dat and
// README.txt with these bytes.
ShipOutcome WriteBaseArchive(const std::filesystem::path& archive, std::string_view sentences,
                             std::string_view keywords, std::string_view readme,
                             Env& env);

}  // namespace pvx
