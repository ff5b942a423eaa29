// The bytes of a file to be written, given as pieces: long runs of another text's bytes, taken
// where they stand, and new text, copied here. A large file that changes in a few places is
// written anew without a copy of all its bytes; short runs are copied, so that the file is
// written in few pieces however many places change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pvx {

class FilePieces {
 public:
  void Clear();
  // Capacity for this many bytes of copied text: memory is only taken as it is written, so an
  // upper bound costs nothing where little is copied.
  void Reserve(size_t bytes) { text_.reserve(bytes); }
  // Bytes that stay where they are, unchanged, until the file has been written.
  void AddRun(std::string_view run);
  // New text.
  void AddText(std::string_view text);

  // The pieces in order, for ReplaceFile. Valid until the next change.
  std::vector<std::string_view> Views() const;
  // All the bytes as one text.
  std::string Joined() const;

 private:
  static constexpr size_t kLongRun = size_t{64} * 1024;  // from this length a run is not copied

  struct Piece {
    const char* run;  // null for a piece of text_
    size_t start;     // in text_, for a piece of text
    size_t size;
  };
  std::string text_;  // the copied pieces, one after the other
  std::vector<Piece> pieces_;
};

}  // namespace pvx
