// Replacing a file keeps what the user set on it, refuses a file the writer may not write, and
// names the real cause of every failure. Each case runs through both writers: the replacement
// of one file and the commit of several.
#include "common/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/file_commit.h"
#include "common/text_file.h"
#include "hardening/write_failure.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Used as both the user id and the group id of the other user in the root-only cases, and compared
// with st_uid and st_gid after a write.
constexpr unsigned kNobody = 65534;

// Passed as the last argument of CommitFiles; it holds the two file names the cases write.
constexpr std::string_view kOwnForTest[] = {"SentList.dat", "WordList.dat"};

// Pairs a label for SCOPED_TRACE with a call that writes a file's whole content and returns its
// FsError, so each case runs the same steps through both writers.
struct Writer {
  const char* name;
  std::function<FsError(const fs::path&, const std::string&)> write;
};

const std::vector<Writer> kWriters = {
    {"ReplaceFile",
     [](const fs::path& file, const std::string& content) { return ReplaceFile(file, content); }},
    {"CommitFiles",
     [](const fs::path& file, const std::string& content) {
       // One change for the file, its content in braces and false as the third field, committed in
       // the file's own folder.
       const std::vector<FileChange> changes{{file, {content}, false}};
       return CommitFiles(file.parent_path(), changes, kOwnForTest);
     }},
};

// lstat reports a symbolic link itself rather than its target, and a failed call returns the
// zeroed struct from the value-initialization.
struct stat Stat(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st;
}

// The names in a folder that start with "." (temporary files, records).
std::vector<std::string> Hidden(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    // directory_iterator never yields "." or "..", so every name has a first byte to look at.
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

TEST(FileReplaceTest, KeepsThePermissionBits) {
  for (const Writer& w : kWriters) {
    // 02664 carries the setgid bit, and the mask of 07777 below keeps the special bits, so the
    // check also shows they survive the replacement.
    for (const unsigned mode : {0600u, 0640u, 0664u, 0755u, 02664u}) {
      SCOPED_TRACE(std::string(w.name) + " mode " + std::to_string(mode));
      TempFolder dir;
      dir.Write("SentList.dat", "old");
      ::chmod((dir / "SentList.dat").c_str(), mode);
      ASSERT_EQ(w.write(dir / "SentList.dat", "new"), FsError::None);
      EXPECT_EQ(dir.Read("SentList.dat"), "new");
      EXPECT_EQ(Stat(dir / "SentList.dat").st_mode & 07777, mode);
    }
  }
}

TEST(FileReplaceTest, ANewFileFollowsTheUmask) {
  for (const Writer& w : kWriters) {
    for (const unsigned mask : {022u, 077u}) {
      SCOPED_TRACE(std::string(w.name) + " umask " + std::to_string(mask));
      TempFolder dir;
      // The umask is changed only around the write and restored at once, so later cases and the
      // rest of the process see the old mask.
      const mode_t old = ::umask(mask);
      const FsError e = w.write(dir / "SentList.dat", "new");
      ::umask(old);
      ASSERT_EQ(e, FsError::None);
      // With mask 022 the new file must be 0666 & ~022 = 0644, and with 077 it must be 0600; no
      // execute bits are expected.
      EXPECT_EQ(Stat(dir / "SentList.dat").st_mode & 0777, 0666 & ~mask);
    }
  }
}

TEST(FileReplaceTest, KeepsTheOwnerOfAnotherUsersFileWhenRunAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    TempFolder dir;
    dir.Write("SentList.dat", "old");
    ASSERT_EQ(::chown((dir / "SentList.dat").c_str(), kNobody, kNobody), 0);
    ::chmod((dir / "SentList.dat").c_str(), 0640);
    ASSERT_EQ(w.write(dir / "SentList.dat", "new"), FsError::None);
    const struct stat st = Stat(dir / "SentList.dat");
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read("SentList.dat"), "new");
  }
}

// Root is not stopped by mode bits, so a refusal here must come from the writers themselves; the
// case therefore also runs without root.
TEST(FileReplaceTest, AReadOnlyFileIsNotReplacedEvenByRoot) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    TempFolder dir;
    dir.Write("SentList.dat", "old");
    ::chmod((dir / "SentList.dat").c_str(), 0444);
    EXPECT_EQ(w.write(dir / "SentList.dat", "new"), FsError::NoPermission);
    EXPECT_EQ(dir.Read("SentList.dat"), "old");
    // A refused write must leave no dot-named file behind in the folder.
    EXPECT_EQ(Hidden(dir.path()), std::vector<std::string>{});
  }
}

// The folder is 0777 without the sticky bit, so nobody could rename over root's file; the writers
// must refuse it even though its mode lets anyone write it.
TEST(FileReplaceTest, AnotherUsersFileIsNotReplacedBehindItsOwnersBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two users can be laid out by root only";
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    TempFolder dir;
    // A folder anyone may change, with root's file that anyone may write, and one of nobody's.
    ::chmod(dir.path().c_str(), 0777);
    dir.Write("SentList.dat", "root's");
    ::chmod((dir / "SentList.dat").c_str(), 0666);
    dir.Write("WordList.dat", "nobody's");
    ::chown((dir / "WordList.dat").c_str(), kNobody, kNobody);
    // setuid cannot be undone, so the switch happens in a child while the parent stays root to
    // read the results; setgid comes first because after setuid the group can no longer be
    // changed.
    const std::string result = test::RunInChildProcess([&]() -> std::string {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return "cannot become nobody";
      std::string wrong;
      if (w.write(dir / "SentList.dat", "new") != FsError::NoPermission) wrong += "replaced; ";
      if (w.write(dir / "WordList.dat", "new") != FsError::None) wrong += "own file refused; ";
      return wrong;
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(dir.Read("SentList.dat"), "root's");
    EXPECT_EQ(Stat(dir / "SentList.dat").st_uid, 0u);
    EXPECT_EQ(dir.Read("WordList.dat"), "new");
    EXPECT_EQ(Hidden(dir.path()), std::vector<std::string>{});
  }
}

// "<dir>" in a link text is replaced by the temporary folder's path to make an absolute link; the
// Dangling case names a file that does not exist yet.
TEST(FileReplaceTest, WritesThroughSymbolicLinksToTheirTarget) {
  struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link in "app" -> what it names
    std::string target;                                      // the file that gets the content
  };
  const std::vector<LinkCase> cases = {
      {"Relative", {{"app/SentList.dat", "../data/sent.dat"}}, "data/sent.dat"},
      {"Absolute", {{"app/SentList.dat", "<dir>/data/sent.dat"}}, "data/sent.dat"},
      {"Chain",
       {{"app/SentList.dat", "hop.dat"}, {"app/hop.dat", "../data/sent.dat"}},
       "data/sent.dat"},
      {"Dangling", {{"app/SentList.dat", "../data/new.dat"}}, "data/new.dat"},
  };
  for (const Writer& w : kWriters) {
    for (const LinkCase& c : cases) {
      SCOPED_TRACE(std::string(w.name) + " " + c.name);
      TempFolder dir;
      fs::create_directories(dir / "app");
      dir.Write("data/sent.dat", "old");
      ::chmod((dir / "data/sent.dat").c_str(), 0600);
      for (const auto& [link, to] : c.links) {
        std::string text = to;
        // rfind at position 0 tests for the prefix, and substr(5) drops its five bytes, so
        // "<dir>/data/sent.dat" becomes the folder path followed by "/data/sent.dat".
        if (text.rfind("<dir>", 0) == 0) text = dir.path().string() + text.substr(5);
        fs::create_symlink(text, dir / link);
      }
      ASSERT_EQ(w.write(dir / "app/SentList.dat", "new"), FsError::None);
      EXPECT_TRUE(fs::is_symlink(dir / "app/SentList.dat"));
      EXPECT_EQ(dir.Read(c.target), "new");
      EXPECT_EQ(dir.Read("app/SentList.dat"), "new");
      // Only a target that existed with 0600 keeps that mode; the dangling case's file is new and
      // follows the umask.
      if (c.target == "data/sent.dat") {
        EXPECT_EQ(Stat(dir / c.target).st_mode & 0777, 0600u);
      }
      EXPECT_EQ(Hidden(dir / "app"), std::vector<std::string>{});
      EXPECT_EQ(Hidden(dir / "data"), std::vector<std::string>{});
    }
  }
}

// a and b name each other, so resolving either never ends; ReplaceFile must give Other and leave
// the link in place.
TEST(FileReplaceTest, ALoopOfLinksIsRefused) {
  TempFolder dir;
  fs::create_symlink("b", dir / "a");
  fs::create_symlink("a", dir / "b");
  EXPECT_EQ(ReplaceFile(dir / "a", "new"), FsError::Other);
  EXPECT_TRUE(fs::is_symlink(dir / "a"));
}

TEST(FileReplaceTest, FailuresNameTheirRealCause) {
  TempFolder dir;
  dir.Write("file", "a file");
  fs::create_directory(dir / "folder");
  struct Case {
    const char* what;
    FsError got;
    FsError expected;
  };
  // Every call runs while the array is built, in this order, before any comparison; 256 bytes is
  // longer than one name may be on the usual file systems.
  const Case cases[] = {
      {"a name of 256 bytes", ReplaceFile(dir / std::string(256, 'n'), "x"), FsError::NameTooLong},
      {"a folder of 256 bytes", MakeFolder(dir / std::string(256, 'n')), FsError::NameTooLong},
      {"a path through a file", ReplaceFile(dir / "file" / "SentList.dat", "x"),
       FsError::NotAFolder},
      {"a folder made over a file", MakeFolder(dir / "file"), FsError::FolderExists},
      {"a file in a missing folder", ReplaceFile(dir / "none" / "x", "x"), FsError::FileNotFound},
      {"a folder replaced as a file", ReplaceFile(dir / "folder", "x"), FsError::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // The regular file that stood in a path as a folder is left as it was.
  EXPECT_EQ(dir.Read("file"), "a file");
}

TEST(FileReplaceTest, AFullDeviceAndAFullInodeTableAreToldApart) {
  using test::WriteFailure;
  struct Case {
    WriteFailure kind;
    FsError expected;
  };
  // A file size limit is reported as NoSpace and a read-only folder as NoPermission, while a full
  // device and an exhausted inode table get separate errors.
  for (const Case c : {Case{WriteFailure::DiskFull, FsError::NoSpace},
                       Case{WriteFailure::NoInodes, FsError::NoInodes},
                       Case{WriteFailure::FileSizeLimit, FsError::NoSpace},
                       Case{WriteFailure::ReadOnlyFolder, FsError::NoPermission}}) {
    SCOPED_TRACE(test::WriteFailureName(c.kind));
    TempFolder dir;
    // The first lambda writes the old file, the second runs both writers and returns one line for
    // each unexpected error, so an empty string means every writer gave the expected error.
    const std::string result = test::RunWithWriteFailure(
        c.kind, dir.path(), dir.path(), [&] { dir.Write("SentList.dat", "old"); },
        [&]() -> std::string {
          std::string wrong;
          for (const Writer& w : kWriters) {
            const FsError e = w.write(dir / "SentList.dat", std::string(200000, 'x'));
            if (e != c.expected) {
              wrong += std::string(w.name) + ": " + std::string(FsErrorReason(e)) + "\n";
            }
          }
          // After every failed write the old content must still be there.
          if (dir.Read("SentList.dat") != "old") wrong += "the file changed\n";
          return wrong;
        });
    // A result that begins with "SKIP" is printed and the case is passed over instead of being
    // compared.
    if (result.rfind("SKIP", 0) == 0) {
      std::printf("%s\n", result.c_str());
      continue;
    }
    EXPECT_EQ(result, "");
  }
}

}  // namespace
}  // namespace pvx
