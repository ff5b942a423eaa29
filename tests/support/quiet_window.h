// A window for runs nobody watches (the benchmarks, the kill test's turn loop): it keeps only
// the input line, gives every question one fixed answer and reports error boxes on stderr.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window_port.h"
#include "common/cp1251.h"

namespace pvx::test {

class QuietWindow : public WindowPort {
 public:
  // `answer` is what every question gets; with `errorEnds`, an error box ends the process with
  // status 3, for runs in which nothing may fail.
  QuietWindow(bool answer, bool errorEnds) : answer_(answer), errorEnds_(errorEnds) {}

  std::string input;
  void SetTranscript(const std::string&) override {}
  void AppendTranscript(const std::string&) override {}
  void TranscriptCaretToEnd() override {}
  std::string InputText() override { return input; }
  void SetInputText(const std::string& text) override { input = text; }
  void SetInputCaret(int) override {}
  void FocusInput() override {}
  void SetCaption(const std::string&) override {}
  void SetPanelPressed(int, bool) override {}
  void ApplyLooks(const Look&, const Look&) override {}
  bool Question(const std::string&, const std::string&) override { return answer_; }
  bool WarningQuestion(const std::string&, const std::string&) override { return answer_; }
  void ErrorBox(const std::string& text, const std::string&) override {
    std::fprintf(stderr, "error box: %s\n", Cp1251ToUtf8(text).c_str());
    if (errorEnds_) std::_Exit(3);
  }
  void WarningBox(const std::string& text, const std::string&) override {
    std::fprintf(stderr, "warning box: %s\n", Cp1251ToUtf8(text).c_str());
  }
  void OpenSettingsDialog() override {}
  void ProcessEvents() override {}

 private:
  bool answer_;
  bool errorEnds_;
};

}  // namespace pvx::test
