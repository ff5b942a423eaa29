/*
 * Holds the settings dialog and its three-state check box. `ToggleCheckBox` turns Qt check states
 * into the integers 0, 1 and 2 that `PropWindowValues` stores, limits clicks to clear and checked,
 * and draws its caption wrapped. `PropWindow` lays out its controls at fixed positions and
 * connects its buttons. It then loads the working values with `OpenPropWindow` and fills the
 * controls. The font and colour buttons write into `values_` directly, while the base list and
 * check boxes are read back only by `Values()`. OK passes those values to `PropWindowOk` and
 * closes the dialog only when that returns true.
 */
#include "ui/prop_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "ui/prompts.h"
#include "ui/qt_text.h"

namespace pvx::ui {
namespace {

// This is the inverse of `State()`: 1 checked, 2 partial, and any other number, negative ones
// included, clear.
Qt::CheckState CheckStateOf(int state) {
  switch (state) {
    case 1:
      return Qt::Checked;
    case 2:
      return Qt::PartiallyChecked;
    default:
      return Qt::Unchecked;
  }
}

}  // namespace

int ToggleCheckBox::State() const {
  switch (checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

void ToggleCheckBox::SetState(int state) {
  // Tristate is switched on before the state is set, so that a stored 2 can show as greyed.
  setTristate(true);
  setCheckState(CheckStateOf(state));
}

void ToggleCheckBox::nextCheckState() {
  // Checked becomes clear, while clear and greyed both become checked, so a click never produces
  // state 2.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// The whole widget counts as the hit area, so a click on any line of the wrapped caption toggles
// the box.
bool ToggleCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// The caption is cleared before `drawControl` so that the style draws only the indicator and not
// the caption on a single line. It is put back before `subElementRect`, so the contents area is
// measured with the text. The focus frame surrounds the wrapped text itself, widened by 1 px on
// each side.
void ToggleCheckBox::paintEvent(QPaintEvent*) {
  // The indicator as the style draws it, the caption word-wrapped beside it.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_CheckBox, option);
  option.text = caption;
  const QRect textArea = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
  style()->drawItemText(&painter, textArea, flags, option.palette, isEnabled(), caption,
                        QPalette::WindowText);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()
                     ->itemTextRect(fontMetrics(), textArea, flags, isEnabled(), caption)
                     .adjusted(-1, 0, 1, 0);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

// Every button is connected before the values are loaded, and the controls are filled only after
// they all exist.
PropWindow::PropWindow(pvx::Core& core, QWidget* owner) : BoxlessDialog(owner), core_(core) {
  setObjectName(QStringLiteral("PropWindow"));
  setWindowTitle(QStringLiteral("Параметры"));
  setFixedSize(410, 181);
  setSizeGripEnabled(false);

  auto* baseFrame = new QGroupBox(QStringLiteral("База"), this);
  baseFrame->setObjectName(QStringLiteral("baseFrame"));
  baseFrame->setGeometry(3, 3, 199, 142);
  auto* prompt =
      new QLabel(QStringLiteral("Выберите нужную базу словарного запаса из списка:"), baseFrame);
  prompt->setObjectName(QStringLiteral("baseCaption"));
  prompt->setWordWrap(true);
  prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  prompt->setGeometry(9, 18, 181, 31);
  baseList_ = new QComboBox(baseFrame);
  baseList_->setObjectName(QStringLiteral("baseList"));
  baseList_->setEditable(false);
  baseList_->setGeometry(9, 51, 184, 21);
  backupCheck_ = new ToggleCheckBox(
      QStringLiteral("Делать резервные копии в файлы SentList.bak и WordList.bak"), baseFrame);
  backupCheck_->setObjectName(QStringLiteral("backupCheck"));
  backupCheck_->setGeometry(9, 84, 184, 40);

  auto* lookFrame = new QGroupBox(QStringLiteral("Внешний вид"), this);
  lookFrame->setObjectName(QStringLiteral("lookFrame"));
  lookFrame->setGeometry(207, 3, 199, 142);
  auto* font = MakeButton(lookFrame, QStringLiteral("Шрифт..."), QStringLiteral("fontButton"),
                          QRect(9, 21, 181, 25));
  auto* colour = MakeButton(lookFrame, QStringLiteral("Цвет шрифта..."),
                            QStringLiteral("colorButton"), QRect(9, 51, 181, 25));
  auto* back = MakeButton(lookFrame, QStringLiteral("Цвет фона..."),
                          QStringLiteral("backColorButton"), QRect(9, 81, 181, 25));
  inputCheck_ = new ToggleCheckBox(QStringLiteral("Применять настройки внешнего вида к окну ввода"),
                                   lookFrame);
  inputCheck_->setObjectName(QStringLiteral("inputCheck"));
  inputCheck_->setGeometry(9, 108, 187, 31);

  auto* ok =
      MakeButton(this, QStringLiteral("OK"), QStringLiteral("okButton"), QRect(237, 150, 82, 25));
  ok->setDefault(true);
  auto* cancel = MakeButton(this, QStringLiteral("Отмена"), QStringLiteral("cancelButton"),
                            QRect(324, 150, 82, 25));

  connect(font, &QPushButton::clicked, this, &PropWindow::ChooseFontClicked);
  connect(colour, &QPushButton::clicked, this,
          [this] { ChooseColourClicked(QStringLiteral("Выбор цвета шрифта"), values_.color); });
  connect(back, &QPushButton::clicked, this,
          [this] { ChooseColourClicked(QStringLiteral("Выбор цвета фона"), values_.backColor); });
  connect(ok, &QPushButton::clicked, this, &PropWindow::OkClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Opening: the settings file and the bases found (may show the error box).
  values_ = OpenPropWindow(core_);
  for (const std::string& base : values_.bases) baseList_->addItem(ToQt(base));
  baseList_->setCurrentIndex(values_.selected);
  backupCheck_->SetState(values_.backupState);
  inputCheck_->SetState(values_.inputState);

  CentreOnScreen(this, owner);
}

// Font and colours come from `values_` as the choosers left them. The selected base and the two
// check states are read from the controls at this moment.
PropWindowValues PropWindow::Values() const {
  PropWindowValues values = values_;
  values.selected = baseList_->currentIndex();
  values.backupState = backupCheck_->State();
  values.inputState = inputCheck_->State();
  return values;
}

void PropWindow::ChooseFontClicked() {
  const FontChoice start{ToQt(values_.fontName), values_.fontSize, values_.bold, values_.italic};
  const FontChoice chosen = ChooseFont(this, QStringLiteral("Выбор шрифта"), start);
  // `ChooseFont` returns `start` on Cancel, and the comparison covers all four fields, so Cancel
  // leaves even the exact stored size untouched.
  if (chosen == start) return;  // cancelled, or nothing changed: the values stay as read
  values_.fontName = FromQt(chosen.family);
  // The chooser's size is single precision.
  values_.fontSize = static_cast<double>(static_cast<float>(chosen.size));
  values_.bold = chosen.bold;
  values_.italic = chosen.italic;
}

void PropWindow::ChooseColourClicked(const QString& title, int32_t& colour) {
  // `ChooseColour` returns the old value on Cancel, so assigning it unconditionally changes
  // nothing then.
  colour = ChooseColour(this, title, colour);
}

void PropWindow::OkClicked() {
  // When `PropWindowOk` returns false the dialog stays open with its values.
  if (PropWindowOk(core_, Values())) accept();
}

}  // namespace pvx::ui
