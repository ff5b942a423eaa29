#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

FsError ReadFile(const std::filesystem::path& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FsErrorFromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return FsErrorFromErrno(e);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return FsError::Other;
  }
  const FsError e = ReadToEnd(fd, out, st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  ::close(fd);
  return e;
}

FsError ReadToEnd(int fd, std::string& out, size_t expected) {
  // The bytes are read straight into `out`, which grows when the file turns out longer than
  // its size said (a file that is still being written).
  size_t used = out.size();
  out.resize(std::max(used, expected) + (expected > 0 ? 1 : size_t{1} << 16));
  for (;;) {
    if (used == out.size()) out.resize(out.size() * 2);
    const ssize_t r = ::read(fd, out.data() + used, out.size() - used);
    if (r < 0) {
      if (errno == EINTR) continue;
      const FsError e = FsErrorFromErrno(errno);
      out.clear();
      return e == FsError::None ? FsError::Other : e;
    }
    if (r == 0) break;
    used += static_cast<size_t>(r);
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
