// Paces progress updates of a long run: at most one every period of the steady clock, so
// that the labels stay current without costing time per line.
#pragma once

#include <chrono>

namespace pvx {

class Cadence {
 public:
  explicit Cadence(std::chrono::milliseconds period = std::chrono::milliseconds(50))
      : period_(period), last_(std::chrono::steady_clock::now()) {}

  // True when a period has passed since the last time it said so (or since construction).
  bool Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < period_) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::steady_clock::duration period_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace pvx
