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
  static void Focus(QWidget* control) {
    QCoreApplication::processEvents();  // lets earlier requests to activate a window pass first
    QApplication::setActiveWindow(control->window());
    control->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
  }

  static void Press(const Key& key) {
    QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
  }
};

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  auto* name = Control<QLineEdit>(entry, "Text1");
  auto* save = Control<QPushButton>(entry, "Command1");
  std::string saved;
  for (const Key& key : {kEnterKeys[0], kEnterKeys[1], Key{"Space", Qt::Key_Space, {}}}) {
    SCOPED_TRACE(key.what);
    Driver::Type(entry, "Text1", "山田");
    Focus(save);
    EXPECT_FALSE(Driver::DismissingMessage([&] { Press(key); }));
    saved += kYamadaRecord;
    EXPECT_EQ(ReadFile(), saved);
    EXPECT_TRUE(name->text().isEmpty());
  }
}

TEST_F(KeyboardTest, EnterOnTheMenuOpensWhatTheButtonOpens) {
  WindowToolkit::Show<fmenu>();
  fmenu* menu = WindowToolkit::Loaded<fmenu>();
  for (const Key& key : kEnterKeys) {
    SCOPED_TRACE(key.what);
    Focus(Control(menu, "Command1"));
    Press(key);
    EXPECT_NE(WindowToolkit::Loaded<finput>(), nullptr);
    Focus(Control(menu, "Command2"));
    Press(key);
    EXPECT_NE(WindowToolkit::Loaded<fshow>(), nullptr);
    WindowToolkit::Unload<finput>();
    WindowToolkit::Unload<fshow>();
  }
}

TEST_F(KeyboardTest, AHeldEnterPressesTheButtonOnce) {
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  Driver::Type(entry, "Text1", "山田");
  QWidget* save = Control(entry, "Command1");
  Focus(save);
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  EXPECT_FALSE(Driver::DismissingMessage([&] { QCoreApplication::sendEvent(save, &first); }));
  EXPECT_FALSE(Driver::DismissingMessage([&] { QCoreApplication::sendEvent(save, &repeated); }))
      << "a repeat would find the name box empty";
  EXPECT_EQ(ReadFile(), kYamadaRecord);
}

TEST_F(KeyboardTest, EnterInABoxPressesNoButton) {
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  auto* address = Control<QPlainTextEdit>(entry, "Text4");
  for (const char* name : {"Text1", "Text2", "Text3"}) Driver::Type(entry, name, "1");
  Driver::Type(entry, "Text4", "東京都");
  for (const Key& key : kEnterKeys) {
    SCOPED_TRACE(key.what);
    for (const char* name : {"Text1", "Text2", "Text3"}) {
      auto* box = Control<QLineEdit>(entry, name);
      Focus(box);
      EXPECT_FALSE(Driver::DismissingMessage([&] { Press(key); })) << name;
      EXPECT_EQ(box->text(), "1") << name;
    }
    Focus(address);
    EXPECT_FALSE(Driver::DismissingMessage([&] { Press(key); }));
  }
  EXPECT_EQ(address->toPlainText(), "東京都\n\n") << "each Enter starts a line";
  EXPECT_FALSE(std::filesystem::exists("data.csv"));

  WriteFile(kYamadaRecord);
  WindowToolkit::Show<fshow>();
  fshow* browse = WindowToolkit::Loaded<fshow>();
  auto* key = Control<QLineEdit>(browse, "Text1");
  Driver::Type(browse, "Text1", "山田");
  Focus(key);
  for (const Key& enter : kEnterKeys) Press(enter);
  EXPECT_TRUE(Control<QLabel>(browse, "Label5")->text().isEmpty()) << "nothing searched";
  EXPECT_EQ(key->text(), "山田");
}

// Runs action, which shows a message box; when the box is up, the window manager is made to
// hand the focus to passed_to once the box goes, as openbox does, and the box's OK is pressed.
void DismissWhileTheFocusGoesTo(QWidget* passed_to, const std::function<void()>& action) {
  QObject context;
  bool shown = false;
  QTimer::singleShot(0, &context, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = true;
    box->button(QMessageBox::Ok)->click();
    QApplication::setActiveWindow(passed_to);
  });
  action();
  EXPECT_TRUE(shown);
}

TEST_F(KeyboardTest, AfterAMessageTheFocusGoesBackToTheWindowThatShowedIt) {
  WindowToolkit::Show<fmenu>();
  QWidget* menu = WindowToolkit::Widget(WindowToolkit::Loaded<fmenu>());
  WindowToolkit::Show<finput>();
  WindowToolkit::Show<fshow>();
  const struct {
    const char* what;
    QWidget* focused;
  } cases[] = {
      {"empty name", Control(WindowToolkit::Loaded<finput>(), "Command1")},
      {"failed search", Control(WindowToolkit::Loaded<fshow>(), "Command1")},
  };
  std::filesystem::create_directory("data.csv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Focus(c.focused);
    DismissWhileTheFocusGoesTo(menu, [&] { Press(kEnterKeys[0]); });
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), c.focused->window());
    EXPECT_EQ(QApplication::focusWidget(), c.focused);
  }
}

}  // namespace
