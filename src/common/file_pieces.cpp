/*
 * Builds the piece list for Views: all copied text goes into one buffer, and text added back to
 * back stays a single piece until a long run comes between.
 */
#include "common/file_pieces.h"

namespace pvx {

void FilePieces::Clear() {
  text_.clear();
  pieces_.clear();
}

void FilePieces::AddRun(std::string_view run) {
  if (run.size() < kLongRun) {
    AddText(run);
    return;
  }
  pieces_.push_back({run.data(), 0, run.size()});
}

void FilePieces::AddText(std::string_view text) {
  if (text.empty()) return;
  // For example, AddText("ab") then AddText("cd") give one piece with start 0 and size 4.
  if (pieces_.empty() || pieces_.back().run) pieces_.push_back({nullptr, text_.size(), 0});
  text_ += text;
  pieces_.back().size += text.size();
}

std::vector<std::string_view> FilePieces::Views() const {
  std::vector<std::string_view> views;
  views.reserve(pieces_.size());
  for (const Piece& p : pieces_) {
    // Text pieces keep an offset rather than a pointer, because text_ may move as it grows; the
    // pointer is made only here.
    views.emplace_back(p.run ? p.run : text_.data() + p.start, p.size);
  }
  return views;
}

std::string FilePieces::Joined() const {
  std::string out;
  for (const std::string_view v : Views()) out += v;
  return out;
}

}  // namespace pvx
