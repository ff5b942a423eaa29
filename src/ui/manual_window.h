// The Manual window `UsMan`: a fixed dialog with advice on talking to the program and a short
// notice; its OK button (Enter or Esc) closes it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace pvx::ui {

class UsMan : public QDialog {
  Q_OBJECT

 public:
  explicit UsMan(QWidget* owner);

  QPushButton* OkButton() const { return ok_; }

 public slots:
  void reject() override;

 private:
  QLabel* notice_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace pvx::ui
