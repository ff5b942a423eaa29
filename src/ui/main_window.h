// The main window `MainW`: the transcript, the input line, the status bar with its three
// panels, the popup menu, the window's keys and the close sequence. It owns the Core and is
// the core's WindowPort; every text crosses between Windows-1251 and Qt here.
#pragma once

#include <QWidget>
#include <filesystem>

#include "app/core.h"
#include "app/window_port.h"
#include "engine/random.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSessionManager;

namespace pvx::ui {

class StatusPanel;

// The popup menu's commands, in menu order.
enum class MenuCommand {
  About,
  Manual,
  SaveBase,
  ReloadBase,
  ForgetLastAnswer,
  BaseEditor,
  Import,
  AddBase,
  SendBase,
  Settings,
  Exit,
};

class MainW : public QWidget, public WindowPort {
  Q_OBJECT

 public:
  // `applicationFolder` holds the settings file and the bases; `random` is reply selection's
  // source (the program passes a ClockRandom, tests a scripted one).
  MainW(std::filesystem::path applicationFolder, RandomSource& random, QWidget* parent = nullptr);
  ~MainW() override;

  // The load step: seeds the random source, loads the settings and the base (which may open
  // the settings dialog) and sets the first question. Run before the window is first shown.
  void Start();

  Core& GetCore() { return core_; }

  // The controls, for the screenshot tool and the tests.
  QPlainTextEdit* Transcript() const { return transcript_; }
  QLineEdit* InputLine() const { return inputLine_; }
  QWidget* InputStrip() const { return inputStrip_; }
  QWidget* StatusBar() const { return statusBar_; }
  StatusPanel* Panel(int panel) const;  // 1..3
  QPushButton* SendButton() const { return sendButton_; }
  QMenu* PopupMenu() const { return menu_; }
  int32_t TranscriptCharset() const { return transcriptCharset_; }
  int32_t InputCharset() const { return inputCharset_; }

  // The commands behind the panels, the keys and the menu.
  void OpenMenu();  // panel 1 and Ctrl+M
  void RunMenuCommand(MenuCommand command);
  void OpenAbout();
  void OpenManual();
  void OpenImport();
  void OpenBaseEditor();

  // WindowPort.
  void SetTranscript(const std::string& text) override;
  void AppendTranscript(const std::string& piece) override;
  void TranscriptCaretToEnd() override;
  std::string InputText() override;
  void SetInputText(const std::string& text) override;
  void SetInputCaret(int position) override;
  void FocusInput() override;
  void SetCaption(const std::string& caption) override;
  void SetPanelPressed(int panel, bool pressed) override;
  void ApplyLooks(const Look& transcript, const Look& input) override;
  bool Question(const std::string& text, const std::string& title) override;
  bool WarningQuestion(const std::string& text, const std::string& title) override;
  void ErrorBox(const std::string& text, const std::string& title) override;
  void WarningBox(const std::string& text, const std::string& title) override;
  void OpenSettingsDialog() override;
  void ProcessEvents() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void Relayout();  // the resize rule
  void OnCommitData(QSessionManager& manager);

  Core core_;
  QPlainTextEdit* transcript_ = nullptr;
  QPushButton* sendButton_ = nullptr;
  QWidget* inputStrip_ = nullptr;
  QLineEdit* inputLine_ = nullptr;
  QWidget* statusBar_ = nullptr;
  StatusPanel* panels_[3] = {};
  QMenu* menu_ = nullptr;
  int32_t transcriptCharset_ = 204;  // kept for the settings; Qt picks glyphs by Unicode
  int32_t inputCharset_ = 204;
  bool transcriptEndsWithCr_ = false;  // a CR LF may arrive split over two appends
  bool settingsOpen_ = false;
  bool closeConfirmed_ = false;  // the close sequence has run and said Yes
};

}  // namespace pvx::ui
