#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <random>

namespace pvx {

FsError FsErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return FsError::None;
    case ENOENT:
    case ENOTDIR:
      return FsError::FileNotFound;
    case EEXIST:
      return FsError::FolderExists;
    case ENOMEM:
      return FsError::OutOfMemory;
    default:
      return FsError::Other;
  }
}

Lines SplitLines(std::string_view bytes) {
  Lines lines;
  size_t start = 0;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] == '\r') {
      lines.emplace_back(bytes.substr(start, i - start));
      if (i + 1 < n && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.emplace_back(bytes.substr(start));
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

namespace {

FsError WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return FsError::Other;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  return FsError::None;
}

void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

FsError ReplaceFile(const std::filesystem::path& target, std::string_view content) {
  return ReplaceFile(target, std::span<const std::string_view>(&content, 1));
}

FsError ReplaceFile(const std::filesystem::path& target, std::span<const std::string_view> parts) {
  const std::filesystem::path folder = target.parent_path();
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FsError::Other;

  static thread_local std::mt19937_64 names{std::random_device{}()};
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(names()));
    temp = folder / ("." + target.filename().string() + suffix);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return FsErrorFromErrno(errno);
  }
  if (fd < 0) return FsError::Other;

  FsError e = FsError::None;
  for (const std::string_view part : parts) {
    if (e == FsError::None) e = WriteAll(fd, part);
  }
  if (e == FsError::None && ::fsync(fd) != 0) e = FsError::Other;
  if (::close(fd) != 0 && e == FsError::None) e = FsError::Other;
  if (e == FsError::None && ::rename(temp.c_str(), target.c_str()) != 0) e = FsError::Other;
  if (e != FsError::None) {
    ::unlink(temp.c_str());
    return e;
  }
  SyncFolder(folder);
  return FsError::None;
}

FsError WriteLines(const std::filesystem::path& target, const Lines& lines) {
  return ReplaceFile(target, JoinLines(lines));
}

FsError CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::string bytes;
  FsError e = ReadFile(from, bytes);
  if (e != FsError::None) return e;
  return ReplaceFile(to, bytes);
}

FsError RemoveFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FsError::Other;
  if (::unlink(path.c_str()) != 0) return FsErrorFromErrno(errno);
  return FsError::None;
}

FsError MakeFolder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0755) != 0) return FsErrorFromErrno(errno);
  return FsError::None;
}

}  // namespace pvx
