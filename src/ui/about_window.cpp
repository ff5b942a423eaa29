/*
 * Shows a borderless, modal 300 x 300 About dialog in the middle of the primary screen, with a
 * background picture, text labels and a hidden picture. A transparent press area made last lies
 * over everything. Mouse presses reach Pressed in two ways: through the event filter on that area,
 * or through the dialog's own mousePressEvent. PressCloses then decides whether a press closes the
 * dialog or shows the hidden picture.
 */
#include "ui/about_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "ui/resources.h"

namespace pvx::ui {
namespace {

constexpr int kSide = 300;
const QString kContact = QStringLiteral("parlovex@example.org");

// Labels ignore the mouse, so a press on a text falls through to the press area below it and is
// handled like any other press.
QLabel* AddText(QWidget* parent, const QString& text, const QFont& font, const QColor& colour,
                const QRect& place) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // An empty rectangle gives only a position, and the label is sized to its text. For example,
  // QRect(162, 270, 0, 0) has width 0, so its label starts at (162, 270) and grows to fit.
  if (place.isEmpty()) {
    label->move(place.topLeft());
    label->adjustSize();  // sized to its text
  } else {
    label->setGeometry(place);
  }
  return label;
}

}  // namespace

AboutMe::AboutMe(QWidget* owner, const QString& folder)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("AboutMe"));
  setModal(true);
  setFixedSize(kSide, kSide);
  // primaryScreen can be null; the window is then left where Qt places it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The centre minus half a side gives the top-left corner. An area centred at (960, 520) puts
    // the window at (810, 370).
    move(screen->availableGeometry().center() - QPoint(kSide / 2, kSide / 2));
  }

  auto* background = new QLabel(this);
  background->setGeometry(0, 0, kSide, kSide);
  background->setPixmap(Picture(QStringLiteral("about_background"), {kSide, kSide}));

  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(9.75);
  font.setBold(true);
  const QColor green(0, 64, 0);
  AddText(this, QStringLiteral("Самообучающаяся программа-собеседник"), font, green, QRect(9, 39, 292, 19));
  AddText(this, QStringLiteral("Версия 1.0Release"), font, green, QRect(93, 78, 214, 22));
  AddText(this, QStringLiteral("Присылайте отзывы и советы на"), font, green, QRect(6, 216, 247, 16));
  AddText(this, kContact, font, QColor(0, 0, 192), QRect(6, 231, 214, 22));
  AddText(this, QStringLiteral("Дата: 26.08.2003"), font, green, QRect(6, 270, 214, 22));
  AddText(this, QStringLiteral("Released 27.08.2003"), font, green, QRect(162, 270, 0, 0));

  hidden_ = new QLabel(this);
  hidden_->setObjectName(QStringLiteral("HiddenPicture"));
  hidden_->setGeometry(87, 78, 128, 128);
  hidden_->setPixmap(Picture(QStringLiteral("about_hidden"), {128, 128}));
  // Once shown, the picture must not swallow presses either, so later presses still reach the
  // press area.
  hidden_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hidden_->hide();

  // The transparent area on top of everything that takes the mouse presses.
  pressArea_ = new QWidget(this);
  pressArea_->setObjectName(QStringLiteral("PressArea"));
  // The area is 298 pixels square, so the outer two pixels on the right and bottom reach
  // mousePressEvent instead, which behaves the same way.
  pressArea_->setGeometry(0, 0, kSide - 2, kSide - 2);
  pressArea_->installEventFilter(this);
  pressArea_->raise();
  if (!folder.isEmpty()) {
    pressArea_->setToolTip(QStringLiteral("Настройки и базы хранятся в папке ") + folder);
  }
}

bool AboutMe::PressCloses(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Only these four modifiers count; any other flag, such as the keypad one, is masked out.
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Only a right press with Ctrl held alone keeps the window open. Ctrl+Shift with a right press
  // closes it, and so does Ctrl with a left press.
  return !(button == Qt::RightButton && held == Qt::ControlModifier);
}

void AboutMe::Pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (PressCloses(button, modifiers)) {
    accept();
  } else {
    hidden_->show();
  }
}

void AboutMe::mousePressEvent(QMouseEvent* event) {
  event->accept();
  Pressed(event->button(), event->modifiers());
}

bool AboutMe::eventFilter(QObject* watched, QEvent* event) {
  // Double clicks are handled too; otherwise the second press of a quick double click would not go
  // through Pressed.
  if (watched == pressArea_ &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    Pressed(mouse->button(), mouse->modifiers());
    // The event is consumed so the press area does nothing more with it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace pvx::ui
