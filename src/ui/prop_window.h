// The settings dialog "Параметры": the current base, the backup switch, the transcript's font
// and colours and whether the input line shares that look. The working values and the OK
// button's writing live in app/prop_window_logic.h; this window shows them and edits them.
#pragma once

#include <QCheckBox>

#include "app/prop_window_logic.h"
#include "ui/boxless_dialog.h"

class QComboBox;
class QPushButton;

namespace pvx {
class Core;
}

namespace pvx::ui {

// A check box that shows three states (0 clear, 1 checked, 2 greyed) but that a click only
// toggles between clear and checked; a click on a greyed box checks it. Its caption wraps
// within the box, and a click anywhere on the box toggles it.
class ToggleCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
  int State() const;         // 0, 1 or 2
  void SetState(int state);  // 0, 1 or 2

 protected:
  void nextCheckState() override;
  bool hitButton(const QPoint& pos) const override;
  void paintEvent(QPaintEvent* event) override;
};

// Modal over the main window; made afresh at each opening. The constructor runs the opening
// steps (which may show "Текущая база не найдена. Выберите другую." before the dialog shows).
// It closes itself after a confirmed OK and on "Отмена"; Escape and the window system's close
// request do nothing.
class PropWindow : public BoxlessDialog {
 public:
  PropWindow(pvx::Core& core, QWidget* owner);

  // The working values as the controls now hold them.
  PropWindowValues Values() const;

 private:
  void ChooseFontClicked();
  void ChooseColourClicked(const QString& title, int32_t& colour);
  void OkClicked();

  pvx::Core& core_;
  PropWindowValues values_;
  QComboBox* baseList_ = nullptr;
  ToggleCheckBox* backupCheck_ = nullptr;
  ToggleCheckBox* inputCheck_ = nullptr;
};

}  // namespace pvx::ui
