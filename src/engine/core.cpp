/*
 * Core keeps the transcript text and mirrors each change of it to its window.
 */
#include "engine/core.h"

#include "engine/working_base.h"

namespace pvx {

Core::Core(WindowPort& window, Places places, RandomSource& random)
    : window_(window), places_(std::move(places)), random_(random) {}

Core::~Core() = default;

void Core::SetTranscript(const std::string& text) {
  transcript_ = text;
  window_.SetTranscript(transcript_);
}

void Core::AppendToTranscript(const std::string& piece) {
  // Only the new piece goes to the window, while transcript_ keeps the whole text in step.
  transcript_ += piece;
  window_.AppendTranscript(piece);
}

}  // namespace pvx
