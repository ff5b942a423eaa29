/*
 * Builds the modal Manual dialog: a fixed-size window centred on the primary screen, holding two
 * group boxes of word-wrapped labels at fixed coordinates and one OK button that accepts it. The
 * UI resources are initialised first, so the classic dialog face the constructor sets can fall
 * back to its registered substitutes. Because `reject` is overridden to call `accept`, Esc ends
 * the dialog exactly as OK does.
 */
#include "ui/manual_window.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/resources.h"

namespace pvx::ui {
namespace {

// The fixed size is used twice: by `setFixedSize`, and for centring, where half of each side (212
// and 169) is taken off the screen centre so the dialog's middle lands on it.
constexpr int kWidth = 425;
constexpr int kHeight = 339;

// The first frame's texts.
const char kWelcome[] =
    "Здравствуйте. Надеюсь, вы оцените интеллектуальность этой программы."
    " "
    "PVX поддерживает функцию импорта диалога. Это означает, что набрав диалоги "
    "из любимой книжки, вы сможете научить PVX знакомым фразам.";
const char kAdvice[] =
    "Будьте вежливы при общении. Не стоит ругаться на программу - это все равно, "
    "что разговаривать с ребенком на нецензурном языке. PVX впитывает в себя "
    "информацию как губка. Помните, что ответив раз невежливо, вы сами можете "
    "быть со временем оскорблены. Давайте по возможности развернутые ответы "
    "и задавайте корректные вопросы. Не стоит отвечать на вопрос 'Cегодня хорошая "
    "погода' словом 'Да'; гораздо предпочтительнее ответ  'Да, это действительно "
    "так.' или 'Солнце сегодня действительно ярко светит.' Не обращайте внимание "
    "на некорректные ответы - лучше учтиво ответьте на заданный программой вопрос "
    "или изречение.";
// The second frame's notice.
const char kNotice[] =
    "Всё выученное хранится в базе рядом с программой. Чтобы не потерять его, сохраняйте "
    "базу командой меню \"Сохранить базу\".";

// The label belongs to `parent` through Qt ownership, so the caller need not keep it. Word wrap
// and top-left alignment let a long text fill its fixed rectangle from the top. The source
// literals are UTF-8, hence `fromUtf8`.
QLabel* AddLabel(QWidget* parent, const char* text, const QRect& place) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(place);
  return label;
}

}  // namespace

UsMan::UsMan(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // This must come before `setFont`, because it registers the substitutes for "MS Sans Serif".
  InitUiResources();
  setObjectName(QStringLiteral("UsMan"));
  setWindowTitle(QStringLiteral("Руководство собеседника"));
  setModal(true);
  setFixedSize(kWidth, kHeight);
  // The classic dialog face: small enough for the texts to fit their places.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);
  // With no primary screen the dialog is not moved and keeps the position Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
  }

  auto* information = new QGroupBox(QStringLiteral("Информация"), this);
  information->setGeometry(6, 6, 412, 238);
  AddLabel(information, kWelcome, QRect(12, 18, 394, 67));
  AddLabel(information, kAdvice, QRect(12, 93, 388, 133));

  auto* more = new QGroupBox(QStringLiteral("Дополнительно"), this);
  more->setGeometry(6, 246, 412, 58);
  notice_ = AddLabel(more, kNotice, QRect(15, 18, 370, 37));

  // Default and auto-default make Enter press OK, and the initial focus sits on it too.
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setGeometry(333, 309, 85, 25);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  ok_->setFocus();
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// Esc closes the dialog like its button.
void UsMan::reject() { accept(); }

}  // namespace pvx::ui
