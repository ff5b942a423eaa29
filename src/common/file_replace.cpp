#include "common/file_replace.h"

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "common/cp1251.h"

namespace pvx {

namespace {

constexpr int kMostLinks = 40;  // as the system allows before it calls the chain a loop

bool IsHex(std::string_view s) {
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

FsError FollowLinks(Env& env, const std::filesystem::path& path, std::filesystem::path& out,
                    EntryInfo& info) {
  std::filesystem::path file = path;
  for (int links = 0;; ++links) {
    const FsError e = env.Inspect(file, info);
    if (e != FsError::None && e != FsError::FileNotFound) return e;
    if (e == FsError::FileNotFound || info.kind != EntryKind::Link) {
      out = file;
      return FsError::None;
    }
    if (links == kMostLinks) return FsError::Other;
    std::string text;
    if (const FsError r = env.ReadLink(file, text); r != FsError::None) return r;
    const std::filesystem::path next(text);
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
}

FsError FindReplaceTarget(Env& env, const std::filesystem::path& path, ReplaceTarget& out) {
  out = ReplaceTarget{};
  std::filesystem::path file;
  EntryInfo info;
  if (const FsError e = FollowLinks(env, path, file, info); e != FsError::None) return e;
  // A new file, or the missing end of a link, is made there. A pipe or another special file
  // where a file belongs was never readable as one: a new regular file takes its place, with
  // the usual permission bits.
  if (info.kind == EntryKind::Missing || info.kind == EntryKind::Other) {
    out.file = file;
    return FsError::None;
  }
  if (info.kind != EntryKind::File) return FsError::Other;
  if (const FsError w = env.MayWrite(file); w != FsError::None) return w;
  // Root may write anything; a file that no one may write, or another user's file for
  // anyone but root, is still its owner's decision.
  const unsigned user = ::geteuid();
  if ((info.mode & 0222) == 0 || (user != 0 && info.uid != user)) return FsError::NoPermission;
  out.file = file;
  out.exists = true;
  out.mode = info.mode;
  out.uid = info.uid;
  out.gid = info.gid;
  return FsError::None;
}

std::filesystem::path TempPathIn(const std::filesystem::path& folder) {
  static std::mt19937_64 names{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".pvx-%016llx.tmp", static_cast<unsigned long long>(names()));
  return folder / std::string(name);
}

namespace {

// Whether `name` is `head` followed by 16 hexadecimal digits and ".tmp".
bool IsHexTemp(std::string_view name, size_t head) {
  constexpr std::string_view kEnd = ".tmp";
  constexpr size_t kHex = 16;
  return name.size() == head + kHex + kEnd.size() && name.substr(head + kHex) == kEnd &&
         IsHex(name.substr(head, kHex));
}

}  // namespace

bool IsTempName(std::string_view name) {
  constexpr std::string_view kHead = ".pvx-";
  return name.substr(0, kHead.size()) == kHead && IsHexTemp(name, kHead.size());
}

bool IsEarlierTempName(std::string_view name, std::string_view file) {
  const size_t head = file.size() + 2;
  return !file.empty() && name.size() > head && name[0] == '.' && name[head - 1] == '.' &&
         Lower1251(name.substr(1, file.size())) == Lower1251(file) && IsHexTemp(name, head);
}

FsError WriteTemp(Env& env, const ReplaceTarget& target, const std::filesystem::path& temp,
                  std::span<const std::string_view> parts) {
  // A file that replaces another is readable by its writer alone until it has the replaced
  // file's permission bits.
  int fd = -1;
  if (const FsError e = env.CreateFile(temp, target.exists ? 0600 : 0666, fd); e != FsError::None) {
    return e;
  }
  FsError e = FsError::None;
  for (const std::string_view part : parts) {
    if (e == FsError::None && !part.empty()) e = env.Write(fd, part);
  }
  if (target.exists) {
    // The owner first: changing it clears the set-id bits, which the mode then puts back.
    if (e == FsError::None) e = env.SetOwner(fd, target.uid, target.gid);
    if (e == FsError::None) e = env.SetMode(fd, target.mode);
  }
  if (e == FsError::None) e = env.Sync(fd);
  const FsError closed = env.Close(fd);
  if (e == FsError::None) e = closed;
  if (e != FsError::None) env.RemoveFile(temp);
  return e;
}

}  // namespace pvx
