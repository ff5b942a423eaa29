// What the core needs of the window: the transcript, the input line, the caption, the status
// bar's panel looks, the appearance, the standard prompts, the settings dialog and the
// processing of pending events. All texts are Windows-1251; the window converts at its edge.
#pragma once

#include <string>

#include "settings/look.h"

namespace pvx {

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Transcript: the core owns its text (lines joined by CR LF) and tells the window about it.
  virtual void SetTranscript(const std::string& text) = 0;
  virtual void AppendTranscript(const std::string& piece) = 0;
  virtual void TranscriptCaretToEnd() = 0;

  // Input line.
  virtual std::string InputText() = 0;
  virtual void SetInputText(const std::string& text) = 0;
  virtual void SetInputCaret(int position) = 0;  // characters before the caret, clamped
  virtual void FocusInput() = 0;

  // Main window.
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetPanelPressed(int panel, bool pressed) = 0;  // panels 1..3
  virtual void ApplyLooks(const Look& transcript, const Look& input) = 0;

  // Prompts. Question: question icon, Yes and No, Yes the default. WarningQuestion: error
  // icon, Yes and No, No the default. Both return true for Yes. ErrorBox: error icon, OK.
  // WarningBox: warning icon, OK.
  virtual bool Question(const std::string& text, const std::string& title) = 0;
  virtual bool WarningQuestion(const std::string& text, const std::string& title) = 0;
  virtual void ErrorBox(const std::string& text, const std::string& title) = 0;
  virtual void WarningBox(const std::string& text, const std::string& title) = 0;

  // Opens the settings dialog modally over the main window and returns when it has closed.
  // Does nothing while a settings dialog is open already.
  virtual void OpenSettingsDialog() = 0;

  // Lets pending user-interface events be processed (painting, the busy pointer).
  virtual void ProcessEvents() = 0;
};

// What the import needs of its dialog while it runs.
class ImportDialogPort {
 public:
  virtual ~ImportDialogPort() = default;
  virtual void SetBusy(bool busy) = 0;  // the busy mouse pointer over the dialog
  // Sets the total label, makes both labels visible and disables the whole dialog.
  virtual void ShowTotal(const std::string& totalLabel) = 0;
  virtual void SetProgress(const std::string& progressLabel) = 0;
  virtual void Close() = 0;
};

}  // namespace pvx
