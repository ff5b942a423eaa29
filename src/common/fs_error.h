// Kinds of file-system failure that the program tells apart. Everything else is Other.
#pragma once

namespace pvx {

enum class FsError {
  None,          // the step succeeded
  FileNotFound,  // a file or folder that the step needs does not exist
  FolderExists,  // a folder to be made exists already
  Other,         // no access, disk full, not a text file, ...
  TooLarge,      // input without a size of its own (a pipe, a device) ran past its limit
  OutOfMemory,   // the memory to hold the file could not be had
};

// Maps an errno value to the kind of failure.
FsError FsErrorFromErrno(int error);

}  // namespace pvx
