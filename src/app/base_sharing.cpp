/*
 * Moves bases in and out of stored folders. TakeShippedBase reads a shipped base and runs
 * CheckAndRepair on it; AddNewBase writes the result as a new folder. MergeIntoBase locks a stored
 * base, then reads, checks and repairs it, merges the incoming base, keeps the previous files as
 * staging copies, and commits the merged pair. PackBase reads a stored base, counts it, builds a
 * README with PackedReadme and writes an archive. Running out of memory is caught in each and
 * reported as FsError::OutOfMemory.
 */
#include "app/base_sharing.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>
#include <string_view>
#include <utility>

#include "base/opening.h"
#include "base/pair_commit.h"
#include "base/places.h"
#include "common/cp1251.h"
#include "common/file_commit.h"
#include "common/folder_lock.h"
#include "common/line_list.h"
#include "common/text_file.h"

namespace pvx {

namespace fs = std::filesystem;

namespace {

// CheckAndRepair, leaving the lines of the checked (and repaired) base in `lines`.
void CheckAndRepair(CheckedBase& base, BaseLines& lines) {
  // `lines` is set again from the rewritten strings at the end, so the caller always gets the
  // lines of the files as they finally stand.
  base.faults.clear();
  lines = {ViewLines(base.files.sentences), ViewLines(base.files.keywords)};
  // Taken before any repair, so it matches the line numbers the faults refer to.
  base.sentenceCount = lines.sentences.size();
  FindFaults(lines.sentences, lines.keywords,
             [&](const Fault& fault) { base.faults.push_back(fault); });
  // A sound base returns with its files untouched.
  if (base.faults.empty()) return;
  // A faulty base is rare and small next to a sound one: it is repaired line by line.
  lines = {};
  Lines sentences = SplitLines(base.files.sentences);
  Lines keywords = SplitLines(base.files.keywords);
  RepairBase(sentences, keywords);
  base.files.sentences = JoinLines(sentences);
  base.files.keywords = JoinLines(keywords);
  lines = {ViewLines(base.files.sentences), ViewLines(base.files.keywords)};
}

}  // namespace

void CheckAndRepair(CheckedBase& base) {
  BaseLines lines;
  CheckAndRepair(base, lines);
}

ShipOutcome TakeShippedBase(const fs::path& source, CheckedBase& out) {
  // Cleared first, so a failed read or memory failure leaves `out` empty.
  out = {};
  ShipOutcome read = ReadShippedBase(source, out.files);
  if (!read) return read;
  try {
    CheckAndRepair(out);
  } catch (const std::bad_alloc&) {
    out = {};
    return {ShipProblem::OutOfMemory, {}, FsError::OutOfMemory};
  }
  return read;
}

FsError AddNewBase(const CheckedBase& base, const fs::path& folder, Env& env) {
  const FileChange files[] = {{std::string(kSentList), {base.files.sentences}, false},
                              {std::string(kWordList), {base.files.keywords}, false}};
  return CreateFolderWithFiles(folder, files, env);
}

MergeReport MergeIntoBase(const fs::path& folder, const CheckedBase& from,
                          const fs::path& backupFolder, Env& env) {
  MergeReport report;
  // Records where the merge stopped. `written` stays false, so an early return means nothing was
  // changed.
  const auto stop = [&](MergeReport::Step step, FsError e) {
    report.step = step;
    report.error = e;
    return report;
  };
  // The lock lives until return, covering the read, the backup and the write.
  FolderLock lock(env);
  if (const FsError e = OpenBaseFolder(folder, lock, env); e != FsError::None) {
    return stop(MergeReport::Step::Lock, e);
  }
  const PairPaths pair = PairIn(folder, kBaseFiles);
  CheckedBase into;
  if (const FsError e = ReadFile(pair.sent, into.files.sentences); e != FsError::None) {
    return stop(MergeReport::Step::Read, e);
  }
  if (const FsError e = ReadFile(pair.word, into.files.keywords); e != FsError::None) {
    return stop(MergeReport::Step::Read, e);
  }
  try {
    BaseLines intoLines;
    CheckAndRepair(into, intoLines);
    // The staging copies keep the files as they were: a repaired base is read again for them
    // (the lock keeps them unchanged).
    std::string previousSent, previousWord;
    // For a sound base the staging copies are the bytes just read. When repairs rewrote them, the
    // originals are read again, so the staging copies hold what was on disk.
    BaseBytes previous{into.files.sentences, into.files.keywords};
    if (!into.faults.empty()) {
      if (const FsError e = ReadFile(pair.sent, previousSent); e != FsError::None) {
        return stop(MergeReport::Step::Read, e);
      }
      if (const FsError e = ReadFile(pair.word, previousWord); e != FsError::None) {
        return stop(MergeReport::Step::Read, e);
      }
      previous = {previousSent, previousWord};
    }
    report.receivingFaults = std::move(into.faults);
    report.receivingSentences = into.sentenceCount;

    FilePieces sent, word;
    report.added = MergeBases({into.files.sentences, into.files.keywords}, std::move(intoLines),
                              {from.files.sentences, from.files.keywords}, sent, word);
    const MergeCounts& a = report.added;
    // No faults and nothing added means nothing is written: step stays Done and `written` false.
    if (report.receivingFaults.empty() &&
        a.sentences + a.links + a.keywordLines + a.otherLines == 0) {
      return report;
    }
    // The backup is committed before the base, so a failed write still leaves the previous files
    // in the staging copies.
    if (const FsError e = CommitPair(PairIn(backupFolder, kStagingFiles), previous.sentences,
                                     previous.keywords, env);
        e != FsError::None) {
      return stop(MergeReport::Step::Backup, e);
    }
    if (const FsError e = CommitPair(pair, sent.Views(), word.Views(), env); e != FsError::None) {
      return stop(MergeReport::Step::Write, e);
    }
  } catch (const std::bad_alloc&) {
    // A memory failure at any step inside is reported as Read.
    return stop(MergeReport::Step::Read, FsError::OutOfMemory);
  }
  report.written = true;
  return report;
}

std::string BaseNameOfFolder(const fs::path& folder) {
  fs::path name = folder.filename();
  // For "BaseX/" the filename is empty, so the parent's name "BaseX" is used.
  if (name.empty()) name = folder.parent_path().filename();  // "BaseX/"
  std::string text = name.string();
  // The name must be strictly longer than the prefix, so a folder named only "Base" keeps its
  // name. "baseRu" gives "Ru".
  if (text.size() > kBasePrefix.size() &&
      EqualNoCase1251(std::string_view(text).substr(0, kBasePrefix.size()), kBasePrefix)) {
    return text.substr(kBasePrefix.size());
  }
  return text;
}

std::string PackedReadme(std::string_view nameUtf8, const PackReport& counts,
                         std::string_view date) {
  std::string text;
  text += "\xEF\xBB\xBF";  // the mark that tells Windows' editors the text is UTF-8
  text += "База Parlovex \xC2\xAB";
  text += nameUtf8;
  // Lines end in CR LF throughout.
  text += "\xC2\xBB\r\n\r\n";
  text += "Фраз: " + std::to_string(counts.sentences) +
          ", ключевых слов: " + std::to_string(counts.keywordLines) +
          ", связей: " + std::to_string(counts.links) + ".\r\n";
  text += "Сохранена: ";
  text += date;
  text += ".\r\n\r\n";
  text +=
      "Как её добавить: в Parlovex выберите в меню \xC2\xAB"
      "Добавить базу...\xC2\xBB и укажите этот архив, не распаковывая его,\r\n"
      "или выполните команду\r\n"
      "    parlovex-base add <архив> <папка новой базы>\r\n"
      "Файлы SentList.dat и WordList.dat \xE2\x80\x94 сама база (текст в кодировке "
      "Windows-1251).\r\n";
  return text;
}

PackReport PackBase(const fs::path& folder, const fs::path& archive, std::string_view date,
                    Env& env) {
  PackReport report;
  const PairPaths pair = PairIn(folder, kBaseFiles);
  std::string sentBytes, wordBytes;
  if (const FsError e = ReadFile(pair.sent, sentBytes); e != FsError::None) {
    report.readError = e;
    return report;
  }
  if (const FsError e = ReadFile(pair.word, wordBytes); e != FsError::None) {
    report.readError = e;
    return report;
  }
  try {
    // Counts come from the stored bytes as they are, without checking or repair.
    const BaseStats stats = CountBase(ViewLines(sentBytes), ViewLines(wordBytes));
    report.sentences = stats.sentences;
    report.keywordLines = stats.keywordLines;
    report.links = stats.links;
    const std::string readme = PackedReadme(BaseNameOfFolder(folder), report, date);
    // Archive failures land in `write`; `readError` stays None.
    report.write = WriteBaseArchive(archive, sentBytes, wordBytes, readme, env);
  } catch (const std::bad_alloc&) {
    report.readError = FsError::OutOfMemory;
  }
  return report;
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  // "%Y-%m-%d" needs 11 bytes with the terminator, well within 16.
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace pvx
