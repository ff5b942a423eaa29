// Reading a dialogue file while it is being learned: a large Windows-1251 file is read chunk by
// chunk as its lines are paired (TextSoFar), so that learning begins at once, and a thread that
// would otherwise wait for another reads a chunk ahead. Any other file (small, UTF-8, not a
// regular file) is read whole, as ReadDialogue reads it.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "common/fs_error.h"
#include "import/dialogue_file.h"
#include "import/pairing.h"

namespace pvx {

class DialogueReader final : public TextSoFar {
 public:
  static constexpr size_t kStreamFrom = size_t{1} << 20;  // smaller files are read whole
  static constexpr size_t kChunk = size_t{1} << 16;
  static constexpr size_t kFirstChunk = size_t{1} << 12;

  DialogueReader() = default;
  DialogueReader(const DialogueReader&) = delete;
  DialogueReader& operator=(const DialogueReader&) = delete;
  ~DialogueReader() override;

  // Opens the file and, when it is a regular file of at least `streamFrom` characters, reads
  // its first chunk, which tells whether it is Windows-1251. `chunk` is how much a chunk holds;
  // the first holds kFirstChunk at least.
  FsError Open(const std::filesystem::path& path, size_t streamFrom = kStreamFrom,
               size_t chunk = kChunk);

  // Whether the rest of the file is read as its lines are paired (ReadyBeyond), up to the size
  // the file had when it was opened; otherwise it is read whole (ReadWhole).
  bool Streams() const { return streams_; }
  // The file read whole into `out`, its lines counted and not split, as ReadDialogue reads it.
  FsError ReadWhole(DialogueText& out);

  // Reads all the rest of a file that streams: the text is whole then.
  void ReadRest();
  // Reads the next chunk of a file that streams, unless another thread is reading one or the
  // text is whole; whether it read one.
  bool ReadAhead();
  // The lines the file's first chunk promises for the whole file: room to reserve before they
  // are counted.
  size_t ExpectedLines() const;
  // The file's size when it was opened.
  size_t Capacity() const { return capacity_; }

  // Whether the text is whole; asked on either thread.
  bool Whole() const { return whole_.load(std::memory_order_acquire); }
  // Once the text is whole: the text, its lines, and the failure that ended the reading, if
  // one did.
  std::string_view Text() const { return {buffer_.get(), size_}; }
  size_t LineCount() const { return lineCount_; }
  FsError Failure() const { return failure_; }
  // Gives the memory back and closes the file.
  void Release();

  const char* Data() const override { return buffer_.get(); }
  size_t ReadyBeyond(size_t at) override;

 private:
  // The next chunk read, or the text made whole at the end of the file or on a failure; with
  // the reading locked.
  void ReadNext();
  // Reads up to `n` characters more; false at the end of the file or on a failure.
  bool ReadChunk(size_t n);
  // Moves the end of the ready text up to the last line end read.
  void MakeReady();
  void Finish();
  void Close();

  int fd_ = -1;
  bool streams_ = false;
  size_t chunk_ = kChunk;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t read_ = 0;
  size_t lineEnds_ = 0;  // the CRs read so far
  size_t firstChunk_ = 0;
  size_t firstChunkEnds_ = 0;
  size_t ready_ = 0;
  // Written before the text is whole, and read once it is.
  size_t size_ = 0;
  size_t lineCount_ = 0;
  FsError failure_ = FsError::None;
  // What the threads share: the reading, which one of them does at a time, and how far the
  // text is ready.
  alignas(64) std::mutex reading_;
  std::atomic<size_t> readyShared_{0};
  std::atomic<bool> whole_{false};
};

}  // namespace pvx
