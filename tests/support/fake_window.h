// A window for tests: records what the core shows and answers its prompts from a script.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window_port.h"

namespace pvx::test {

// Holds one question or message box the core raised. kind tells which of the four WindowPort
// methods was called.
struct Prompt {
  enum Kind { kQuestion, kWarning, kError, kWarningBox } kind;
  std::string text;   // Windows-1251
  std::string title;  // Windows-1251
};

class FakeWindow : public WindowPort {
 public:
  // Answers for Question and WarningQuestion, in order. An unscripted prompt fails the test
  // by throwing, unless defaultAnswer is set.
  std::deque<bool> answers;
  // This is used only once answers is empty, so a test can script the first few prompts and let
  // the rest pass.
  std::optional<bool> defaultAnswer;
  std::vector<Prompt> prompts;

  std::string transcript;  // what the window shows, built from the core's calls
  std::string input;
  // This stays -1 until the core sets a caret.
  int inputCaret = -1;
  bool inputFocused = false;
  // This counts calls and holds no position.
  int transcriptCaretToEnd = 0;
  std::string caption = "Parlovex";
  // caption holds only the latest text, while captions keeps every SetCaption in order.
  std::vector<std::string> captions;
  // Each SetPanelPressed call is logged as a (panel, pressed) pair in call order.
  std::vector<std::pair<int, bool>> panelLog;
  Look transcriptLook, inputLook;
  int looksApplied = 0;
  int processEvents = 0;
  int settingsOpened = 0;
  // While onSettingsDialog runs, this is true, so a nested OpenSettingsDialog returns at once and
  // is not counted.
  bool settingsOpen = false;
  // Runs when the core opens the settings dialog (the dialog's own steps, OK or Cancel).
  std::function<void()> onSettingsDialog;

  void SetTranscript(const std::string& text) override { transcript = text; }
  void AppendTranscript(const std::string& piece) override { transcript += piece; }
  void TranscriptCaretToEnd() override { ++transcriptCaretToEnd; }
  std::string InputText() override { return input; }
  void SetInputText(const std::string& text) override { input = text; }
  void SetInputCaret(int position) override { inputCaret = position; }
  void FocusInput() override { inputFocused = true; }
  void SetCaption(const std::string& text) override {
    caption = text;
    captions.push_back(text);
  }
  void SetPanelPressed(int panel, bool pressed) override { panelLog.emplace_back(panel, pressed); }
  void ApplyLooks(const Look& t, const Look& i) override {
    transcriptLook = t;
    inputLook = i;
    ++looksApplied;
  }
  bool Question(const std::string& text, const std::string& title) override {
    prompts.push_back({Prompt::kQuestion, text, title});
    return Next(text);
  }
  bool WarningQuestion(const std::string& text, const std::string& title) override {
    prompts.push_back({Prompt::kWarning, text, title});
    return Next(text);
  }
  void ErrorBox(const std::string& text, const std::string& title) override {
    prompts.push_back({Prompt::kError, text, title});
  }
  void WarningBox(const std::string& text, const std::string& title) override {
    prompts.push_back({Prompt::kWarningBox, text, title});
  }
  void OpenSettingsDialog() override {
    if (settingsOpen) return;
    ++settingsOpened;
    settingsOpen = true;
    if (onSettingsDialog) onSettingsDialog();
    settingsOpen = false;
  }
  void ProcessEvents() override { ++processEvents; }

 private:
  // Scripted answers are used first, in order. Then defaultAnswer applies. Otherwise the test
  // fails by an exception naming the prompt text.
  bool Next(const std::string& text) {
    if (!answers.empty()) {
      bool a = answers.front();
      answers.pop_front();
      return a;
    }
    if (defaultAnswer) return *defaultAnswer;
    throw std::runtime_error("unscripted prompt: " + text);
  }
};

// busy logs each SetBusy call in order. ShowTotal also marks the dialog disabled, and progress
// keeps every label shown.
class FakeImportDialog : public ImportDialogPort {
 public:
  std::vector<bool> busy;
  std::string total;
  std::vector<std::string> progress;
  bool disabled = false;
  bool closed = false;
  void SetBusy(bool b) override { busy.push_back(b); }
  void ShowTotal(const std::string& label) override {
    total = label;
    disabled = true;
  }
  void SetProgress(const std::string& label) override { progress.push_back(label); }
  void Close() override { closed = true; }
};

// Yields scripted values, then repeats the last one.
class ScriptedRandom : public RandomSource {
 public:
  // The last value is never popped. A default of 0.3 therefore makes Next give 0.3 forever, and
  // {0.1, 0.9} gives 0.1, 0.9, 0.9 and so on.
  std::deque<double> values{0.3};
  // This counts SeedFromClock calls. No value in the script depends on it.
  int seeded = 0;
  void SeedFromClock() override { ++seeded; }
  double Next() override {
    double v = values.front();
    if (values.size() > 1) values.pop_front();
    return v;
  }
};

}  // namespace pvx::test
