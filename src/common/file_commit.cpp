#include "common/file_commit.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "common/file_replace.h"
#include "common/text_file.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "pvx-commit 1\n";
constexpr std::string_view kCommitted = "committed\n";
constexpr std::string_view kStagingPrefix = ".pvx-new-";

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

// Reads one path written by PutPath at `pos`.
bool TakePath(std::string_view text, size_t& pos, const fs::path& folder, fs::path& out) {
  size_t length = 0;
  size_t i = pos;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - pos < 6) {
    length = length * 10 + static_cast<size_t>(text[i] - '0');
    ++i;
  }
  if (i == pos || i >= text.size() || text[i] != ':' || text.size() - i - 1 < length) return false;
  const std::string_view p = text.substr(i + 1, length);
  if (p.empty()) return false;
  out = p.front() == '/' ? fs::path(p) : folder / fs::path(p);
  pos = i + 1 + length;
  return true;
}

// Reads a record. `committed` tells whether it ends in the "committed" line; what could not be
// read ends the entries (a record torn by a crash is read up to its tear).
std::vector<Entry> ParseRecord(std::string_view text, const fs::path& folder, bool& committed) {
  committed = false;
  std::vector<Entry> entries;
  if (text.substr(0, kHeader.size()) != kHeader) return entries;
  size_t pos = kHeader.size();
  while (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (rest == kCommitted) {
      committed = true;
      break;
    }
    Entry e;
    if (rest.substr(0, 4) == "put ") {
      pos += 4;
      if (!TakePath(text, pos, folder, e.temp)) break;
    } else if (rest.substr(0, 7) == "remove ") {
      pos += 7;
    } else {
      break;
    }
    if (!TakePath(text, pos, folder, e.file) || pos >= text.size() || text[pos] != '\n') break;
    ++pos;
    entries.push_back(std::move(e));
  }
  return entries;
}

// A temporary file named in a record is only ever one of ours: a damaged record never makes
// recovery rename or remove anything else.
bool SafeTemp(const Entry& e) { return IsTempName(e.temp.filename().string()); }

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

// Step 4 of a commit. A temporary file that is gone has been renamed already. On failure the
// record stays, so that the next open finishes the change.
FsError RollForward(Env& env, const fs::path& folder, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (e.temp.empty()) {
      const FsError r = env.RemoveFile(e.file);
      if (r != FsError::None && r != FsError::FileNotFound) return r;
      continue;
    }
    if (!SafeTemp(e)) continue;
    const FsError r = env.Rename(e.temp, e.file, false);
    if (r == FsError::FileNotFound) {
      EntryInfo info;
      if (env.Inspect(e.temp, info) == FsError::FileNotFound) continue;
    }
    if (r != FsError::None) return r;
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
// that a crash in between leaves a record that is undone again. A record that has its
// "committed" line already is first replaced by one without it, so that it no longer counts as
// made; if even that fails, it goes before the temporary files.
void RollBack(Env& env, const fs::path& folder, const std::vector<Entry>& entries,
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
      env.RemoveFile(record);
    }
    env.SyncFolder(folder);
  }
  for (const Entry& e : entries) {
    if (!e.temp.empty() && SafeTemp(e)) env.RemoveFile(e.temp);
  }
  env.RemoveFile(record);
}

FsError SettleRecord(Env& env, const fs::path& folder) {
  const fs::path record = folder / kCommitRecordName;
  EntryInfo info;
  const FsError seen = env.Inspect(record, info);
  if (seen == FsError::FileNotFound) return FsError::None;
  if (seen != FsError::None) return seen;
  std::string text;
  if (const FsError e = ReadFile(record, text); e != FsError::None) return e;
  bool committed = false;
  const std::vector<Entry> entries = ParseRecord(text, folder, committed);
  if (committed) return RollForward(env, folder, entries);
  RollBack(env, folder, entries, false);
  return FsError::None;
}

// --- Staging folders.

bool IsStagingName(std::string_view name) {
  return name.size() == kStagingPrefix.size() + 16 &&
         name.substr(0, kStagingPrefix.size()) == kStagingPrefix;
}

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Earlier versions staged a new folder as "." + its name + "." + six letters or digits.
bool IsOldStagingName(std::string_view name) {
  if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
  for (const char c : name.substr(name.size() - 6)) {
    if (!IsAlnum(c)) return false;
  }
  return true;
}

// What a staging folder may hold: files of the new folder and temporary files.
bool IsStagedFile(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "sentlist.dat" || lower == "wordlist.dat" || IsTempName(name);
}

// Removes a staging folder that no writer holds; one that holds anything but staged files is
// not ours and stays.
void RemoveStaging(Env& env, const fs::path& staging, bool onlyStagedFiles) {
  int handle = -1;
  if (env.LockFolder(staging, handle) != FsError::None) return;  // still being written
  std::vector<std::string> names;
  bool ours = env.ListFolder(staging, names) == FsError::None;
  if (onlyStagedFiles) {
    for (const std::string& n : names) ours = ours && IsStagedFile(n);
  }
  if (ours) {
    for (const std::string& n : names) env.RemoveFile(staging / n);
    env.RemoveFolder(staging);
  }
  env.Unlock(handle);
}

std::string StagingName() {
  static std::mt19937_64 names{std::random_device{}()};
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(names()));
  return std::string(kStagingPrefix) + hex;
}

}  // namespace

FsError CommitFiles(const fs::path& folder, std::span<const FileChange> changes, Env& env) {
  if (const FsError e = SettleRecord(env, folder); e != FsError::None) return e;

  // What each change replaces, checked before anything is written.
  std::vector<Entry> entries;
  std::vector<ReplaceTarget> targets;
  for (const FileChange& c : changes) {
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
  // 3. The commit: the record is complete, and it and the new files reach the disk.
  if (e == FsError::None) e = env.Write(fd, kCommitted);
  if (e == FsError::None) e = env.Sync(fd);
  const FsError closed = env.Close(fd);
  if (e == FsError::None) e = closed;
  const bool marked = e == FsError::None;
  for (const fs::path& f : FoldersOf(folder, entries)) {
    if (e == FsError::None) e = env.SyncFolder(f);
  }
  if (e != FsError::None) {
    RollBack(env, folder, std::vector<Entry>(entries.begin(), entries.begin() + written), marked);
    return e;
  }
  // 4. In place. A failing step is tried once more (a rename that failed has changed nothing).
  e = RollForward(env, folder, entries);
  if (e != FsError::None) e = RollForward(env, folder, entries);
  return e;
}

FsError CreateFolderWithFiles(const fs::path& folder, std::span<const FileChange> files, Env& env) {
  const fs::path parent = folder.parent_path();
  EntryInfo info;
  if (const FsError seen = env.Inspect(folder, info); seen != FsError::FileNotFound) {
    return seen == FsError::None ? FsError::FolderExists : seen;
  }
  const fs::path staging = parent / StagingName();
  if (const FsError e = env.MakeFolder(staging); e != FsError::None) return e;
  // Locked while it is written, so that recovery in the parent leaves it alone.
  int handle = -1;
  FsError e = env.LockFolder(staging, handle);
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

FsError RecoverFolder(const fs::path& folder, Env& env) {
  const FsError e = SettleRecord(env, folder);
  std::vector<std::string> names;
  if (env.ListFolder(folder, names) != FsError::None) return e;
  for (const std::string& name : names) {
    if (IsTempName(name)) {
      env.RemoveFile(folder / name);
    } else if (IsStagingName(name)) {
      RemoveStaging(env, folder / name, false);
    } else if (IsOldStagingName(name)) {
      RemoveStaging(env, folder / name, true);
    }
  }
  return e;
}

void RemoveAbandonedStaging(const fs::path& parent, Env& env) {
  std::vector<std::string> names;
  if (env.ListFolder(parent, names) != FsError::None) return;
  for (const std::string& name : names) {
    if (IsStagingName(name)) RemoveStaging(env, parent / name, false);
  }
}

}  // namespace pvx
