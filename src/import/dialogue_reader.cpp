#include "import/dialogue_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/text_file.h"
#include <new>
#include <string>
#include <utility>

namespace pvx {

DialogueReader::~DialogueReader() { Close(); }

void DialogueReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FsError DialogueReader::Open(const std::filesystem::path& path, size_t streamFrom, size_t chunk) {
  chunk_ = std::max<size_t>(chunk, 1);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return FsErrorFromErrno(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int e = errno;
    Close();
    return FsErrorFromErrno(e);
  }
  if (S_ISDIR(st.st_mode)) {
    Close();
    return FsError::Other;
  }
  capacity_ = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  if (!S_ISREG(st.st_mode) || capacity_ == 0 || capacity_ < streamFrom) return FsError::None;
  try {
    // The room is not cleared all at once: each chunk is cleared just before it is read into,
    // so that the first chunks can be learned while the rest is still to come.
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  } catch (const std::bad_alloc&) {
    return FsError::None;  // read whole, which fails as it fails
  }
  ReadChunk(std::min(std::max(chunk_, kFirstChunk), capacity_));
  if (failure_ != FsError::None) {
    const FsError e = failure_;
    Release();
    return e;
  }
  streams_ = StartsAsCp1251(std::string_view(buffer_.get(), read_));
  if (!streams_) return FsError::None;
  firstChunk_ = read_;
  firstChunkEnds_ = lineEnds_;
  MakeReady();
  return FsError::None;
}

FsError DialogueReader::ReadWhole(DialogueText& out) {
  // What the first chunk read is kept, and the rest read from the file as it is open: a pipe
  // is read only once.
  std::string bytes = read_ > 0 ? std::string(buffer_.get(), read_) : std::string();
  buffer_.reset();
  const FsError e = ReadToEnd(fd_, bytes, capacity_);
  Close();
  out.AssignUnsplit(e == FsError::None ? std::move(bytes) : std::string());
  return e;
}

bool DialogueReader::ReadChunk(size_t n) {
  char* const at = buffer_.get() + read_;
  std::memset(at, 0, n);
  ssize_t r = 0;
  do {
    r = ::read(fd_, at, n);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    failure_ = FsErrorFromErrno(errno);
    if (failure_ == FsError::None) failure_ = FsError::Other;
    return false;
  }
  if (r == 0) return false;
  lineEnds_ += CountLineEnds(std::string_view(at, static_cast<size_t>(r)));
  read_ += static_cast<size_t>(r);
  return true;
}

void DialogueReader::MakeReady() {
  // A CR is known to end its line only once the character after it is in: a LF there belongs
  // to the line end.
  if (read_ < ready_ + 2) return;
  const char* const text = buffer_.get();
  const void* cr = ::memrchr(text + ready_, '\r', read_ - 1 - ready_);
  if (!cr) return;
  size_t end = static_cast<size_t>(static_cast<const char*>(cr) - text) + 1;
  if (text[end] == '\n') ++end;
  ready_ = end;
  readyShared_.store(end, std::memory_order_release);
}

void DialogueReader::ReadNext() {
  if (read_ == capacity_ || !ReadChunk(std::min(chunk_, capacity_ - read_))) {
    Finish();
  } else {
    MakeReady();
  }
}

void DialogueReader::ReadRest() {
  const std::lock_guard lock(reading_);
  while (!Whole()) ReadNext();
}

bool DialogueReader::ReadAhead() {
  const std::unique_lock lock(reading_, std::try_to_lock);
  if (!lock.owns_lock() || Whole()) return false;
  ReadNext();
  return true;
}

void DialogueReader::Finish() {
  Close();
  size_ = read_;
  lineCount_ = LineCountOf(Text(), lineEnds_);
  whole_.store(true, std::memory_order_release);
}

size_t DialogueReader::ExpectedLines() const {
  if (firstChunk_ == 0) return 0;
  return static_cast<size_t>(static_cast<double>(firstChunkEnds_) *
                             static_cast<double>(capacity_) / static_cast<double>(firstChunk_));
}

size_t DialogueReader::ReadyBeyond(size_t at) {
  for (;;) {
    if (Whole()) return size_;
    const size_t ready = readyShared_.load(std::memory_order_acquire);
    if (ready > at) return ready;
    const std::lock_guard lock(reading_);  // waits for a chunk another thread is reading
    if (!Whole() && readyShared_.load(std::memory_order_relaxed) <= at) ReadNext();
  }
}

void DialogueReader::Release() {
  Close();
  buffer_.reset();
}

}  // namespace pvx
