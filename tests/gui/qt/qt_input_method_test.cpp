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
class InputMethodTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WindowToolkit::show<finput>();
    entry = WindowToolkit::loaded<finput>();
    name = control<QLineEdit>(entry, "Text1");
    postalCode = control<QLineEdit>(entry, "Text2");
    address = control<QPlainTextEdit>(entry, "Text4");
    save = control<QPushButton>(entry, "Command1");
  }

  static void focus(QWidget* control) {
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
  }
  static void compose(QWidget* box, const QString& text) {
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(box, &composing);
  }
  static void commit(QWidget* box, const QString& text) {
    QInputMethodEvent committing;
    committing.setCommitString(text);
    QCoreApplication::sendEvent(box, &committing);
  }
  // What ibus sends after Qt finished its composition: a commit to whatever has the focus.
  static void repeat(const QString& text) { commit(QApplication::focusWidget(), text); }
  static void click(QWidget* box) {
    QWidget* target =
        qobject_cast<QPlainTextEdit*>(box) ? static_cast<QPlainTextEdit*>(box)->viewport() : box;
    QTest::mouseClick(target, Qt::LeftButton);
  }
  // Lets the event loop run, as it does between one input event and the next.
  static void nextEvent() { QCoreApplication::processEvents(); }

  static QString text(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
  }

  finput* entry = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* postalCode = nullptr;
  QPlainTextEdit* address = nullptr;
  QPushButton* save = nullptr;
};

TEST_F(InputMethodTest, AFinishedCompositionLandsOnceInItsOwnBox) {
  const QString word = QStringLiteral("やまだ");
  struct Case {
    const char* what;
    const char* from;
    std::function<void()> steps;
    QString inName, inPostalCode, inAddress;
  };
  const Case cases[] = {
      {"Qt commits it as the focus moves, ibus repeats it",
       "Text1",
       [&] {
         commit(name, word);
         focus(address);
         repeat(word);
       },
       word,
       {},
       {}},
      {"the input method leaves it as the focus moves, ibus repeats it after the reset",
       "Text1",
       [&] {
         focus(address);
         repeat(word);
       },
       word,
       {},
       {}},
      {"from the address box into the name box",
       "Text4",
       [&] {
         commit(address, word);
         focus(name);
         repeat(word);
       },
       {},
       {},
       word},
      {"a click inside the name box",
       "Text1",
       [&] {
         click(name);
         commit(name, word);
         nextEvent();
         repeat(word);
       },
       word,
       {},
       {}},
      {"a click inside the address box",
       "Text4",
       [&] {
         click(address);
         commit(address, word);
         nextEvent();
         repeat(word);
       },
       {},
       {},
       word},
      {"no repeat comes, and the same word is typed in the next box",
       "Text1",
       [&] {
         commit(name, word);
         focus(address);
         nextEvent();
         Driver::type(entry, "Text4", word.toStdString());
       },
       word,
       {},
       word},
      {"the input method committed it itself; a later commit in the next box is typing",
       "Text1",
       [&] {
         commit(name, word);
         nextEvent();
         focus(address);
         commit(address, word);
       },
       word,
       {},
       word},
      {"the repeat goes to a button; a commit in a box after that is typing",
       "Text1",
       [&] {
         commit(name, word);
         focus(save);
         repeat(word);
         nextEvent();
         focus(postalCode);
         commit(postalCode, word);
       },
       word,
       word,
       {}},
      {"a key reaches the next box before anything else",
       "Text1",
       [&] {
         commit(name, word);
         focus(postalCode);
         QTest::keyClick(postalCode, Qt::Key_1);
         commit(postalCode, word);
       },
       word,
       QStringLiteral("1") + word,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    name->clear();
    postalCode->clear();
    address->clear();
    QWidget* from = control(entry, c.from);
    focus(from);
    nextEvent();
    compose(from, word);
    c.steps();
    EXPECT_EQ(text(name), c.inName);
    EXPECT_EQ(text(postalCode), c.inPostalCode);
    EXPECT_EQ(text(address), c.inAddress);
  }
}

TEST_F(InputMethodTest, ASaveAfterClickingIntoTheAddressMidWordStoresTheWordOnce) {
  focus(name);
  compose(name, QStringLiteral("やまだ"));
  commit(name, QStringLiteral("やまだ"));
  focus(address);
  repeat(QStringLiteral("やまだ"));
  EXPECT_FALSE(clickAndDismiss(entry, "Command1"));
  EXPECT_EQ(ReadFile(), "\"\x82\xE2\x82\xDC\x82\xBE\",\"\",\"\",\"\"\r\n");  // やまだ
}

}  // namespace
