#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/file_replace.h"

namespace pvx {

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
