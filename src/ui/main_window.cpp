/*
 * Implements the main conversation window and its bridge to the core. The constructor builds the
 * controls at fixed sizes, installs an application-wide key filter and hooks session saving, and
 * Relayout places the controls on each resize. Enter, the status panels, the keys and the menu
 * become calls on core_. The core in turn drives the window through the WindowPort methods at the
 * end, which convert texts with ToQt and FromQt. Every close path goes through
 * core_.CloseRequested, and once that has said yes it is not asked again.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSizeGrip>
#include <algorithm>

#include "ui/about_window.h"
#include "ui/add_base_dialog.h"
#include "ui/base_editor.h"
#include "ui/control_names.h"
#include "ui/import_base.h"
#include "ui/key_rules.h"
#include "ui/manual_window.h"
#include "ui/prompts.h"
#include "ui/prop_window.h"
#include "ui/qt_text.h"
#include "ui/resources.h"
#include "ui/status_panel.h"

namespace pvx::ui {
namespace {

// Pixel sizes of the fixed strips and margins. Relayout gives the transcript whatever height they
// leave.
constexpr int kClientWidth = 443;
constexpr int kClientHeight = 368;
constexpr int kStatusHeight = 25;
constexpr int kStripHeight = 28;
constexpr int kInputHeight = 25;
constexpr int kMargin = 3;
constexpr int kPanelWidth = 96;

// A non-positive size keeps the font's default point size.
QFont FontOf(const Look& look) {
  QFont font(ToQt(look.fontName));
  if (look.size > 0) font.setPointSizeF(look.size);
  font.setBold(look.bold);
  font.setItalic(look.italic);
  return font;
}

// All three colour groups get the same colours, so the control looks the same when inactive or
// disabled.
void SetColours(QWidget* widget, const QColor& text, const QColor& back) {
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Base, back);
  }
  widget->setPalette(palette);
}

}  // namespace

// core_ receives *this as its WindowPort while the window is still being constructed, before
// BuildControls has made any control.
MainW::MainW(std::filesystem::path applicationFolder, RandomSource& random, QWidget* parent)
    : QWidget(parent), core_(*this, Places(std::move(applicationFolder)), random) {
  InitUiResources();
  setObjectName(QStringLiteral("MainW"));
  setWindowTitle(QStringLiteral("Parlovex"));
  setWindowIcon(AppIcon());
  // Installed before any control or dialog exists, so this window and every later one are named as
  // they are shown.
  NameControlsOfEveryWindow();
  BuildControls();
  BuildMenu();
  resize(kClientWidth, kClientHeight);
  // Centres the default size in the primary screen's usable area, and with no screen the placement
  // is left alone. Example: a 1920 by 1040 area at the origin has centre (959, 519), which gives
  // the top-left corner (738, 335).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  }
  Relayout();
  // Application-wide, so key presses reach eventFilter before the focused control. The filter
  // skips other windows, and the destructor removes it.
  qApp->installEventFilter(this);
  // A direct connection answers the session manager inside the emitting call, while `manager` is
  // still valid.
  connect(qApp, &QGuiApplication::commitDataRequest, this, &MainW::OnCommitData,
          Qt::DirectConnection);
}

MainW::~MainW() { qApp->removeEventFilter(this); }

void MainW::BuildControls() {
  // The Send button lies under the transcript, so it is made first and never seen.
  sendButton_ = new QPushButton(QStringLiteral("ok"), this);
  sendButton_->setObjectName(QStringLiteral("Command1"));
  sendButton_->setGeometry(12, 9, 13, 10);
  sendButton_->setDefault(true);
  // Never takes focus, so Tab moves only between the input line and the transcript.
  sendButton_->setFocusPolicy(Qt::NoFocus);
  // A click and Enter in the input line both end here, in core_.Turn.
  connect(sendButton_, &QPushButton::clicked, this, [this] { core_.Turn(); });

  transcript_ = new QPlainTextEdit(this);
  transcript_->setObjectName(QStringLiteral("Text1"));
  transcript_->setAccessibleName(QStringLiteral("Разговор"));
  transcript_->setReadOnly(true);
  // Read-only but selectable, so text can be copied. Tab leaves the control instead of inserting a
  // tab.
  transcript_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  transcript_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  transcript_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  transcript_->setTabChangesFocus(true);
  transcript_->setUndoRedoEnabled(false);
  {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    transcript_->setFont(font);
    SetColours(transcript_, QColor(0, 64, 0), QColor(193, 211, 188));
  }

  inputStrip_ = new QWidget(this);
  inputStrip_->setObjectName(QStringLiteral("InputStrip"));
  inputLine_ = new QLineEdit(inputStrip_);
  inputLine_->setObjectName(QStringLiteral("Text2"));
  inputLine_->setAccessibleName(QStringLiteral("Ваша фраза"));
  SetColours(inputLine_, Qt::black, Qt::white);
  // Enter in the input line presses the default button.
  connect(inputLine_, &QLineEdit::returnPressed, sendButton_, &QPushButton::click);

  statusBar_ = new QWidget(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar1"));
  const QString texts[3] = {QStringLiteral("Меню (Ctrl+M)"), QStringLiteral("Новый диалог"),
                            QStringLiteral("Отменить")};
  const QString keys[3] = {QStringLiteral("Ctrl+M"), QStringLiteral("Ctrl+N"),
                           QStringLiteral("Ctrl+Z")};
  // Panels sit side by side at x = 0, 96 and 192. Each is 96 wide and 23 high, below a 2-pixel
  // gap.
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new StatusPanel(texts[i], keys[i], statusBar_);
    panels_[i]->setGeometry(i * kPanelWidth, 2, kPanelWidth, kStatusHeight - 2);
  }
  auto* grip = new QSizeGrip(statusBar_);
  grip->setObjectName(QStringLiteral("SizeGrip"));
  grip->setAccessibleName(QStringLiteral("Изменение размера окна"));
  connect(panels_[0], &StatusPanel::clicked, this, &MainW::OpenMenu);
  // Both commands show their own panel pressed while they run.
  connect(panels_[1], &StatusPanel::clicked, this, [this] { core_.NewDialogue(); });
  connect(panels_[2], &StatusPanel::clicked, this, [this] { core_.UndoLast(); });

  // Tab goes from the input line to the transcript, and the input line has focus when the window
  // opens.
  setTabOrder(inputLine_, transcript_);
  inputLine_->setFocus();
}

void MainW::BuildMenu() {
  menu_ = new QMenu(QStringLiteral("men"), this);
  menu_->setObjectName(QStringLiteral("men"));
  // A key beside an item is shown only: the window handles it with its other keys, and the
  // action's shortcut never fires (its menu belongs to no window that could take it).
  auto add = [this](const QString& text, MenuCommand command, const QKeySequence& key = {}) {
    QAction* action = menu_->addAction(text);
    // The command travels in the action's data, and OpenMenu casts it back to MenuCommand.
    action->setData(static_cast<int>(command));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
  };
  add(QStringLiteral("О программе..."), MenuCommand::About);
  add(QStringLiteral("Руководство собеседника..."), MenuCommand::Manual, QKeySequence(Qt::Key_F1));
  menu_->addSeparator();
  add(QStringLiteral("Сохранить базу"), MenuCommand::SaveBase);
  add(QStringLiteral("Перезагрузить базу"), MenuCommand::ReloadBase);
  add(QStringLiteral("Забыть последний ответ"), MenuCommand::ForgetLastAnswer,
      QKeySequence(Qt::CTRL | Qt::Key_D));
  add(QStringLiteral("Редактор базы..."), MenuCommand::BaseEditor);
  menu_->addSeparator();
  add(QStringLiteral("Импорт..."), MenuCommand::Import);
  add(QStringLiteral("Добавить базу..."), MenuCommand::AddBase);
  add(QStringLiteral("Сохранить базу в архив..."), MenuCommand::SendBase);
  add(QStringLiteral("Параметры..."), MenuCommand::Settings);
  menu_->addSeparator();
  add(QStringLiteral("Выход"), MenuCommand::Exit);
}

void MainW::Start() { core_.Start(); }

StatusPanel* MainW::Panel(int panel) const {
  // Numbered from 1. Any other number gives null, which SetPanelPressed turns into doing nothing.
  return panel >= 1 && panel <= 3 ? panels_[panel - 1] : nullptr;
}

// --- Layout.

void MainW::Relayout() {
  // At the default 443 by 368, the status bar sits at y 343 and the input strip at y 315. The
  // input line is 437 wide, and the transcript at (3, 3) is 368 - 28 - 6 - 25 = 309 high, leaving
  // a 3-pixel gap above the strip.
  const int w = width();
  const int h = height();
  statusBar_->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
  if (auto* grip = statusBar_->findChild<QSizeGrip*>()) {
    const QSize hint = grip->sizeHint();
    grip->setGeometry(w - hint.width(), kStatusHeight - hint.height(), hint.width(),
                      hint.height());
  }
  inputStrip_->setGeometry(0, h - kStatusHeight - kStripHeight, w, kStripHeight);
  inputLine_->setGeometry(kMargin, 0, std::max(0, w - 2 * kMargin), kInputHeight);
  const int transcriptHeight = h - kStripHeight - 2 * kMargin - kStatusHeight;
  // Below 60 pixels of window height, the computed height is not positive, so the transcript keeps
  // its previous height.
  transcript_->setGeometry(kMargin, kMargin, std::max(0, w - 2 * kMargin),
                           transcriptHeight > 0 ? transcriptHeight : transcript_->height());
}

void MainW::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Skipped while minimized, so the layout from before minimizing stays.
  if (isMinimized()) return;
  Relayout();
}

// --- Keys, seen before the focused control.

bool MainW::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys in other top-level windows, such as dialogs and the menu popup, pass through untouched,
  // as do events on non-widget objects.
  if (widget == nullptr || widget->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Each case returning true consumes the key, so the focused control never sees it. None passes
  // the key on.
  switch (WindowKeyCommand(key->key(), key->modifiers())) {
    case WindowKey::None:
      return false;
    // Consumed: the input line's own Ctrl+Z would otherwise undo its typing after the undo.
    case WindowKey::Undo:
      core_.UndoLast();
      return true;
    case WindowKey::Menu:
      OpenMenu();
      return true;
    case WindowKey::Manual:
      OpenManual();
      return true;
    case WindowKey::Forget:
      core_.ForgetLastAnswer();
      return true;
    case WindowKey::NewDialogue:
      core_.NewDialogue();
      return true;
  }
  return false;
}

// --- Commands.

void MainW::OpenMenu() {
  // exec blocks until an item is picked or the menu is dismissed, so panel 1 stays pressed for
  // that whole time. The menu opens at the status bar's top-left corner.
  SetPanelPressed(1, true);
  QAction* chosen = menu_->exec(mapToGlobal(QPoint(0, height() - kStatusHeight)));
  SetPanelPressed(1, false);
  // A dismissed menu returns null and runs nothing.
  if (chosen != nullptr) RunMenuCommand(static_cast<MenuCommand>(chosen->data().toInt()));
}

void MainW::RunMenuCommand(MenuCommand command) {
  switch (command) {
    case MenuCommand::About:
      OpenAbout();
      break;
    case MenuCommand::Manual:
      OpenManual();
      break;
    case MenuCommand::SaveBase:
      core_.UpdQuest();
      break;
    case MenuCommand::ReloadBase:
      core_.ReloadBase();
      break;
    case MenuCommand::ForgetLastAnswer:
      core_.ForgetLastAnswer();
      break;
    case MenuCommand::BaseEditor:
      OpenBaseEditor();
      break;
    case MenuCommand::Import:
      OpenImport();
      break;
    case MenuCommand::AddBase: {
      // Made on the stack and destroyed when exec returns, so each opening starts from fresh
      // controls.
      AddBaseDialog dialog(core_, this);
      dialog.exec();
      break;
    }
    case MenuCommand::SendBase:
      SendBaseFromMenu(core_, this);
      break;
    case MenuCommand::Settings:
      OpenSettingsDialog();
      break;
    case MenuCommand::Exit:
      // Goes through closeEvent, so the core's close question applies here too.
      close();
      break;
  }
}

void MainW::OpenAbout() {
  // The folder path is converted with fromStdString, which treats its bytes as UTF-8, not through
  // ToQt.
  AboutMe about(this, QString::fromStdString(core_.GetPlaces().ApplicationFolder().string()));
  about.exec();
}

void MainW::OpenManual() {
  UsMan manual(this);
  manual.exec();
}

void MainW::OpenImport() {
  ImportBase dialog(core_, this);
  dialog.exec();
}

void MainW::OpenBaseEditor() {
  BaseEditor editor(core_, this);
  // An editor that could not load is destroyed without being shown.
  if (editor.Loaded()) editor.exec();
}

void MainW::OpenSettingsDialog() {
  // A second request made while the settings dialog is open returns at once instead of opening
  // another one over it.
  if (settingsOpen_) return;
  settingsOpen_ = true;
  PropWindow dialog(core_, this);
  dialog.exec();
  settingsOpen_ = false;
}

// --- Closing.

void MainW::closeEvent(QCloseEvent* event) {
  // The core is asked only while no close has been confirmed. After a yes, later close events,
  // such as the one OnCommitData causes, are accepted without asking.
  if (!closeConfirmed_) closeConfirmed_ = core_.CloseRequested();
  if (closeConfirmed_) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainW::OnCommitData(QSessionManager& manager) {
  if (closeConfirmed_) return;
  // Without leave to ask, nothing is discarded: the next start replaces the working copy.
  if (!manager.allowsInteraction()) return;
  closeConfirmed_ = core_.CloseRequested();
  // Interaction is released before the shutdown is cancelled or the window is closed.
  manager.release();
  if (!closeConfirmed_) {
    manager.cancel();
    return;
  }
  // closeConfirmed_ is now true, so the resulting closeEvent accepts without a second question.
  close();
}

// --- WindowPort.

void MainW::SetTranscript(const std::string& text) {
  transcript_->setPlainText(TranscriptToQt(text));
  // Remembered for the next AppendTranscript, where a piece starting with LF completes this CR.
  transcriptEndsWithCr_ = !text.empty() && text.back() == '\r';
}

void MainW::AppendTranscript(const std::string& piece) {
  // An empty piece changes nothing, not even the CR flag, and returning here keeps front() and
  // back() on a non-empty string.
  if (piece.empty()) return;
  std::string_view rest(piece);
  // Example: after "Hi\r", the piece "\nBye" is inserted as "Bye", because the CR already went
  // through TranscriptToQt with the earlier text.
  if (transcriptEndsWithCr_ && rest.front() == '\n') rest.remove_prefix(1);
  // Taken from the whole piece, so a lone "\n" after a CR inserts nothing and clears the flag.
  transcriptEndsWithCr_ = piece.back() == '\r';
  // A separate cursor appends without moving the user's caret or selection. TranscriptCaretToEnd
  // moves the caret when the core asks for it.
  QTextCursor end(transcript_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(TranscriptToQt(std::string(rest)));
}

void MainW::TranscriptCaretToEnd() {
  transcript_->moveCursor(QTextCursor::End);
  transcript_->ensureCursorVisible();
}

std::string MainW::InputText() { return FromQt(inputLine_->text()); }

void MainW::SetInputText(const std::string& text) { inputLine_->setText(ToQt(text)); }

void MainW::SetInputCaret(int position) {
  // Clamped to the text: with "abc", 7 becomes 3 and -1 becomes 0.
  inputLine_->setCursorPosition(std::clamp(position, 0, static_cast<int>(inputLine_->text().size())));
}

void MainW::FocusInput() { inputLine_->setFocus(); }

void MainW::SetCaption(const std::string& caption) { setWindowTitle(ToQt(caption)); }

void MainW::SetPanelPressed(int panel, bool pressed) {
  if (StatusPanel* p = Panel(panel)) p->SetPressed(pressed);
}

void MainW::ApplyLooks(const Look& transcript, const Look& input) {
  transcript_->setFont(FontOf(transcript));
  SetColours(transcript_, ColorFromBgr(transcript.color), ColorFromBgr(transcript.backColor));
  // The charsets are only stored. On screen, just the fonts and the colours from ColorFromBgr
  // change.
  transcriptCharset_ = transcript.charset;
  inputLine_->setFont(FontOf(input));
  SetColours(inputLine_, ColorFromBgr(input.color), ColorFromBgr(input.backColor));
  inputCharset_ = input.charset;
}

bool MainW::Question(const std::string& text, const std::string& title) {
  return AskQuestion(this, ToQt(text), ToQt(title));
}

bool MainW::WarningQuestion(const std::string& text, const std::string& title) {
  return AskWarning(this, ToQt(text), ToQt(title));
}

void MainW::ErrorBox(const std::string& text, const std::string& title) {
  ShowError(this, ToQt(text), ToQt(title));
}

void MainW::WarningBox(const std::string& text, const std::string& title) {
  ShowWarning(this, ToQt(text), ToQt(title));
}

// Runs pending events once, letting the window repaint and take input while the core is busy.
void MainW::ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace pvx::ui
