// Kinds of file-system failure that the program tells apart, and the words that name them: in
// English for the headless tool, in Russian (UTF-8; convert with W()) for the window's boxes.
#pragma once

#include <filesystem>
#include <string_view>

namespace pvx {

enum class FsError {
  None,           // the step succeeded
  FileNotFound,   // a file or folder that the step needs does not exist
  FolderExists,   // a file or folder to be made exists already
  NoSpace,        // no space left on the device, or the file size limit is reached
  NoInodes,       // the file system can hold no further file (its inode table is full)
  NameTooLong,    // a name, or the whole path, is longer than the file system allows
  NotAFolder,     // a part of the path that must be a folder is something else
  NoPermission,   // no right to read or change it, it is read-only, or it is another user's
  Locked,         // another run is writing it
  Other,          // an input/output error, not a regular file, ...
  TooLarge,       // input without a size of its own (a pipe, a device) ran past its limit
  OutOfMemory,    // the memory to hold the file could not be had
  ForeignRecord,  // a change record this program did not make was found and set aside
  PendingChange,  // a change interrupted after it was made waits for a folder that can be written
  NoLocking,      // the file system cannot lock the folder (some network file systems)
  NotText,        // a file to be read as text is a program, an archive, a picture or other data
};

// Maps an errno value to the kind of failure. A full device is told apart from a full inode
// table by asking the file system that holds `where` (any path on it), when one is given.
FsError FsErrorFromErrno(int error, const std::filesystem::path& where = {});

// What the failure was, in a few English words ("no space left on the device").
std::string_view FsErrorReason(FsError e);
// The same in Russian, a short sentence that ends in a full stop.
std::string_view FsErrorReasonRussian(FsError e);

}  // namespace pvx
