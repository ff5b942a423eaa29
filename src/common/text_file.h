// Whole-file text I/O by the base files' line rules, and crash-safe replacement of files.
//
// Line rules: a line ends at CR LF or at a lone CR, and the end mark is not part of the line;
// a lone LF is an ordinary character; the last line may lack its end mark. A file without any
// CR (written by another tool on Linux) ends its lines with LF instead. Every line written is
// followed by CR LF. A file is always replaced whole: the new content goes to a temporary
// file beside it, is flushed to disk and renamed over the target, so a crash or a full disk
// leaves either the old or the new file, never a torn one; the replaced file keeps its
// permission bits, owner and symbolic link (common/file_replace.h). Every change goes through
// an Env, the real file system unless a test gives its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/env.h"
#include "common/fs_error.h"

namespace pvx {

using Lines = std::vector<std::string>;

// Splits bytes into lines by the line rules.
Lines SplitLines(std::string_view bytes);

// Appends every line followed by CR LF.
void AppendLines(std::string& out, const Lines& lines);
std::string JoinLines(const Lines& lines);

// The most that is read beyond the size a file had when it was opened: all that is read from a
// pipe or a device, which have no size, and what a file may grow by while it is read. Without a
// bound, input that never ends (/dev/zero, an endless pipe) would be read until memory ran out.
inline constexpr size_t kInputLimit = size_t{1} << 30;  // 1 GiB

// Reads a whole regular file, as base and settings files are read. Anything else (a folder, a
// pipe, a device) is Other, found out without waiting on it. On failure `out` is left empty.
FsError ReadFile(const std::filesystem::path& path, std::string& out);
// Reads a whole file that may also be a pipe or a device, as an imported file may be: up to
// `limit` bytes beyond its size, and TooLarge past them. Opening never waits for a pipe's
// writer (without one, the pipe reads as empty); reading waits for what a writer sends.
FsError ReadInput(const std::filesystem::path& path, std::string& out, size_t limit = kInputLimit);
// Reads what is left of an open file to its end, appending it to `out`; `expected` is the size
// the whole file is expected to have, and it is read up to `limit` bytes beyond that. On
// failure `out` is emptied. Memory running out is OutOfMemory, not an exception.
FsError ReadToEnd(int fd, std::string& out, size_t expected, size_t limit = kInputLimit);
FsError ReadLines(const std::filesystem::path& path, Lines& out);

// Replaces (or creates) `target` with `content`, crash-safely.
FsError ReplaceFile(const std::filesystem::path& target, std::string_view content,
                    Env& env = Env::Default());
// The same, for content given in parts that are written one after the other.
FsError ReplaceFile(const std::filesystem::path& target, std::span<const std::string_view> parts,
                    Env& env = Env::Default());
FsError WriteLines(const std::filesystem::path& target, const Lines& lines,
                   Env& env = Env::Default());

// Copies `from` byte for byte over `to`, crash-safely. A missing source is FileNotFound and
// leaves `to` as it was.
FsError CopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 Env& env = Env::Default());

// Removes a file (a symbolic link itself); a missing one is FileNotFound, a folder Other.
FsError RemoveFile(const std::filesystem::path& path, Env& env = Env::Default());

// Makes one folder, with the permission bits the umask leaves; an existing one is
// FolderExists, a missing parent FileNotFound.
FsError MakeFolder(const std::filesystem::path& path, Env& env = Env::Default());

}  // namespace pvx
