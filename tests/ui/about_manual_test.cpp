// The About and Manual windows: their places, texts and looks, the About window's mouse rules
// (Ctrl alone with the right button reveals the hidden picture, any other press closes) and
// the Manual's OK, Enter and Esc.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ui/about_window.h"
#include "ui/manual_window.h"
#include "window_helpers.h"

using pvx::test::AppFixture;
using pvx::test::NextModal;
using pvx::ui::AboutMe;
using pvx::ui::UsMan;

namespace {

// Returns the first QLabel anywhere under parent whose text matches exactly. findChildren searches
// recursively, so labels inside group boxes are found too. Returns nullptr when nothing matches,
// so callers must check the result before using it.
QLabel* LabelWithText(QWidget& parent, const QString& text) {
  for (QLabel* label : parent.findChildren<QLabel*>()) {
    if (label->text() == text) return label;
  }
  return nullptr;
}

}  // namespace

class AboutManualTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks the About window's fixed 300 by 300 size, its frameless modal look, and the place,
  // colour and font of every label. The owner widget gives the window a parent, as the main window
  // would.
  void aboutLayout() {
    QWidget owner;
    AboutMe about(&owner);
    QCOMPARE(about.size(), QSize(300, 300));
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(about.isModal());

    struct Text {
      QString text;
      QRect place;
      QColor colour;
    };
    const QColor green(0, 64, 0);
    // Each entry pairs a label's exact text with its geometry in window coordinates. All four
    // share the dark green WindowText colour and the bold Arial 9.75 font that the loop checks.
    const Text texts[] = {
        {QStringLiteral("Самообучающаяся программа-собеседник"), {9, 39, 292, 19}, green},
        {QStringLiteral("Версия 1.0Release"), {93, 78, 214, 22}, green},
        {QStringLiteral("Присылайте отзывы и советы на"), {6, 216, 247, 16}, green},
        {QStringLiteral("Дата: 26.08.2003"), {6, 270, 214, 22}, green},
    };
    for (const Text& t : texts) {
      QLabel* label = LabelWithText(about, t.text);
      // The expected text is the failure message, so a missing label is named in the output
      // instead of the test dereferencing a null pointer below.
      QVERIFY2(label != nullptr, qPrintable(t.text));
      QCOMPARE(label->geometry(), t.place);
      QCOMPARE(label->palette().color(QPalette::WindowText), t.colour);
      QCOMPARE(label->font().family(), QStringLiteral("Arial"));
      QCOMPARE(label->font().pointSizeF(), 9.75);
      QVERIFY(label->font().bold());
      QVERIFY(!label->autoFillBackground());
    }
    // This label is kept out of the table because only its position is fixed. Its size must equal
    // its sizeHint, so it is sized to fit its own text.
    QLabel* released = LabelWithText(about, QStringLiteral("Released 27.08.2003"));
    QVERIFY(released != nullptr);
    QCOMPARE(released->pos(), QPoint(162, 270));
    QCOMPARE(released->size(), released->sizeHint());
    // The contact address: blue, under the invitation.
    bool contactFound = false;
    // The contact label is found by the '@' in its text, not by its exact text. Every label
    // containing '@' must pass both checks, and at least one must exist.
    for (QLabel* label : about.findChildren<QLabel*>()) {
      if (label->text().contains('@')) {
        contactFound = true;
        QCOMPARE(label->geometry(), QRect(6, 231, 214, 22));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 192));
      }
    }
    QVERIFY(contactFound);

    // The picture is 128 by 128 at (87, 78), sharing its top edge with the version line. Its
    // pixmap must already be loaded even though it starts hidden.
    QCOMPARE(about.HiddenPicture()->geometry(), QRect(87, 78, 128, 128));
    QVERIFY(!about.HiddenPicture()->pixmap().isNull());
    QCOMPARE(about.PressArea()->geometry(), QRect(0, 0, 298, 298));
    // The visibility check only means something after show(), because every child of a window that
    // was never shown reports isVisible() as false.
    about.show();
    QVERIFY(!about.HiddenPicture()->isVisible());
    // The press area lies on top of everything.
    QCOMPARE(about.childAt(150, 150), about.PressArea());
  }

  // Only the right button with Ctrl alone keeps the window open. Adding Shift or Alt, pressing
  // another button or pressing with no modifier each closes it. Buttons and modifiers are stored
  // as int, so the data table needs no extra metatype.
  void aboutMouseRules_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("closes");
    const int ctrl = Qt::ControlModifier;
    const QPoint middle(150, 150);
    QTest::newRow("right with Ctrl reveals") << int(Qt::RightButton) << ctrl << middle << false;
    QTest::newRow("right with Ctrl on the picture's place")
        << int(Qt::RightButton) << ctrl << QPoint(100, 100) << false;
    QTest::newRow("right with Ctrl and Shift") << int(Qt::RightButton) << (ctrl | int(Qt::ShiftModifier))
                                               << middle << true;
    QTest::newRow("right with Ctrl and Alt") << int(Qt::RightButton) << (ctrl | int(Qt::AltModifier))
                                             << middle << true;
    QTest::newRow("left with Ctrl") << int(Qt::LeftButton) << ctrl << middle << true;
    QTest::newRow("right alone") << int(Qt::RightButton) << 0 << middle << true;
    QTest::newRow("left alone") << int(Qt::LeftButton) << 0 << middle << true;
    QTest::newRow("middle with Ctrl") << int(Qt::MiddleButton) << ctrl << middle << true;
    // The point (299, 299) lies outside the 298 by 298 press area but inside the 300 by 300
    // window, so the window itself takes the press, and it still closes.
    QTest::newRow("left on the edge outside the area") << int(Qt::LeftButton) << 0
                                                       << QPoint(299, 299) << true;
  }
  // Sends one press and checks the window and the hidden picture against the row. A closing press
  // hides both. The reveal press leaves the window visible and shows the picture.
  void aboutMouseRules() {
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QPoint, at);
    QFETCH(bool, closes);
    QWidget owner;
    AboutMe about(&owner);
    about.show();
    // childAt gives the topmost child under the point, normally the press area. Where there is
    // none, the window takes the press. The point is mapped into the target's own coordinates:
    // (150, 150) stays (150, 150) in the press area, whose geometry starts at (0, 0).
    QWidget* target = about.childAt(at);
    if (target == nullptr) target = &about;
    QTest::mousePress(target, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                      target->mapFrom(&about, at));
    QCOMPARE(about.isVisible(), !closes);
    QCOMPARE(about.HiddenPicture()->isVisible(), !closes);
  }

  // Made afresh at every opening: the picture is hidden again the next time.
  void aboutFromMainWindowHidesPictureAgain() {
    AppFixture app;
    pvx::ui::MainW& w = app.Started();
    bool revealed = false, hiddenAtSecondOpening = false;
    {
      // Scoping first to this block destroys it before second is built, so each opening of the
      // window gets its own callback.
      NextModal first([&](QWidget* open) {
        auto* about = dynamic_cast<AboutMe*>(open);
        QVERIFY(about != nullptr);
        // The Ctrl and right-button press reveals the picture, and the result is recorded while
        // the window is still open. The following plain left press then closes it.
        QTest::mousePress(about->PressArea(), Qt::RightButton, Qt::ControlModifier, {150, 150});
        revealed = about->isVisible() && about->HiddenPicture()->isVisible();
        QTest::mousePress(about->PressArea(), Qt::LeftButton, {}, {150, 150});
      });
      w.OpenAbout();
    }
    NextModal second([&](QWidget* open) {
      auto* about = dynamic_cast<AboutMe*>(open);
      QVERIFY(about != nullptr);
      hiddenAtSecondOpening = !about->HiddenPicture()->isVisible();
      about->close();
    });
    w.OpenAbout();
    QVERIFY(revealed);
    QVERIFY(hiddenAtSecondOpening);
    // No AboutMe is left among the main window's children after both openings, so neither closed
    // window stays around to be shown again.
    QVERIFY(w.findChildren<AboutMe*>().isEmpty());
  }

  // Checks the Manual's title, its fixed 425 by 339 size (minimum equals maximum) and its lack of
  // title-bar buttons. Also checks the two group boxes and their texts, and that OK is the default
  // button.
  void manualLayoutAndTexts() {
    QWidget owner;
    UsMan manual(&owner);
    QCOMPARE(manual.windowTitle(), QStringLiteral("Руководство собеседника"));
    QCOMPARE(manual.size(), QSize(425, 339));
    QCOMPARE(manual.minimumSize(), manual.maximumSize());
    const Qt::WindowFlags flags = manual.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(manual.isModal());

    const QList<QGroupBox*> frames = manual.findChildren<QGroupBox*>();
    // Indexing frames[0] and frames[1] relies on findChildren returning the boxes in the order
    // they were created, with the information box first.
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0]->title(), QStringLiteral("Информация"));
    QCOMPARE(frames[0]->geometry(), QRect(6, 6, 412, 238));
    QCOMPARE(frames[1]->title(), QStringLiteral("Дополнительно"));
    QCOMPARE(frames[1]->geometry(), QRect(6, 246, 412, 58));

    QLabel* welcome = LabelWithText(
        manual, QStringLiteral("Здравствуйте. Надеюсь, вы оцените интеллектуальность этой "
                               "программы. PVX поддерживает функцию импорта диалога. Это "
                               "означает, что набрав диалоги из любимой книжки, вы сможете "
                               "научить PVX знакомым фразам."));
    QVERIFY(welcome != nullptr);
    QCOMPARE(welcome->parentWidget(), frames[0]);
    QCOMPARE(welcome->geometry(), QRect(12, 18, 394, 67));
    // The advice keeps its Latin C in 'Cегодня' and its double blank after "ответ".
    const QList<QLabel*> labels = frames[0]->findChildren<QLabel*>();
    QLabel* advice = nullptr;
    // The advice label is matched by prefix because its full text is long. If several labels began
    // the same way, the last one would be kept.
    for (QLabel* label : labels) {
      if (label->text().startsWith(QStringLiteral("Будьте вежливы"))) advice = label;
    }
    QVERIFY(advice != nullptr);
    QCOMPARE(advice->geometry(), QRect(12, 93, 388, 133));
    QVERIFY(advice->text().contains(QStringLiteral("вопрос 'Cегодня хорошая погода'")));
    QCOMPARE(advice->text().indexOf(QStringLiteral("Сегодня")), -1);  // Cyrillic С is not there
    QVERIFY(advice->text().contains(QStringLiteral("ответ  'Да, это действительно так.'")));
    QVERIFY(advice->text().endsWith(QStringLiteral("на заданный программой вопрос или изречение.")));
    // Every text fits its place.
    for (QLabel* label : manual.findChildren<QLabel*>()) {
      // heightForWidth gives the height the wrapped text needs at the label's current width. A
      // shorter label would clip its text. The first 30 characters of the text name the label that
      // fails.
      QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
               qPrintable(label->text().left(30)));
    }
    // findChild takes the first label in the lower box. Only that its text is non-empty and its
    // place are checked.
    QLabel* notice = frames[1]->findChild<QLabel*>();
    QVERIFY(notice != nullptr && !notice->text().isEmpty());
    QCOMPARE(notice->geometry(), QRect(15, 18, 370, 37));

    QPushButton* ok = manual.OkButton();
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(333, 309, 85, 25));
    // Being the default button lets Return press OK, which the Enter row of manualCloses relies
    // on.
    QVERIFY(ok->isDefault());
  }

  // Each row names one way of dismissing the Manual: clicking OK, pressing Return, or pressing
  // Escape. Every one of them must leave the window hidden.
  void manualCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Esc") << "esc";
  }
  void manualCloses() {
    QFETCH(QString, how);
    QWidget owner;
    UsMan manual(&owner);
    bool closed = false;
    // The key or click is sent from the callback because exec() runs the dialog's own event loop.
    // closed is recorded there, before exec() returns.
    NextModal press([&](QWidget* open) {
      QCOMPARE(open, &manual);
      if (how == QStringLiteral("ok")) QTest::mouseClick(manual.OkButton(), Qt::LeftButton);
      if (how == QStringLiteral("enter")) QTest::keyClick(&manual, Qt::Key_Return);
      if (how == QStringLiteral("esc")) QTest::keyClick(&manual, Qt::Key_Escape);
      closed = !manual.isVisible();
    });
    manual.exec();
    QVERIFY(closed);
  }
};

QTEST_MAIN(AboutManualTest)
#include "about_manual_test.moc"
