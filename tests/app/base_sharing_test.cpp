// Bases people share, through the base tool: a packed base added back byte for byte, a corpus
// of hostile archives and folders that add only the two base files and write nothing else
// anywhere, and merges that keep the previous files and report what they added.
#include "app/base_sharing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/tool_run.h"
#include "common/folder_lock.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::W1251;

using test::ToolRun;
// Each call runs the base tool as a separate run, judged by its exit status and its two output
// streams.
ToolRun Tool(const std::vector<std::string>& args) { return test::BaseTool(args); }

// Every entry below `root`, hidden ones and links included, as relative paths.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  // The default iterator does not descend into directory links, so a link written by an add shows
  // as one entry and its target is not walked.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    names.insert(fs::relative(it->path(), root).string());
  }
  return names;
}

struct Entry {
  std::string name;
  std::string bytes;
  // The file type stored in the archive; S_IFLNK, with the link target as the bytes, makes a
  // symbolic-link entry.
  mode_t type = S_IFREG;
};

// Writes a zip archive of these entries, as any program could.
void WriteZip(const fs::path& path, const std::vector<Entry>& entries) {
  int error = 0;
  // ZIP_TRUNCATE starts the archive anew even if the file already exists.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const Entry& e : entries) {
    // With 0 as the last argument, libzip does not free the buffer; the bytes stay alive in
    // entries until zip_close writes them.
    zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
    // ZIP_FL_ENC_RAW stores the name bytes as given, without declaring an encoding, so names such
    // as ../ or backslashes reach the archive as written.
    const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << e.name;
    // Unix external attributes hold the mode in their upper 16 bits: the file type plus
    // permissions 0644.
    zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     (e.type | 0644u) << 16);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// Makes the archive's first entry declare `size` unpacked bytes, in both of its headers.
void DeclareSize(const fs::path& path, uint32_t size) {
  TempFolder scratch;
  std::string bytes;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  const auto put = [&](size_t at) { std::memcpy(bytes.data() + at, &size, 4); };
  // The archive must start with a zip local file header, whose offset 22 holds the uncompressed
  // size.
  ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
  put(22);
  // The first central directory header repeats the size at offset 24; both are patched, so a
  // reader trusting either one sees the same declared size.
  const size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  put(central + 24);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

const std::string kSent = W1251("Привет\r\nКак дела?\r\nХорошо\r\n");
// The last keyword line has no arrow, so it has no links. The tool does not count it as a keyword
// line, yet it is kept byte for byte through pack, add and merge.
const std::string kWord = W1251("Привет>1-\r\nдела>3-\r\nзаметка без стрелки\r\n");

class SharingTest : public ::testing::Test {
 protected:
  TempFolder dir;
  std::string P(const char* name) const { return (dir / name).string(); }
};

TEST_F(SharingTest, APackedBaseIsAddedBackByteForByte) {
  // Odd but sound line ends stay as they are: a lone CR, no end mark on the last line.
  const std::string sent = kSent + W1251("Пока\rНу"), word = kWord + W1251("пока>4-5-");
  dir.Write("BaseДруг/SentList.dat", sent);
  dir.Write("BaseДруг/WordList.dat", word);
  const ToolRun pack = Tool({"pack", P("BaseДруг"), P("друг.zip")});
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(pack.out, "packed 5 sentences, 3 keyword lines and 4 links into '" + P("друг.zip") +
                          "'\n");
  const ToolRun add = Tool({"add", P("друг.zip"), P("BaseНовая")});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(dir.Read("BaseНовая/SentList.dat"), sent);
  EXPECT_EQ(dir.Read("BaseНовая/WordList.dat"), word);

  CheckedBase base;
  ASSERT_TRUE(ReadShippedBase(dir / "друг.zip", base.files));  // README.txt beside the files
  int error = 0;
  zip_t* zip = zip_open(P("друг.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  // Three entries: the two base files and the README.
  EXPECT_EQ(zip_get_num_entries(zip, 0), 3);
  zip_stat_t stat;
  ASSERT_EQ(zip_stat(zip, "README.txt", 0, &stat), 0);
  std::string readme(stat.size, '\0');
  zip_file_t* file = zip_fopen(zip, "README.txt", 0);
  zip_fread(file, readme.data(), readme.size());
  zip_fclose(file);
  zip_discard(zip);
  // The README names the base by its folder name without Base, gives the counts, and tells how to
  // add it with the tool.
  EXPECT_NE(readme.find("«Друг»"), std::string::npos);
  EXPECT_NE(readme.find("Фраз: 5, ключевых слов: 3, связей: 4."), std::string::npos);
  EXPECT_NE(readme.find("parlovex-base add"), std::string::npos);
}

// A hostile archive adds at most the two base files, and never writes by the archive's paths.
TEST_F(SharingTest, HostileArchivesAddOnlyTheTwoFiles) {
  // 100000 bytes, far more than the 10 that the bomb case declares, so only reading past the
  // declared size can reveal it.
  const std::string big(100000, 'x');
  const struct {
    const char* label;
    std::vector<Entry> entries;
    bool added;
    const char* message;  // in the error when refused
    // Patched through DeclareSize: 0x50000000 is over the 1 GiB limit, while 10 is under the true
    // size.
    int declare = -1;     // the first entry's declared size, when patched
  } cases[] = {
      {"escapes and records around a base",
       {{"SentList.dat", kSent},
        {"WordList.dat", kWord},
        {"../escaped.txt", "x"},
        {"/tmp/absolute.txt", "x"},
        {"sub/../../up.txt", "x"},
        {".pvx-commit", "pvx-commit 1\nput 3:tmp3:abc\ncommitted\n"},
        {"SentList.bk1", "old"},
        {"link", "/etc/passwd", S_IFLNK},
        {"folder/", ""}},
       true, ""},
      {"a base one folder down, names in any case",
       {{"README.txt", "hi"}, {"Base Друг/sentlist.DAT", kSent}, {"Base Друг/WORDLIST.dat", kWord}},
       true, ""},
      {"backslashes as a folder's separator",
       {{"Base\\SentList.dat", kSent}, {"Base\\WordList.dat", kWord}}, true, ""},
      {"the files only behind ..",
       {{"../SentList.dat", kSent}, {"../WordList.dat", kWord}}, false, "holds no base"},
      {"the files only at absolute paths",
       {{"/SentList.dat", kSent}, {"/WordList.dat", kWord}}, false, "holds no base"},
      {"the files two folders down",
       {{"a/b/SentList.dat", kSent}, {"a/b/WordList.dat", kWord}}, false, "holds no base"},
      {"a base at the top before one below",
       {{"SentList.dat", kSent}, {"WordList.dat", kWord}, {"old/SentList.dat", "x"},
        {"old/WordList.dat", "x"}},
       true, ""},
      {"one file only", {{"SentList.dat", kSent}}, false, "only SentList.dat"},
      {"a base file that is a link",
       {{"SentList.dat", "/etc/passwd", S_IFLNK}, {"WordList.dat", kWord}}, false,
       "is a link or not a plain file"},
      {"two bases",
       {{"a/SentList.dat", kSent}, {"a/WordList.dat", kWord}, {"b/SentList.dat", kSent},
        {"b/WordList.dat", kWord}},
       false, "more than one base"},
      {"one file twice in other letter case",
       {{"SentList.dat", kSent}, {"SENTLIST.DAT", kSent}, {"WordList.dat", kWord}}, false,
       "more than one base"},
      {"an entry declaring more than the limit",
       {{"SentList.dat", big}, {"WordList.dat", kWord}}, false, "larger than 1 GiB",
       0x50000000},
      {"an entry holding more than it declares (a bomb)",
       {{"SentList.dat", big}, {"WordList.dat", kWord}}, false, "cannot be unpacked", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder root;
    fs::create_directory(root / "in");
    fs::create_directory(root / "out");
    const fs::path archive = root / "in" / "base.zip";
    WriteZip(archive, c.entries);
    if (c.declare >= 0) DeclareSize(archive, static_cast<uint32_t>(c.declare));
    const fs::path target = root / "out" / "BaseNew";
    const ToolRun run = Tool({"add", archive.string(), target.string()});
    // Expected tree: only the archive, plus the new base and its two files when the case is added.
    // Any escaped, link, record or backup entry written would show here.
    std::set<std::string> want = {"in", "in/base.zip", "out"};
    if (c.added) {
      EXPECT_EQ(run.status, 0) << run.err;
      want.insert({"out/BaseNew", "out/BaseNew/SentList.dat", "out/BaseNew/WordList.dat"});
      EXPECT_EQ(root.Read("out/BaseNew/SentList.dat"), kSent);
      EXPECT_EQ(root.Read("out/BaseNew/WordList.dat"), kWord);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(Tree(root.path()), want);
  }
  // The absolute entry name must not have been written at its absolute path either.
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "absolute.txt"));
}

TEST_F(SharingTest, ShippedFoldersAreReadThroughTheirTwoPlainFilesOnly) {
  // A file outside any base, for a link to point to.
  dir.Write("secret.txt", "the user's own file\r\n");
  // A base file that is a link to another file, a base in a linked folder, a pipe.
  dir.Write("linked/WordList.dat", kWord);
  fs::create_symlink(dir / "secret.txt", dir / "linked" / "SentList.dat");
  dir.Write("elsewhere/SentList.dat", kSent);
  dir.Write("elsewhere/WordList.dat", kWord);
  fs::create_directory(dir / "via");
  fs::create_directory_symlink(dir / "elsewhere", dir / "via" / "Base");
  dir.Write("piped/WordList.dat", kWord);
  // A pipe in place of SentList.dat: opening it for reading waits for a writer, so it has to be
  // refused by its type before any read.
  ASSERT_EQ(::mkfifo((dir / "piped" / "SentList.dat").c_str(), 0600), 0);
  // One folder down with lowercase names, found the same way as the archive with a subfolder.
  dir.Write("down/Friend/sentlist.dat", kSent);
  dir.Write("down/Friend/wordlist.dat", kWord);
  dir.Write("down/notes.txt", "x");
  const struct {
    const char* source;
    const char* message;  // empty when the base is added
  } cases[] = {{"linked", "is a link or not a plain file"},
               {"via", "holds no base"},
               {"piped", "is a link or not a plain file"},
               {"down", ""},
               {"missing", "does not exist"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const fs::path target = dir / (std::string("Base-") + c.source);
    const ToolRun run = Tool({"add", P(c.source), target.string()});
    // An empty message marks a case that must be added.
    if (*c.message == '\0') {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(dir.Read(target.filename().string() + "/SentList.dat"), kSent);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      // A refusal leaves no target folder behind.
      EXPECT_FALSE(fs::exists(target));
    }
  }
}

TEST_F(SharingTest, AFaultyBaseIsRepairedInTheCopyAndAnExistingFolderIsRefused) {
  // A blank second sentence, and a link to id 9 in a base of three sentences.
  dir.Write("in/SentList.dat", W1251("Привет\r\n\r\nПока\r\n"));
  dir.Write("in/WordList.dat", W1251("Привет>1-9-\r\nпока>3-2-\r\n"));
  const ToolRun run = Tool({"add", P("in"), P("BaseOut")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "SentList.dat:2: blank sentence\n"
            "WordList.dat:1: id \"9\" is out of range (the base has 3 sentences)\n"
            "2 faults repaired in the copy taken\n"
            "added the base as '" + P("BaseOut") + "'\n");
  EXPECT_EQ(dir.Read("BaseOut/SentList.dat"), W1251("Привет\r\nПока\r\n"));
  // Dropping the blank renumbers Пока from 3 to 2. The out-of-range 9 goes, and so does the link
  // to the blank itself, which is not reported as a fault.
  EXPECT_EQ(dir.Read("BaseOut/WordList.dat"), W1251("Привет>1-\r\nпока>2-\r\n"));
  // The source is only read, so its faults stay there.
  EXPECT_EQ(dir.Read("in/WordList.dat"), W1251("Привет>1-9-\r\nпока>3-2-\r\n"));

  // A second add into the same target is refused rather than overwriting it.
  const ToolRun again = Tool({"add", P("in"), P("BaseOut")});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("it exists already"), std::string::npos);
}

TEST_F(SharingTest, AMergeReportsWhatItAddedAndKeepsThePreviousFiles) {
  dir.Write("BaseMine/SentList.dat", kSent);
  dir.Write("BaseMine/WordList.dat", kWord);
  dir.Write("friend/SentList.dat", W1251("Хорошо\r\nОтлично\r\n"));
  // Id 7 does not exist in this two-sentence base; packing keeps it, and the merge repairs it in
  // its copy.
  dir.Write("friend/WordList.dat", W1251("ДЕЛА>2-1-\r\nотлично>2-7-\r\n"));
  ASSERT_EQ(Tool({"pack", P("friend"), P("friend.zip")}).status, 0);
  const ToolRun run = Tool({"merge", P("BaseMine"), P("friend.zip")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "WordList.dat:2: id \"7\" is out of range (the base has 2 sentences)\n"
            "1 fault repaired in the copy taken\n"
            "added 1 sentence, 2 links and 1 keyword line; the previous files are kept as "
            "SentList.bk1 and WordList.bk1 in the base folder\n");
  // Хорошо is already sentence 3, so only Отлично is appended, as 4. ДЕЛА joins the existing дела
  // and adds link 4, and отлично becomes a new line to 4.
  EXPECT_EQ(dir.Read("BaseMine/SentList.dat"), kSent + W1251("Отлично\r\n"));
  EXPECT_EQ(dir.Read("BaseMine/WordList.dat"),
            W1251("Привет>1-\r\nдела>3-4-\r\nзаметка без стрелки\r\nотлично>4-\r\n"));
  EXPECT_EQ(dir.Read("BaseMine/SentList.bk1"), kSent);
  EXPECT_EQ(dir.Read("BaseMine/WordList.bk1"), kWord);
  // The merged base passes the tool's own check.
  EXPECT_EQ(Tool({"check", P("BaseMine")}).status, 0);

  // Merging the same base again, this time from the folder, finds everything already present.
  const ToolRun twice = Tool({"merge", P("BaseMine"), P("friend")});
  EXPECT_EQ(twice.status, 0);
  EXPECT_NE(twice.out.find("nothing to add"), std::string::npos);
}

TEST_F(SharingTest, AMergeWaitsForNoOtherWriterAndWritesNothingWhenLocked) {
  dir.Write("BaseMine/SentList.dat", kSent);
  dir.Write("BaseMine/WordList.dat", kWord);
  dir.Write("friend/SentList.dat", "Other\r\n");
  dir.Write("friend/WordList.dat", "other>1-\r\n");
  // A lock held here on the base folder stands for another writer for the length of the test.
  FolderLock other;
  ASSERT_EQ(other.Take(dir / "BaseMine"), FsError::None);
  const ToolRun run = Tool({"merge", P("BaseMine"), P("friend")});
  // The tool fails at once instead of waiting, and it writes neither the lists nor a backup.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot change the base"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read("BaseMine/SentList.dat"), kSent);
  EXPECT_FALSE(dir.Exists("BaseMine/SentList.bk1"));
}

// Status 2 marks misuse: too few or too many arguments, or an empty path. Refusals of the base
// itself give status 1.
TEST_F(SharingTest, WrongArguments) {
  EXPECT_EQ(Tool({"add", P("x")}).status, 2);
  EXPECT_EQ(Tool({"merge", P("x"), P("y"), P("z")}).status, 2);
  EXPECT_EQ(Tool({"pack", "", P("y")}).status, 2);
}

}  // namespace
}  // namespace pvx
