#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>

#include "common/file_replace.h"
#include "common/line_list.h"

namespace pvx {

Lines SplitLines(std::string_view bytes) {
  Lines lines;
  LineReader reader(bytes);
  for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
  return lines;
}

void AppendLines(std::string& out, const Lines& lines) {
  size_t size = out.size();
  for (const auto& line : lines) size += line.size() + 2;
  out.reserve(size);
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
}

std::string JoinLines(const Lines& lines) {
  std::string out;
  AppendLines(out, lines);
  return out;
}

namespace {

// Opens a file for reading without waiting: a pipe is not waited on for its writer. Gives the
// descriptor (or -1 and the failure) and the file's status.
int OpenToRead(const std::filesystem::path& path, struct stat& st, FsError& e) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    e = FsErrorFromErrno(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    e = FsErrorFromErrno(errno);
    ::close(fd);
    return -1;
  }
  e = FsError::None;
  return fd;
}

}  // namespace

FsError ReadFile(const std::filesystem::path& path, std::string& out) {
  out.clear();
  struct stat st {};
  FsError e = FsError::None;
  const int fd = OpenToRead(path, st, e);
  if (fd < 0) return e;
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return FsError::Other;
  }
  e = ReadToEnd(fd, out, static_cast<size_t>(st.st_size));
  ::close(fd);
  return e;
}

FsError ReadInput(const std::filesystem::path& path, std::string& out, size_t limit) {
  out.clear();
  struct stat st {};
  FsError e = FsError::None;
  const int fd = OpenToRead(path, st, e);
  if (fd < 0) return e;
  // Once open, a pipe is read as any other file: its reads wait for what the writer sends.
  const int flags = ::fcntl(fd, F_GETFL);
  if (S_ISDIR(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return FsError::Other;
  }
  e = ReadToEnd(fd, out, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0, limit);
  ::close(fd);
  return e;
}

FsError ReadToEnd(int fd, std::string& out, size_t expected, size_t limit) {
  // The bytes are read straight into `out`, which grows when the file turns out longer than
  // its size said (a file that is still being written, a pipe) until one byte past the limit
  // shows that there is more.
  size_t used = out.size();
  const size_t base = std::max(used, expected);
  const size_t most = base + std::min(limit, SIZE_MAX / 2 - base);
  try {
    out.resize((expected > 0 ? base : std::min(most, base + (size_t{1} << 16))) + 1);
    for (;;) {
      if (used == out.size()) {
        if (used > most) {
          std::string().swap(out);
          return FsError::TooLarge;
        }
        out.resize(std::min(most, out.size() * 2) + 1);
      }
      const ssize_t r = ::read(fd, out.data() + used, out.size() - used);
      if (r < 0) {
        if (errno == EINTR) continue;
        const FsError e = FsErrorFromErrno(errno);
        std::string().swap(out);
        return e == FsError::None ? FsError::Other : e;
      }
      if (r == 0) break;
      used += static_cast<size_t>(r);
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(out);
    return FsError::OutOfMemory;
  }
  out.resize(used);
  return FsError::None;
}

FsError ReadLines(const std::filesystem::path& path, Lines& out) {
  std::string bytes;
  FsError e = ReadFile(path, bytes);
  out = e == FsError::None ? SplitLines(bytes) : Lines{};
  return e;
}

FsError ReplaceFile(const std::filesystem::path& target, std::string_view content, Env& env) {
  return ReplaceFile(target, std::span<const std::string_view>(&content, 1), env);
}

FsError ReplaceFile(const std::filesystem::path& target, std::span<const std::string_view> parts,
                    Env& env) {
  ReplaceTarget file;
  if (const FsError e = FindReplaceTarget(env, target, file); e != FsError::None) return e;
  const std::filesystem::path folder = file.file.parent_path();
  std::filesystem::path temp;
  FsError e = FsError::FolderExists;
  for (int attempt = 0; attempt < 4 && e == FsError::FolderExists; ++attempt) {
    temp = TempPathIn(folder);
    e = WriteTemp(env, file, temp, parts);
  }
  if (e != FsError::None) return e;
  if (const FsError r = env.Rename(temp, file.file, false); r != FsError::None) {
    env.RemoveFile(temp);
    return r;
  }
  // The rename lasts only once the folder's list of names has reached the disk; the file is in
  // place whatever this says.
  env.SyncFolder(folder);
  return FsError::None;
}

FsError WriteLines(const std::filesystem::path& target, const Lines& lines, Env& env) {
  return ReplaceFile(target, JoinLines(lines), env);
}

FsError CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, Env& env) {
  std::string bytes;
  FsError e = ReadFile(from, bytes);
  if (e != FsError::None) return e;
  return ReplaceFile(to, bytes, env);
}

FsError RemoveFile(const std::filesystem::path& path, Env& env) {
  EntryInfo info;
  if (env.Inspect(path, info) == FsError::None && info.kind == EntryKind::Folder) {
    return FsError::Other;
  }
  return env.RemoveFile(path);
}

FsError MakeFolder(const std::filesystem::path& path, Env& env) {
  if (const FsError e = env.MakeFolder(path); e != FsError::None) return e;
  env.SyncFolder(path.parent_path());  // the new folder lasts; it exists whatever this says
  return FsError::None;
}

}  // namespace pvx
