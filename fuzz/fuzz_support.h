// Helpers shared by the fuzz targets: cutting one input into parts, a scratch application
// folder that lives as long as the process, and a check that stops the run on a broken rule.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/random.h"

namespace pvx::fuzz {

// Reads an input front to back: a flag byte, then parts separated by NUL bytes (a missing part
// is empty, so every input is usable).
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }

  std::string Part() {
    const size_t end = rest_.find('\0');
    std::string part(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
  }

  std::string Rest() {
    std::string all(rest_);
    rest_ = {};
    return all;
  }

 private:
  std::string_view rest_;
};

// Stops the run with a message when a rule does not hold; the fuzzer keeps the input.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken rule: %s\n", what);
  std::fflush(stderr);
  abort();
}

// An application folder for this process, emptied before every input.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-fuzz-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Removes everything inside the folder and returns it.
  const std::filesystem::path& Fresh() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
    return path_;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Random values taken from the input (the same sequence for every replay of one input).
class BytesRandom : public RandomSource {
 public:
  explicit BytesRandom(std::string bytes) : bytes_(std::move(bytes)) {}
  void SeedFromClock() override {}
  double Next() override {
    if (bytes_.empty()) return 0.5;
    const auto b = static_cast<uint8_t>(bytes_[pos_++ % bytes_.size()]);
    return b / 256.0;
  }
  void Rewind() { pos_ = 0; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace pvx::fuzz
