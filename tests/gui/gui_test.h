#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "finput.h"
#include "fmenu.h"
#include "fshow.h"
#include "qt_toolkit.h"
#include "test_dir.h"

// What a message box showed before the test dismissed it.
struct Message {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

// One row of a window's control table, in pixels.
struct ControlRow {
  const char* name;
  QString caption;
  QRect place;
};

// Each test starts with no window loaded, in an empty working directory of its own.
class GuiTest : public InTempDir {
 protected:
  static constexpr int kStillRunning = -100;

  void SetUp() override {
    InTempDir::SetUp();
    ASSERT_EQ(WindowToolkit::loadedWindows(), 0);
  }

  void TearDown() override {
    WindowToolkit::unload<finput>();
    WindowToolkit::unload<fshow>();
    WindowToolkit::unload<fmenu>();
    // Running the loop once destroys the unloaded windows and clears any request to end.
    runProgram([] {});
    InTempDir::TearDown();
  }

  // Runs steps inside the application's event loop; returns the exit status it ended with,
  // or kStillRunning when the steps left the program running.
  static int runProgram(const std::function<void()>& steps) {
    QObject context;
    bool stillRunning = false;
    QTimer::singleShot(0, &context, [&] {
      steps();
      // Delivered on the loop's next pass, which comes only if the program did not end.
      QTimer::singleShot(0, &context, [&] {
        stillRunning = true;
        QCoreApplication::exit(kStillRunning);
      });
    });
    const int status = QApplication::exec();
    return stillRunning ? kStillRunning : status;
  }

  // Runs action; if that opens a message box, records it and presses its OK.
  static std::optional<Message> dismissingMessage(const std::function<void()>& action) {
    QObject context;
    std::optional<Message> seen;
    QTimer::singleShot(0, &context, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seen = Message{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
      }
    });
    action();
    return seen;
  }

  static std::optional<Message> clickAndDismiss(QPushButton* button) {
    return dismissingMessage([button] { QTest::mouseClick(button, Qt::LeftButton); });
  }

  // Types text into box: ASCII from the keyboard, the rest committed by an input method after
  // being composed, as Japanese is typed.
  static void type(QWidget* box, const QString& text) {
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(box, c.toLatin1());
        continue;
      }
      QInputMethodEvent composing(QString(c), {});
      QCoreApplication::sendEvent(box, &composing);
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QCoreApplication::sendEvent(box, &commit);
    }
  }

  template <class T = QWidget>
  static T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  template <class T = QWidget>
  static T* control(const WindowToolkit::Window* window, const char* name) {
    return control<T>(WindowToolkit::widget(window), name);
  }

  // Every control of the table is there at its place with its caption; labels are
  // transparent, and no button is a default button.
  static void expectControls(const WindowToolkit::Window* window,
                             std::initializer_list<ControlRow> rows) {
    for (const ControlRow& row : rows) {
      SCOPED_TRACE(row.name);
      QWidget* found = control(window, row.name);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->geometry(), row.place);
      if (auto* label = qobject_cast<QLabel*>(found)) {
        EXPECT_EQ(label->text(), row.caption);
        EXPECT_FALSE(label->autoFillBackground());
      }
      if (auto* button = qobject_cast<QPushButton*>(found)) {
        EXPECT_EQ(button->text(), row.caption);
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
      }
    }
  }
};
