#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "qt_window_test.h"

namespace {

// A composition that Qt finishes itself, by a click or a focus change, is committed into its
// box, and ibus (with Qt 6.4) then sends the same text again into whatever has the focus.
class InputMethodTest : public ShownWindowTest<finput> {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    name = Control<QLineEdit>(window, "Text1");
    postal_code = Control<QLineEdit>(window, "Text2");
    address = Control<QPlainTextEdit>(window, "Text4");
    save = Control<QPushButton>(window, "Command1");
  }

  static void Focus(QWidget* control) {
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
  }
  static void Compose(QWidget* box, const QString& text) {
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(box, &composing);
  }
  static void Commit(QWidget* box, const QString& text) {
    QInputMethodEvent committing;
    committing.setCommitString(text);
    QCoreApplication::sendEvent(box, &committing);
  }
  // What ibus sends after Qt finished its composition: a commit to whatever has the focus.
  static void repeat(const QString& text) { Commit(QApplication::focusWidget(), text); }
  static void Click(QWidget* box) {
    QWidget* target =
        qobject_cast<QPlainTextEdit*>(box) ? static_cast<QPlainTextEdit*>(box)->viewport() : box;
    QTest::mouseClick(target, Qt::LeftButton);
  }
  // Lets the event loop run, as it does between one input event and the next.
  static void NextEvent() { QCoreApplication::processEvents(); }

  static QString Text(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
  }

  QLineEdit* name = nullptr;
  QLineEdit* postal_code = nullptr;
  QPlainTextEdit* address = nullptr;
  QPushButton* save = nullptr;
};

TEST_F(InputMethodTest, AFinishedCompositionLandsOnceInItsOwnBox) {
  const QString word = QStringLiteral("やまだ");
  struct Case {
    const char* what;
    const char* from;
    std::function<void()> steps;
    QString in_name, in_postal_code, in_address;
  };
  const Case cases[] = {
      {"Qt commits it as the focus moves, ibus repeats it",
       "Text1",
       [&] {
         Commit(name, word);
         Focus(address);
         repeat(word);
       },
       word,
       {},
       {}},
      {"the input method leaves it as the focus moves, ibus repeats it after the reset",
       "Text1",
       [&] {
         Focus(address);
         repeat(word);
       },
       word,
       {},
       {}},
      {"from the address box into the name box",
       "Text4",
       [&] {
         Commit(address, word);
         Focus(name);
         repeat(word);
       },
       {},
       {},
       word},
      {"a click inside the name box",
       "Text1",
       [&] {
         Click(name);
         Commit(name, word);
         NextEvent();
         repeat(word);
       },
       word,
       {},
       {}},
      {"a click inside the address box",
       "Text4",
       [&] {
         Click(address);
         Commit(address, word);
         NextEvent();
         repeat(word);
       },
       {},
       {},
       word},
      {"no repeat comes, and the same word is typed in the next box",
       "Text1",
       [&] {
         Commit(name, word);
         Focus(address);
         NextEvent();
         Driver::Type(window, "Text4", word.toStdString());
       },
       word,
       {},
       word},
      {"the input method committed it itself; a later commit in the next box is typing",
       "Text1",
       [&] {
         Commit(name, word);
         NextEvent();
         Focus(address);
         Commit(address, word);
       },
       word,
       {},
       word},
      {"the repeat goes to a button; a commit in a box after that is typing",
       "Text1",
       [&] {
         Commit(name, word);
         Focus(save);
         repeat(word);
         NextEvent();
         Focus(postal_code);
         Commit(postal_code, word);
       },
       word,
       word,
       {}},
      {"a key reaches the next box before anything else",
       "Text1",
       [&] {
         Commit(name, word);
         Focus(postal_code);
         QTest::keyClick(postal_code, Qt::Key_1);
         Commit(postal_code, word);
       },
       word,
       QStringLiteral("1") + word,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    name->clear();
    postal_code->clear();
    address->clear();
    QWidget* from = Control(window, c.from);
    Focus(from);
    NextEvent();
    Compose(from, word);
    c.steps();
    EXPECT_EQ(Text(name), c.in_name);
    EXPECT_EQ(Text(postal_code), c.in_postal_code);
    EXPECT_EQ(Text(address), c.in_address);
  }
}

TEST_F(InputMethodTest, ASaveAfterClickingIntoTheAddressMidWordStoresTheWordOnce) {
  Focus(name);
  Compose(name, QStringLiteral("やまだ"));
  Commit(name, QStringLiteral("やまだ"));
  Focus(address);
  repeat(QStringLiteral("やまだ"));
  EXPECT_FALSE(ClickAndDismiss(window, "Command1"));
  EXPECT_EQ(ReadFile(), "\"\x82\xE2\x82\xDC\x82\xBE\",\"\",\"\",\"\"\r\n");  // やまだ
}

// What the input method is told of each box: Latin digits preferred for the postal code and the
// telephone number, and never an "only" hint, with which an input method may refuse a character.
TEST_F(InputMethodTest, ThePostalCodeAndPhoneAskForLatinDigitsAndRestrictNothing) {
  const struct {
    const char* box;
    bool latin_digits;
  } boxes[] = {{"Text1", false}, {"Text2", true}, {"Text3", true}, {"Text4", false}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box);
    const auto hints =
        Qt::InputMethodHints(Control(window, b.box)->inputMethodQuery(Qt::ImHints).toInt());
    EXPECT_EQ(hints.testFlag(Qt::ImhPreferNumbers), b.latin_digits);
    EXPECT_EQ(hints.testFlag(Qt::ImhPreferLatin), b.latin_digits);
    EXPECT_FALSE(hints & Qt::ImhExclusiveInputMask);
  }
}

}  // namespace
