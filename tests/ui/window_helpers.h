// Helpers for window tests: an application folder with a small base, typing into a widget one
// key event per character, and acting on the next modal window or popup from the event loop.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "engine/random.h"  // before fake_window.h, which uses RandomSource
#include "support/fake_window.h"
#include "support/temp_folder.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace pvx::test {

// The ten settings values, in the file's own form.
inline std::string SettingsText(const std::string& base, const std::string& input = "1",
                                const std::string& font = "Arial", const std::string& size = "11",
                                const std::string& italic = "0",
                                const std::string& colours = "16128\r\n12374977") {
  return W1251(base) + "\r\n0\r\n" + font + "\r\n" + size + "\r\n1\r\n" + italic + "\r\n204\r\n" +
         colours + "\r\n" + input + "\r\n";
}

// An application folder holding the base "Default" (sentence "Привет", keyword "Привет") and
// settings that name it, and a main window over it.
struct AppFixture {
  TempFolder dir;
  ScriptedRandom random;
  std::unique_ptr<ui::MainW> window;

  AppFixture() {
    dir.Write("PVX.ini", SettingsText("Default"));
    dir.Write("BaseDefault/SentList.dat", W1251("Привет\r\n"));
    dir.Write("BaseDefault/WordList.dat", W1251("Привет>1-\r\n"));
  }
  ui::MainW& Main() {
    if (!window) window = std::make_unique<ui::MainW>(dir.path(), random);
    return *window;
  }
  // Start, then show the window, as the program does.
  ui::MainW& Started() {
    Main().Start();
    Main().show();
    return Main();
  }
  QString TranscriptText() { return ui::TranscriptToQt(Main().GetCore().Transcript()); }
  QString Question() { return ui::ToQt(Main().GetCore().State().Question); }
  QString Read(std::string_view file) { return ui::ToQt(dir.Read(file)); }
};

// Sends one key press and release per character, with its text (QTest::keyClicks cannot type
// Cyrillic).
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// Runs `act` on the next popup or modal window that opens, polling from the event loop; gives
// up after about five seconds. Checks inside `act` may fail: the windows are closed then. Destroying the returned handle stops the polling.
class NextModal {
 public:
  explicit NextModal(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* open = QApplication::activePopupWidget();
      if (open == nullptr) open = QApplication::activeModalWidget();
      if (open == nullptr || open == ignored_) {
        if (++ticks_ > 500) timer_.stop();
        return;
      }
      timer_.stop();
      seen_ = true;
      act_(open);
      // A check that failed inside `act` returned early: close what is open, or the test
      // would wait on it forever.
      if (QTest::currentTestFailed()) {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      }
    });
    ignored_ = QApplication::activeModalWidget();  // one already open is not the next one
    timer_.start();
  }
  bool Seen() const { return seen_; }

 private:
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  QPointer<QWidget> ignored_;
  int ticks_ = 0;
  bool seen_ = false;
};

}  // namespace pvx::test
