#include "common/file_commit.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "common/cp1251.h"
#include "common/file_replace.h"
#include "common/text_file.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "pvx-commit 1\n";
constexpr std::string_view kCommitted = "committed\n";
constexpr std::string_view kStagingPrefix = ".pvx-new-";
constexpr std::string_view kBornPrefix = ".pvx-born-";

// One line of a record: a file to be replaced by its temporary file, or removed.
struct Entry {
  fs::path temp;  // empty for a removal
  fs::path file;
};

// --- The record's text.

void PutPath(std::string& out, const fs::path& folder, const fs::path& p) {
  std::error_code ec;
  const std::string text =
      p.parent_path() == folder ? p.filename().string() : fs::absolute(p, ec).string();
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

std::string RecordText(const fs::path& folder, const std::vector<Entry>& entries) {
  std::string out(kHeader);
  for (const Entry& e : entries) {
    if (e.temp.empty()) {
      out += "remove ";
    } else {
      out += "put ";
      PutPath(out, folder, e.temp);
    }
    PutPath(out, folder, e.file);
    out += '\n';
  }
  return out;
}

// Reads the text of one path written by PutPath at `pos`.
bool TakePath(std::string_view text, size_t& pos, std::string_view& out) {
  size_t length = 0;
  size_t i = pos;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - pos < 6) {
    length = length * 10 + static_cast<size_t>(text[i] - '0');
    ++i;
  }
  if (i == pos || i >= text.size() || text[i] != ':' || text.size() - i - 1 < length) return false;
  out = text.substr(i + 1, length);
  pos = i + 1 + length;
  return !out.empty();
}

// --- What recovery takes from a record.
//
// A record may have been written by anyone who could put a file into the folder: one that came
// with a base from elsewhere names what its writer chose. So recovery takes from it only what
// this program's commits in this folder can name: the folder's own files (by their plain
// names), the files that the folder's own files lead to by their symbolic links as they are
// now, and temporary files of our naming beside them. A record that names anything else, or
// that is not a record this program writes, is not followed.

constexpr size_t kMostRecordBytes = size_t{64} << 10;  // ours are a few hundred bytes
constexpr size_t kMostEntries = 64;

bool IsOwn(OwnNames own, std::string_view name) {
  const std::string lower = Lower1251(name);
  return std::any_of(own.begin(), own.end(),
                     [&](std::string_view n) { return Lower1251(n) == lower; });
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// What a record of one folder may name.
struct Scope {
  fs::path folder;
  OwnNames own;
  std::vector<fs::path> targets;  // where the folder's own links lead, as commits reach them
};

Scope ScopeOf(Env& env, const fs::path& folder, OwnNames own) {
  Scope scope{folder, own, {}};
  std::vector<std::string> names;
  if (env.ListFolder(folder, names) != FsError::None) return scope;
  for (const std::string& name : names) {
    EntryInfo info;
    if (!IsOwn(own, name) || env.Inspect(folder / name, info) != FsError::None ||
        info.kind != EntryKind::Link) {
      continue;
    }
    fs::path end;
    if (FollowLinks(env, folder / name, end, info) == FsError::None) scope.targets.push_back(end);
  }
  return scope;
}

// The file that the text of a record's path names, when a commit of this folder could have
// written it there (see PutPath).
std::optional<fs::path> FileOf(const Scope& scope, std::string_view text, bool removal) {
  if (IsPlainName(text)) {
    const fs::path file = scope.folder / fs::path(std::string(text));
    if (IsOwn(scope.own, text)) return file;
    // A link of the folder that leads to another name in the folder.
    if (!removal &&
        std::find(scope.targets.begin(), scope.targets.end(), file) != scope.targets.end()) {
      return file;
    }
    return std::nullopt;
  }
  if (removal || text.front() != '/') return std::nullopt;
  for (const fs::path& target : scope.targets) {
    std::error_code ec;
    if (target.parent_path() != scope.folder && fs::absolute(target, ec).native() == text) {
      return target;
    }
  }
  return std::nullopt;
}

// The temporary file that the text of a record's path names beside `file`.
std::optional<fs::path> TempOf(const Scope& scope, const fs::path& file, std::string_view text) {
  const size_t slash = text.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (!IsTempName(name) && !IsEarlierTempName(name, file.filename().string())) {
    return std::nullopt;
  }
  const fs::path temp = file.parent_path() / fs::path(std::string(name));
  std::string written;
  PutPath(written, scope.folder, temp);
  return written.substr(written.find(':') + 1) == text ? std::optional(temp) : std::nullopt;
}

// A record as recovery reads it.
struct Record {
  bool foreign = false;    // not one this program writes in this folder: not followed
  bool committed = false;  // it ends in the "committed" line
  std::vector<Entry> entries;
};

// Reads a record's text. A record torn by a crash is read up to its tear: its last line, or
// its header, is then cut short, and nothing follows.
Record ParseRecord(std::string_view text, const Scope& scope) {
  Record record;
  if (text.substr(0, kHeader.size()) != kHeader) {
    record.foreign = kHeader.substr(0, text.size()) != text;
    return record;
  }
  size_t pos = kHeader.size();
  while (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (rest == kCommitted) {
      record.committed = true;
      return record;
    }
    size_t at = pos;
    std::string_view tempText, fileText;
    bool whole = false;
    const bool removal = rest.substr(0, 7) == "remove ";
    if (removal) {
      at += 7;
      whole = TakePath(text, at, fileText);
    } else if (rest.substr(0, 4) == "put ") {
      at += 4;
      whole = TakePath(text, at, tempText) && TakePath(text, at, fileText);
    }
    whole = whole && at < text.size() && text[at] == '\n';
    if (!whole) {
      // A tear leaves no end of line after it.
      record.foreign = rest.find('\n') != std::string_view::npos;
      return record;
    }
    pos = at + 1;
    Entry entry;
    const std::optional<fs::path> file = FileOf(scope, fileText, removal);
    const std::optional<fs::path> temp =
        file && !removal ? TempOf(scope, *file, tempText) : std::nullopt;
    if (!file || (!removal && !temp) || record.entries.size() == kMostEntries) {
      record.foreign = true;
      return record;
    }
    record.entries.push_back({removal ? fs::path() : *temp, *file});
  }
  return record;
}

// --- Settling a record.

// The folders whose lists of names a commit's renames change, the record's among them.
std::vector<fs::path> FoldersOf(const fs::path& folder, const std::vector<Entry>& entries) {
  std::vector<fs::path> folders{folder};
  for (const Entry& e : entries) {
    const fs::path f = e.file.parent_path();
    bool known = false;
    for (const fs::path& k : folders) known = known || k == f;
    if (!known) folders.push_back(f);
  }
  return folders;
}

// Step 4 of a commit. A temporary file that is gone has been renamed already; only a regular
// file is put in place. On failure the record stays, so that the next open finishes the change.
FsError RollForward(Env& env, const fs::path& folder, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (e.temp.empty()) {
      const FsError r = env.RemoveFile(e.file);
      if (r != FsError::None && r != FsError::FileNotFound) return r;
      continue;
    }
    EntryInfo info;
    const FsError seen = env.Inspect(e.temp, info);
    if (seen == FsError::FileNotFound || (seen == FsError::None && info.kind != EntryKind::File)) {
      continue;
    }
    if (seen != FsError::None) return seen;
    if (const FsError r = env.Rename(e.temp, e.file, false); r != FsError::None) return r;
  }
  // The record goes only once the renames have reached the disk; if that cannot be made sure,
  // it stays and the next open does them again, to the same end.
  for (const fs::path& f : FoldersOf(folder, entries)) {
    if (env.SyncFolder(f) != FsError::None) return FsError::None;
  }
  env.RemoveFile(folder / kCommitRecordName);
  return FsError::None;
}

// Undoes a commit that was not made: the temporary files go first and the record last, so
// that a crash in between leaves a record that is undone again. A record that may have its
// "committed" line already is first replaced by one without it, so that it no longer counts as
// made, or else removed. False when it could be neither: the commit then stands, as made, and
// nothing is undone.
bool RollBack(Env& env, const fs::path& folder, const std::vector<Entry>& entries,
              bool recordCommitted) {
  const fs::path record = folder / kCommitRecordName;
  if (recordCommitted) {
    const fs::path temp = TempPathIn(folder);
    const std::string recordText = RecordText(folder, entries);
    const std::string_view text[] = {recordText};
    ReplaceTarget fresh;
    if (WriteTemp(env, fresh, temp, text) != FsError::None ||
        env.Rename(temp, record, false) != FsError::None) {
      env.RemoveFile(temp);
      const FsError gone = env.RemoveFile(record);
      if (gone != FsError::None && gone != FsError::FileNotFound) return false;
    }
    env.SyncFolder(folder);
  }
  for (const Entry& e : entries) {
    if (!e.temp.empty()) env.RemoveFile(e.temp);
  }
  env.RemoveFile(record);
  return true;
}

// Puts a record that is not followed out of the way, under a name of its own that tells
// what it was; it is kept for whoever wants to look at it.
void SetAside(Env& env, const fs::path& folder) {
  static std::mt19937_64 names{std::random_device{}()};
  char name[48];
  std::snprintf(name, sizeof name, "%s-%016llx.refused", kCommitRecordName.data(),
                static_cast<unsigned long long>(names()));
  if (env.Rename(folder / kCommitRecordName, folder / name, true) == FsError::None) {
    env.SyncFolder(folder);
  }
}

// Reads the record of `folder`, when there is one (`found`).
FsError ReadRecord(Env& env, const fs::path& folder, OwnNames own, bool& found, Record& out) {
  const fs::path record = folder / kCommitRecordName;
  EntryInfo info;
  const FsError seen = env.Inspect(record, info);
  found = seen != FsError::FileNotFound;
  if (!found) return FsError::None;
  if (seen != FsError::None) return seen;
  out = Record{};
  std::error_code ec;
  const auto size = info.kind == EntryKind::File ? fs::file_size(record, ec) : 0;
  if (info.kind != EntryKind::File || (!ec && size > kMostRecordBytes)) {
    out.foreign = true;
    return FsError::None;
  }
  std::string text;
  if (const FsError e = ReadFile(record, text); e != FsError::None) return e;
  out = ParseRecord(text, ScopeOf(env, folder, own));
  return FsError::None;
}

FsError SettleRecord(Env& env, const fs::path& folder, OwnNames own, bool leaveForeign) {
  bool found = false;
  Record record;
  if (const FsError e = ReadRecord(env, folder, own, found, record); e != FsError::None) return e;
  if (!found) return FsError::None;
  if (record.foreign) {
    if (!leaveForeign) SetAside(env, folder);
    return FsError::ForeignRecord;
  }
  if (record.committed) return RollForward(env, folder, record.entries);
  RollBack(env, folder, record.entries, false);
  return FsError::None;
}

// --- Staging folders.

bool HasHexEnd(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 16 || name.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes a staging folder that no writer holds, with what it holds; one that was only being
// made (`born`) is removed only while it is empty. Only a folder itself is looked into, never
// where a link of that name leads.
void RemoveStaging(Env& env, const fs::path& staging, bool born) {
  EntryInfo info;
  if (env.Inspect(staging, info) != FsError::None || info.kind != EntryKind::Folder) return;
  int handle = -1;
  if (env.LockFolder(staging, false, handle) != FsError::None) return;  // still being written
  std::vector<std::string> names;
  if (!born && env.ListFolder(staging, names) == FsError::None) {
    for (const std::string& n : names) env.RemoveFile(staging / n);
  }
  env.RemoveFolder(staging);
  env.Unlock(handle);
}

// Removes the staging folders of `parent` that no writer holds.
void RemoveStagingIn(Env& env, const fs::path& parent, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (HasHexEnd(name, kStagingPrefix)) RemoveStaging(env, parent / name, false);
    if (HasHexEnd(name, kBornPrefix)) RemoveStaging(env, parent / name, true);
  }
}

std::string StagingName(std::string_view prefix) {
  static std::mt19937_64 names{std::random_device{}()};
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(names()));
  return std::string(prefix) + hex;
}

// Makes a staging folder in `parent` that is locked from the moment it has its staging name:
// it is made under a name that clean-ups only remove while it is empty and unlocked, locked,
// and renamed. A clean-up that removed it in between makes the next try.
FsError MakeStaging(Env& env, const fs::path& parent, fs::path& staging, int& handle) {
  FsError e = FsError::Other;
  for (int tries = 0; tries < 3; ++tries) {
    const fs::path born = parent / StagingName(kBornPrefix);
    if (e = env.MakeFolder(born); e != FsError::None) return e;
    e = env.LockFolder(born, false, handle);
    if (e == FsError::FileNotFound || e == FsError::Locked) continue;
    if (e != FsError::None) {
      env.RemoveFolder(born);
      return e;
    }
    staging = parent / StagingName(kStagingPrefix);
    e = env.Rename(born, staging, true);
    if (e == FsError::None) return e;
    env.RemoveFolder(born);
    env.Unlock(handle);
    handle = -1;
    if (e != FsError::FileNotFound) return e;
  }
  return e;
}

}  // namespace

FsError CommitFiles(const fs::path& folder, std::span<const FileChange> changes, OwnNames own,
                    Env& env) {
  if (const FsError e = SettleRecord(env, folder, own, false); e != FsError::None) return e;

  // What each change replaces, checked before anything is written. Only the folder's own
  // files are changed: recovery would not follow a record that named another.
  std::vector<Entry> entries;
  std::vector<ReplaceTarget> targets;
  for (const FileChange& c : changes) {
    if (c.file.parent_path() != folder || !IsOwn(own, c.file.filename().string())) {
      return FsError::Other;
    }
    ReplaceTarget target;
    if (c.remove) {
      target.file = c.file;
      entries.push_back({fs::path(), c.file});
    } else {
      if (const FsError e = FindReplaceTarget(env, c.file, target); e != FsError::None) return e;
      entries.push_back({TempPathIn(target.file.parent_path()), target.file});
    }
    targets.push_back(std::move(target));
  }

  // 1. The record, naming every temporary file before it is made.
  const fs::path record = folder / kCommitRecordName;
  int fd = -1;
  if (const FsError e = env.CreateFile(record, 0600, fd); e != FsError::None) return e;
  FsError e = env.Write(fd, RecordText(folder, entries));
  // A temporary file in the folder is found by recovery's look at the folder anyway; one
  // beside a file that a link leads to elsewhere only through the record, which must then
  // reach the disk before that file is made.
  const bool elsewhere = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    return !entry.temp.empty() && entry.temp.parent_path() != folder;
  });
  if (e == FsError::None && elsewhere) e = env.Sync(fd);
  if (e == FsError::None && elsewhere) e = env.SyncFolder(folder);
  // 2. The new contents, whole and synced.
  size_t written = 0;
  for (size_t i = 0; i < changes.size() && e == FsError::None; ++i) {
    if (changes[i].remove) continue;
    e = WriteTemp(env, targets[i], entries[i].temp, changes[i].parts);
    if (e == FsError::None) written = i + 1;
  }
  // 3. The commit: the record is complete, and it and the new files reach the disk. Once the
  // "committed" line is written the commit may be made, whatever its sync or close say.
  const bool marked = e == FsError::None;
  if (e == FsError::None) e = env.Write(fd, kCommitted);
  if (e == FsError::None) e = env.Sync(fd);
  const FsError closed = env.Close(fd);
  if (e == FsError::None) e = closed;
  for (const fs::path& f : FoldersOf(folder, entries)) {
    if (e == FsError::None) e = env.SyncFolder(f);
  }
  if (e != FsError::None &&
      RollBack(env, folder, std::vector<Entry>(entries.begin(), entries.begin() + written),
               marked)) {
    return e;
  }
  // 4. In place. A failing step is tried once more (a rename that failed has changed nothing);
  // when it fails again the commit is still made, and the next open puts it in place.
  if (RollForward(env, folder, entries) != FsError::None) RollForward(env, folder, entries);
  return FsError::None;
}

FsError CreateFolderWithFiles(const fs::path& folder, std::span<const FileChange> files, Env& env) {
  const fs::path parent = folder.parent_path();
  EntryInfo info;
  if (const FsError seen = env.Inspect(folder, info); seen != FsError::FileNotFound) {
    return seen == FsError::None ? FsError::FolderExists : seen;
  }
  fs::path staging;
  int handle = -1;
  if (const FsError e = MakeStaging(env, parent, staging, handle); e != FsError::None) return e;
  FsError e = FsError::None;
  std::vector<fs::path> made;
  for (const FileChange& f : files) {
    if (e != FsError::None) break;
    const fs::path file = staging / f.file.filename();
    int fd = -1;
    e = env.CreateFile(file, 0666, fd);
    if (e != FsError::None) break;
    made.push_back(file);
    for (const std::string_view part : f.parts) {
      if (e == FsError::None && !part.empty()) e = env.Write(fd, part);
    }
    if (e == FsError::None) e = env.Sync(fd);
    const FsError closed = env.Close(fd);
    if (e == FsError::None) e = closed;
  }
  if (e == FsError::None) e = env.SyncFolder(staging);
  if (e == FsError::None) e = env.Rename(staging, folder, true);
  if (e != FsError::None) {
    for (const fs::path& file : made) env.RemoveFile(file);
    env.RemoveFolder(staging);
    env.Unlock(handle);
    return e;
  }
  env.SyncFolder(parent);  // the folder is in place; this makes its name last
  env.Unlock(handle);
  return FsError::None;
}

FsError RecoverFolder(const fs::path& folder, OwnNames own, bool leaveForeign, Env& env) {
  const FsError e = SettleRecord(env, folder, own, leaveForeign);
  std::vector<std::string> names;
  if (env.ListFolder(folder, names) != FsError::None) return e;
  for (const std::string& name : names) {
    if (IsTempName(name)) env.RemoveFile(folder / name);
  }
  RemoveStagingIn(env, folder, names);
  return e;
}

bool CommitPending(const fs::path& folder, OwnNames own, Env& env) {
  bool found = false;
  Record record;
  return ReadRecord(env, folder, own, found, record) == FsError::None && found && !record.foreign &&
         record.committed;
}

void RemoveAbandonedStaging(const fs::path& parent, Env& env) {
  std::vector<std::string> names;
  if (env.ListFolder(parent, names) == FsError::None) RemoveStagingIn(env, parent, names);
}

}  // namespace pvx
