/*
 * Reads a shipped base, either a zip archive or a plain folder, into the two strings of a
 * ShippedBase, and writes a base as a zip archive. Both readers first list candidate base files at
 * the top and one folder level down, then Choose picks the single place holding both files, and
 * only then are the two files read with type, link and size checks. Problems come back as
 * ShipOutcome values; bad_alloc from archive reading is also caught at ReadShippedBase.
 * WriteBaseArchive builds the archive in a memory buffer and hands its bytes to ReplaceFile.
 */
#include "base/shipped_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/places.h"
#include "common/cp1251.h"
#include "common/text_file.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

// A base file found in a shipped base: which of the two, in which folder ("" for the top), and
// where to read it (an archive entry's index, or a file's name).
struct Found {
  // ReadFolder also uses -1 here for a top-level subfolder still to be searched, its name then
  // held in folder.
  int file;  // 0 the sentence list, 1 the keyword list
  std::string folder;
  std::string name;
  // Used only for archive entries; folder files are found again by name.
  zip_uint64_t index = 0;
};

// Which base file `name` is (any letter case), or -1.
int BaseFileOf(std::string_view name) {
  // E.g. "sentlist.DAT" gives 0 and "WORDLIST.dat" gives 1.
  const std::string lower = Lower1251(name);
  if (lower == Lower1251(kSentList)) return 0;
  if (lower == Lower1251(kWordList)) return 1;
  return -1;
}

// Rejects parts that would name the containing folder itself or step out of it.
bool PlainPart(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

// The pair to read: the one place that holds both files, each once.
ShipOutcome Choose(const std::vector<Found>& found, std::array<const Found*, 2>& pair) {
  // Each folder holding a sentence list and a keyword list, listed once; e.g. A/SentList.dat,
  // A/WordList.dat and B/SentList.dat give {"A"}.
  std::vector<std::string> complete;
  for (const Found& f : found) {
    if (f.file != 0) continue;
    bool pairHere = false, known = false;
    for (const Found& g : found) pairHere = pairHere || (g.file == 1 && g.folder == f.folder);
    for (const std::string& c : complete) known = known || c == f.folder;
    if (pairHere && !known) complete.push_back(f.folder);
  }
  if (complete.empty()) {
    // With no pair, the name of the first file found, if any, goes with NoBase.
    return {ShipProblem::NoBase, found.empty() ? std::string() : found.front().name,
            FsError::None};
  }
  // A pair at the top is the base; below it, one folder must hold the only pair.
  if (std::find(complete.begin(), complete.end(), std::string()) != complete.end()) {
    // A pair at the top wins over pairs in subfolders: {"", "A"} becomes {""}.
    complete = {std::string()};
  }
  if (complete.size() > 1) return {ShipProblem::SeveralBases, {}, FsError::None};
  pair = {nullptr, nullptr};
  for (const Found& f : found) {
    if (f.folder != complete.front()) continue;
    // Two entries for the same file in the chosen folder, such as spellings differing only in
    // case, leave the choice ambiguous.
    if (pair[f.file]) return {ShipProblem::SeveralBases, f.name, FsError::None};
    pair[f.file] = &f;
  }
  // A default ShipOutcome is success; callers test it with !o.
  return {};
}

// --- Archives.

using Zip = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

ShipOutcome ReadEntry(zip_t* zip, const Found& entry, std::string& out) {
  // Only a regular file is taken: an entry marked as a link holds a path, not a base.
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(zip, entry.index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    // Unix external attributes hold the file mode in their high 16 bits; a type of 0 means none
    // was recorded and is accepted.
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (type != 0 && type != S_IFREG) return {ShipProblem::Link, entry.name, FsError::None};
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  // Without a known size the entry cannot be held to kShippedFileLimit, so it counts as damaged.
  if (zip_stat_index(zip, entry.index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    return {ShipProblem::Damaged, entry.name + " (" + zip_strerror(zip) + ")", FsError::None};
  }
  if (stat.size > kShippedFileLimit) return {ShipProblem::TooLarge, entry.name, FsError::None};
  const ZipFile file(zip_fopen_index(zip, entry.index, 0), &zip_fclose);
  if (!file) {
    return {ShipProblem::Damaged, entry.name + " (" + zip_strerror(zip) + ")", FsError::None};
  }
  try {
    // The buffer is sized from the declared size only after the limit check above.
    out.assign(static_cast<size_t>(stat.size), '\0');
  } catch (const std::bad_alloc&) {
    return {ShipProblem::OutOfMemory, entry.name, FsError::OutOfMemory};
  }
  // The entry is unpacked up to its declared size and one byte more: the byte beyond shows an
  // entry that holds more than it says, and reaching the end has the checksum checked.
  zip_uint64_t read = 0;
  char beyond = 0;
  zip_int64_t n = 0;
  // Reads until the declared size is reached or zip_fread returns 0 at the end or below 0 on an
  // error.
  while (read < stat.size &&
         (n = zip_fread(file.get(), out.data() + read, stat.size - read)) > 0) {
    read += static_cast<zip_uint64_t>(n);
  }
  // n stays 0 only when the extra byte finds the end.
  if (read == stat.size) n = zip_fread(file.get(), &beyond, 1);
  if (read != stat.size || n != 0) {
    // Swapping with an empty string frees the buffer instead of keeping part of the entry.
    std::string().swap(out);
    // n above 0 means the extra byte came back, so the entry is longer than its declared size.
    const char* why = n > 0 ? "it holds more than the archive says"
                            : zip_file_strerror(file.get());
    return {ShipProblem::Damaged, entry.name + " (" + why + ")", FsError::None};
  }
  return {};
}

ShipOutcome ReadArchive(const fs::path& archive, ShippedBase& out) {
  int error = 0;
  // ZIP_CHECKCONS asks libzip to check the archive's consistency on opening; zip_discard closes it
  // without writing.
  const Zip zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error), &zip_discard);
  if (!zip) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    return {ShipProblem::NotUsable, std::move(text), FsError::None};
  }
  // Entries are taken by name alone: "SentList.dat" or "folder/SentList.dat"; a name with an
  // empty, "." or ".." part, or deeper, is no base file.
  std::vector<Found> found;
  const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    // ZIP_FL_ENC_RAW gives the stored bytes of the name undecoded, which BaseFileOf then compares
    // as Windows-1251.
    const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) continue;
    const std::string_view name = raw;
    // E.g. "A/SentList.dat" gives folder "A" and file "SentList.dat"; "A/B/SentList.dat" and
    // "/SentList.dat" are skipped.
    const size_t cut = name.find_first_of("/\\");
    const std::string_view folder = cut == std::string_view::npos ? "" : name.substr(0, cut);
    const std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (cut != std::string_view::npos && (!PlainPart(folder) || file.find_first_of("/\\") !=
                                                                    std::string_view::npos)) {
      continue;
    }
    const int which = BaseFileOf(file);
    if (which >= 0) {
      found.push_back({which, std::string(folder), std::string(name),
                       static_cast<zip_uint64_t>(i)});
    }
  }
  std::array<const Found*, 2> pair{};
  // pair[0] is the sentence list and pair[1] the keyword list, since Choose indexes the pair by
  // file.
  if (ShipOutcome o = Choose(found, pair); !o) return o;
  if (ShipOutcome o = ReadEntry(zip.get(), *pair[0], out.sentences); !o) return o;
  return ReadEntry(zip.get(), *pair[1], out.keywords);
}

// --- Folders.

struct Fd {
  // Closes the descriptor when it leaves scope, so every early return releases it.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

ShipOutcome ReadFolderFile(int top, const Found& f, std::string& out) {
  Fd folder;
  int in = top;
  if (!f.folder.empty()) {
    // O_NOFOLLOW keeps a link from being followed; ELOOP or ENOTDIR on the subfolder is reported
    // as a link.
    folder.fd = ::openat(top, f.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder.fd < 0) {
      if (errno == ELOOP || errno == ENOTDIR) return {ShipProblem::Link, f.name, FsError::None};
      return {ShipProblem::Unreadable, f.name, FsErrorFromErrno(errno)};
    }
    in = folder.fd;
  }
  Fd file;
  // f.name carries the folder prefix, so only its last part is opened, relative to in; O_NONBLOCK
  // keeps a FIFO there from blocking the open.
  file.fd = ::openat(in, std::string(fs::path(f.name).filename()).c_str(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) {
    if (errno == ELOOP) return {ShipProblem::Link, f.name, FsError::None};
    return {ShipProblem::Unreadable, f.name, FsErrorFromErrno(errno)};
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    return {ShipProblem::Unreadable, f.name, FsErrorFromErrno(errno)};
  }
  // fstat on the open descriptor checks the file actually opened, so a FIFO or device is refused
  // here.
  if (!S_ISREG(st.st_mode)) return {ShipProblem::Link, f.name, FsError::None};
  if (static_cast<uint64_t>(st.st_size) > kShippedFileLimit) {
    return {ShipProblem::TooLarge, f.name, FsError::None};
  }
  out.clear();
  // The size from fstat is passed to ReadToEnd; OutOfMemory and TooLarge keep their own kind, any
  // other error makes the file Unreadable with the error kept.
  const FsError e = ReadToEnd(file.fd, out, static_cast<size_t>(st.st_size), 0);
  if (e == FsError::OutOfMemory) return {ShipProblem::OutOfMemory, f.name, e};
  if (e == FsError::TooLarge) return {ShipProblem::TooLarge, f.name, FsError::None};
  if (e != FsError::None) return {ShipProblem::Unreadable, f.name, e};
  return {};
}

ShipOutcome ReadFolder(const fs::path& source, ShippedBase& out) {
  Fd top;
  // The top folder is held open so each file is opened relative to it with openat.
  top.fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top.fd < 0) return {ShipProblem::Unreadable, {}, FsErrorFromErrno(errno)};
  std::vector<Found> found;
  std::error_code ec;
  // Records base files of a folder and, at the top only, subfolders that are not links as -1
  // records; an error stops the listing through ec.
  const auto look = [&](const fs::path& folder, const std::string& prefix) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const int which = BaseFileOf(name);
      if (which >= 0) {
        std::string path = prefix;
        if (!path.empty()) path += '/';
        path += name;
        found.push_back({which, prefix, std::move(path), 0});
      } else if (prefix.empty() && it->is_directory(ec) && !it->is_symlink(ec)) {
        found.push_back({-1, name, {}, 0});  // a folder to look into below
      }
    }
  };
  look(source, {});
  // Only a failure to list the top folder is an error.
  if (ec) return {ShipProblem::Unreadable, {}, FsErrorFromErrno(ec.value())};
  // Top-level files are kept and the subfolder markers dropped, so Choose sees only base files.
  const std::vector<Found> topLevel = std::move(found);
  found.clear();
  for (const Found& f : topLevel) {
    if (f.file >= 0) found.push_back(f);
  }
  for (const Found& f : topLevel) {
    if (f.file < 0) look(source / f.folder, f.folder);
    // A subfolder that cannot be listed adds only what was found before its error, and the next
    // one starts with ec cleared.
    ec.clear();
  }
  std::array<const Found*, 2> pair{};
  if (ShipOutcome o = Choose(found, pair); !o) return o;
  if (ShipOutcome o = ReadFolderFile(top.fd, *pair[0], out.sentences); !o) return o;
  return ReadFolderFile(top.fd, *pair[1], out.keywords);
}

}  // namespace

ShipOutcome ReadShippedBase(const fs::path& source, ShippedBase& out) {
  // out starts empty on every call.
  out = {};
  std::error_code ec;
  const fs::file_status status = fs::status(source, ec);
  // fs::status follows links, and a status that could not be read counts as not found.
  if (!fs::exists(status)) return {ShipProblem::NotFound, {}, FsError::FileNotFound};
  if (fs::is_directory(status)) return ReadFolder(source, out);
  if (!fs::is_regular_file(status)) {
    return {ShipProblem::NotUsable, "not a regular file", FsError::None};
  }
  // Only archive reading can throw bad_alloc up to here; out is then emptied.
  try {
    return ReadArchive(source, out);
  } catch (const std::bad_alloc&) {
    out = {};
    return {ShipProblem::OutOfMemory, {}, FsError::OutOfMemory};
  }
}

ShipOutcome WriteBaseArchive(const fs::path& archive, std::string_view sentences,
                             std::string_view keywords, std::string_view readme, Env& env) {
  // The archive is made in memory and written as any file the program replaces, so that a
  // crash leaves the old file or the whole new one.
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer source that will receive the archive's bytes.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  const auto failed = [&](zip_error_t* why) {
    std::string text = zip_error_strerror(why);
    return ShipOutcome{ShipProblem::NotUsable, std::move(text), FsError::Other};
  };
  if (!buffer) return failed(&error);
  // The extra reference keeps the buffer alive after zip_close frees the archive's hold on it; the
  // unique_ptr drops it on every return.
  zip_source_keep(buffer);
  const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!zip) return failed(&error);
  const std::pair<std::string_view, std::string_view> files[] = {
      {kSentList, sentences}, {kWordList, keywords}, {"README.txt", readme}};
  for (const auto& [name, bytes] : files) {
    // zip_source_buffer does not copy the bytes, so the views must stay valid until zip_close,
    // which they do as parameters.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index =
        source ? zip_file_add(zip, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // When zip_file_add fails the source still belongs to the caller, so it is freed here.
      if (source) zip_source_free(source);
      ShipOutcome o = failed(zip_get_error(zip));
      zip_discard(zip);
      return o;
    }
    // A plain file readable by all, as unpacking programs then make it.
    zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     (S_IFREG | 0644u) << 16);
  }
  // zip_close writes the archive into the buffer; when it fails the archive is still open and is
  // discarded.
  if (zip_close(zip) != 0) {
    ShipOutcome o = failed(zip_get_error(zip));
    zip_discard(zip);
    return o;
  }
  std::string bytes;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // After zip_close the buffer holds the finished archive, so it is stat'ed for its size and
  // opened to be read back.
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
    return failed(zip_source_error(buffer));
  }
  try {
    bytes.resize(static_cast<size_t>(stat.size));
  } catch (const std::bad_alloc&) {
    zip_source_close(buffer);
    return {ShipProblem::OutOfMemory, {}, FsError::OutOfMemory};
  }
  const zip_int64_t n = zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  // A short read is a failure as well, so only the whole archive reaches ReplaceFile.
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) return failed(zip_source_error(buffer));
  // The FsError from ReplaceFile is carried in the outcome.
  if (const FsError e = ReplaceFile(archive, bytes, env); e != FsError::None) {
    return {ShipProblem::Unreadable, {}, e};
  }
  return {};
}

}  // namespace pvx
