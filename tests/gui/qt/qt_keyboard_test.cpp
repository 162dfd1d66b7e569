#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "qt_window_test.h"

// Enter on Qt's buttons and boxes, and where the focus goes after a message, as a window manager
// hands it on.
namespace {

const std::string kYamadaRecord = Record(kYamada, "", "", "");

struct Key {
  const char* what;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

const Key kEnterKeys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                          {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};

class KeyboardTest : public WindowTest {
 protected:
  // Activates the window of control and gives control the focus, as a click would.
  static void focus(QWidget* control) {
    QCoreApplication::processEvents();  // lets earlier requests to activate a window pass first
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
  }

  static void press(const Key& key) {
    QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
  }
};

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
  WindowToolkit::show<finput>();
  finput* entry = WindowToolkit::loaded<finput>();
  auto* name = control<QLineEdit>(entry, "Text1");
  auto* save = control<QPushButton>(entry, "Command1");
  std::string saved;
  for (const Key& key : {kEnterKeys[0], kEnterKeys[1], Key{"Space", Qt::Key_Space, {}}}) {
    SCOPED_TRACE(key.what);
    Driver::type(entry, "Text1", "山田");
    focus(save);
    EXPECT_FALSE(Driver::dismissingMessage([&] { press(key); }));
    saved += kYamadaRecord;
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_TRUE(name->text().isEmpty());
  }
}

TEST_F(KeyboardTest, EnterOnTheMenuOpensWhatTheButtonOpens) {
  WindowToolkit::show<fmenu>();
  fmenu* menu = WindowToolkit::loaded<fmenu>();
  for (const Key& key : kEnterKeys) {
    SCOPED_TRACE(key.what);
    focus(control(menu, "Command1"));
    press(key);
    EXPECT_NE(WindowToolkit::loaded<finput>(), nullptr);
    focus(control(menu, "Command2"));
    press(key);
    EXPECT_NE(WindowToolkit::loaded<fshow>(), nullptr);
    WindowToolkit::unload<finput>();
    WindowToolkit::unload<fshow>();
  }
}

TEST_F(KeyboardTest, AHeldEnterPressesTheButtonOnce) {
  WindowToolkit::show<finput>();
  finput* entry = WindowToolkit::loaded<finput>();
  Driver::type(entry, "Text1", "山田");
  QWidget* save = control(entry, "Command1");
  focus(save);
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  EXPECT_FALSE(Driver::dismissingMessage([&] { QCoreApplication::sendEvent(save, &first); }));
  EXPECT_FALSE(Driver::dismissingMessage([&] { QCoreApplication::sendEvent(save, &repeated); }))
      << "a repeat would find the name box empty";
  EXPECT_EQ(ReadFile(), kYamadaRecord);
}

TEST_F(KeyboardTest, EnterInABoxPressesNoButton) {
  WindowToolkit::show<finput>();
  finput* entry = WindowToolkit::loaded<finput>();
  auto* address = control<QPlainTextEdit>(entry, "Text4");
  for (const char* name : {"Text1", "Text2", "Text3"}) Driver::type(entry, name, "1");
  Driver::type(entry, "Text4", "東京都");
  for (const Key& key : kEnterKeys) {
    SCOPED_TRACE(key.what);
    for (const char* name : {"Text1", "Text2", "Text3"}) {
      auto* box = control<QLineEdit>(entry, name);
      focus(box);
      EXPECT_FALSE(Driver::dismissingMessage([&] { press(key); })) << name;
      EXPECT_EQ(box->text(), "1") << name;
    }
    focus(address);
    EXPECT_FALSE(Driver::dismissingMessage([&] { press(key); }));
  }
  EXPECT_EQ(address->toPlainText(), "東京都\n\n") << "each Enter starts a line";
  EXPECT_FALSE(std::filesystem::exists("data.csv"));

  WriteFile(kYamadaRecord);
  WindowToolkit::show<fshow>();
  fshow* browse = WindowToolkit::loaded<fshow>();
  auto* key = control<QLineEdit>(browse, "Text1");
  Driver::type(browse, "Text1", "山田");
  focus(key);
  for (const Key& enter : kEnterKeys) press(enter);
  EXPECT_TRUE(control<QLabel>(browse, "Label5")->text().isEmpty()) << "nothing searched";
  EXPECT_EQ(key->text(), "山田");
}

// Runs action, which shows a message box; when the box is up, the window manager is made to
// hand the focus to passedTo once the box goes, as openbox does, and the box's OK is pressed.
void dismissWhileTheFocusGoesTo(QWidget* passedTo, const std::function<void()>& action) {
  QObject context;
  bool shown = false;
  QTimer::singleShot(0, &context, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = true;
    box->button(QMessageBox::Ok)->click();
    QApplication::setActiveWindow(passedTo);
  });
  action();
  EXPECT_TRUE(shown);
}

TEST_F(KeyboardTest, AfterAMessageTheFocusGoesBackToTheWindowThatShowedIt) {
  WindowToolkit::show<fmenu>();
  QWidget* menu = WindowToolkit::widget(WindowToolkit::loaded<fmenu>());
  WindowToolkit::show<finput>();
  WindowToolkit::show<fshow>();
  const struct {
    const char* what;
    QWidget* focused;
  } cases[] = {
      {"empty name", control(WindowToolkit::loaded<finput>(), "Command1")},
      {"failed search", control(WindowToolkit::loaded<fshow>(), "Command1")},
  };
  std::filesystem::create_directory("data.csv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    focus(c.focused);
    dismissWhileTheFocusGoesTo(menu, [&] { press(kEnterKeys[0]); });
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), c.focused->window());
    EXPECT_EQ(QApplication::focusWidget(), c.focused);
  }
}

}  // namespace
