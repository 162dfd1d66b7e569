#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <filesystem>
#include <vector>

#include "gui_test.h"

namespace {

// Records the order in which watched windows are hidden.
class HideLog : public QObject {
 public:
  void watch(QWidget* window) { window->installEventFilter(this); }
  std::vector<QObject*> hidden;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) hidden.push_back(watched);
    return false;
  }
};

class MenuTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    WindowToolkit::show<fmenu>();
    menu = WindowToolkit::loaded<fmenu>();
    ASSERT_NE(menu, nullptr);
  }
  QPushButton* button(const char* name) { return control<QPushButton>(menu, name); }

  fmenu* menu = nullptr;
};

TEST_F(MenuTest, StartsAloneWithTheFirstButtonFocusedAndNoFileTouched) {
  EXPECT_TRUE(WindowToolkit::widget(menu)->isVisible());
  EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 1);
  EXPECT_EQ(WindowToolkit::widget(menu)->focusWidget(), button("Command1"));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST_F(MenuTest, HasItsFrameAndButtonsInPixels) {
  EXPECT_EQ(WindowToolkit::widget(menu)->windowTitle(), "QIRO");
  EXPECT_EQ(WindowToolkit::widget(menu)->geometry(), QRect(401, 296, 108, 142));
  expectControls(menu, {{"Command1", QStringLiteral("入力"), QRect(0, 0, 109, 47)},
                        {"Command2", QStringLiteral("閲覧"), QRect(0, 48, 109, 47)},
                        {"Command3", QStringLiteral("終了"), QRect(0, 96, 109, 47)}});
}

TEST_F(MenuTest, TabVisitsTheButtonsInOrder) {
  QApplication::setActiveWindow(WindowToolkit::widget(menu));
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), button("Command1"));
  for (const char* next : {"Command2", "Command3", "Command1"}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button(next)) << next;
  }
}

TEST_F(MenuTest, EnterTwiceLeavesOneEntryWindowHoldingWhatWasTyped) {
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  finput* first = WindowToolkit::loaded<finput>();
  ASSERT_NE(first, nullptr);
  auto* name = control<QLineEdit>(first, "Text1");
  type(name, QStringLiteral("山田"));
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  EXPECT_EQ(WindowToolkit::loaded<finput>(), first);
  EXPECT_TRUE(WindowToolkit::widget(first)->isVisible());
  EXPECT_EQ(name->text(), "山田");
  EXPECT_EQ(WindowToolkit::loadedWindows(), 2);
  EXPECT_NE(WindowToolkit::widget(first)->parentWidget(), WindowToolkit::widget(menu))
      << "the entry window lives on its own";
}

TEST_F(MenuTest, EntryAndBrowseWindowsAreUpBesideTheMenu) {
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  QTest::mouseClick(button("Command2"), Qt::LeftButton);
  ASSERT_NE(WindowToolkit::loaded<finput>(), nullptr);
  ASSERT_NE(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_TRUE(WindowToolkit::widget(WindowToolkit::loaded<finput>())->isVisible());
  EXPECT_TRUE(WindowToolkit::widget(WindowToolkit::loaded<fshow>())->isVisible());
  EXPECT_TRUE(WindowToolkit::widget(menu)->isVisible());
  EXPECT_EQ(WindowToolkit::loadedWindows(), 3);
}

TEST_F(MenuTest, QuitUnloadsTheThreeWindowsInOrderAndEndsWithStatusZero) {
  HideLog log;
  std::vector<QObject*> windows;
  const int status = runProgram([&] {
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    windows = {WindowToolkit::widget(WindowToolkit::loaded<finput>()),
               WindowToolkit::widget(WindowToolkit::loaded<fshow>()), WindowToolkit::widget(menu)};
    type(control(WindowToolkit::loaded<finput>(), "Text1"), QStringLiteral("山田"));
    for (QObject* window : windows) log.watch(static_cast<QWidget*>(window));
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(log.hidden, windows) << "finput, fshow, fmenu";
  EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::loaded<fmenu>(), nullptr);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 0);
  EXPECT_FALSE(std::filesystem::exists("data.csv")) << "unsaved text is discarded";
}

TEST_F(MenuTest, QuitWithOnlyTheMenuUpEndsWithStatusZero) {
  EXPECT_EQ(runProgram([&] { QTest::mouseClick(button("Command3"), Qt::LeftButton); }), 0);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 0);
}

TEST_F(MenuTest, ClosingTheMenuKeepsTheOtherWindowsUpUntilTheLastCloses) {
  QPointer<QWidget> browse;
  EXPECT_EQ(runProgram([&] {
              QTest::mouseClick(button("Command1"), Qt::LeftButton);
              QTest::mouseClick(button("Command2"), Qt::LeftButton);
              browse = WindowToolkit::widget(WindowToolkit::loaded<fshow>());
              WindowToolkit::widget(menu)->close();
            }),
            kStillRunning);
  EXPECT_EQ(WindowToolkit::loaded<fmenu>(), nullptr);
  ASSERT_NE(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_TRUE(browse->isVisible());
  WriteFile("\"a\",\"1\",\"2\",\"3\"\r\n");
  type(control(browse, "Text1"), QStringLiteral("a"));
  QTest::mouseClick(control<QPushButton>(browse, "Command1"), Qt::LeftButton);
  EXPECT_EQ(control<QLabel>(browse, "Label6")->text(), "1") << "searching still works";
  EXPECT_EQ(runProgram([] { WindowToolkit::widget(WindowToolkit::loaded<finput>())->close(); }),
            kStillRunning);
  EXPECT_TRUE(browse->isVisible());
  EXPECT_EQ(runProgram([&] { browse->close(); }), 0);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 0);
}

TEST_F(MenuTest, ClosingTheMenuAloneEndsTheProgram) {
  EXPECT_EQ(runProgram([&] { WindowToolkit::widget(menu)->close(); }), 0);
}

TEST_F(MenuTest, AnUnloadedWindowIsLoadedAfreshNextTime) {
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  QPointer<QWidget> first = WindowToolkit::widget(WindowToolkit::loaded<finput>());
  first->close();
  EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_FALSE(first->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  ASSERT_NE(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_TRUE(WindowToolkit::widget(WindowToolkit::loaded<finput>())->isVisible());
}

// Frames of all three windows: fixed single border, close box, no minimise or maximise box.
TEST_F(MenuTest, EveryWindowHasAFixedFrameWithOnlyACloseBoxAndTheIcon) {
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  QTest::mouseClick(button("Command2"), Qt::LeftButton);
  for (QWidget* window : std::vector<QWidget*>{
           WindowToolkit::widget(menu), WindowToolkit::widget(WindowToolkit::loaded<finput>()),
           WindowToolkit::widget(WindowToolkit::loaded<fshow>())}) {
    SCOPED_TRACE(window->metaObject()->className());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->minimumSize(), window->size());
    EXPECT_EQ(window->maximumSize(), window->size());
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_EQ(window->font(), WindowToolkit::windowFont());
    for (QWidget* child : window->findChildren<QWidget*>()) {
      EXPECT_FALSE(child->testAttribute(Qt::WA_SetFont)) << child->objectName().toStdString();
    }
  }
}

// The window font is chosen by size; every caption must still fit the control it names.
TEST_F(MenuTest, EveryCaptionFitsItsControl) {
  QTest::mouseClick(button("Command1"), Qt::LeftButton);
  QTest::mouseClick(button("Command2"), Qt::LeftButton);
  for (QWidget* window : std::vector<QWidget*>{
           WindowToolkit::widget(menu), WindowToolkit::widget(WindowToolkit::loaded<finput>()),
           WindowToolkit::widget(WindowToolkit::loaded<fshow>())}) {
    const QFontMetrics metrics(window->font());
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      SCOPED_TRACE(label->text().toStdString());
      EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
      EXPECT_LE(metrics.height(), label->height());
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      SCOPED_TRACE(button->text().toStdString());
      EXPECT_LE(metrics.horizontalAdvance(button->text()) + 8, button->width());
      EXPECT_LE(metrics.height() + 4, button->height());
    }
  }
}

}  // namespace
