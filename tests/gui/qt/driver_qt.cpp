#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "driver.h"
#include "qt_toolkit.h"

namespace Driver {
namespace {

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QWidget* frameOf(const WindowToolkit::Window* window) { return WindowToolkit::widget(window); }

QWidget* control(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = frameOf(window)->findChild<QWidget*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Records the titles of top-level widgets as they are hidden.
class HideLog : public QObject {
 public:
  std::vector<std::string> hidden;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      if (auto* shown = qobject_cast<QWidget*>(watched); shown && shown->isWindow()) {
        hidden.push_back(toUtf8(shown->windowTitle()));
      }
    }
    return false;
  }
};

HideLog& hideLog() {
  static HideLog* log = [] {
    auto* made = new HideLog;
    qApp->installEventFilter(made);
    return made;
  }();
  return *log;
}

}  // namespace

int runProgram(const std::function<void()>& steps) {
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

void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::optional<Message> dismissingMessage(const std::function<void()>& action) {
  QObject context;
  std::optional<Message> seen;
  QTimer::singleShot(0, &context, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::vector<std::string> buttons;
      for (QAbstractButton* button : box->buttons()) {
        buttons.push_back(box->standardButton(button) == QMessageBox::Ok ? "OK" : "other");
      }
      seen = Message{toUtf8(box->windowTitle()),
                     toUtf8(box->text()),
                     box->icon() != QMessageBox::NoIcon,
                     buttons,
                     box->parentWidget() ? toUtf8(box->parentWidget()->windowTitle()) : "",
                     box->windowModality() == Qt::ApplicationModal};
      box->button(QMessageBox::Ok)->click();
    }
  });
  action();
  return seen;
}

Rect clientArea(const WindowToolkit::Window* window) {
  const QRect area = frameOf(window)->geometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

Rect place(const WindowToolkit::Window* window, const char* name) {
  const QRect area = control(window, name)->geometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

bool changeDpi(const WindowToolkit::Window*, int) { return false; }

std::string caption(const WindowToolkit::Window* window) {
  return toUtf8(frameOf(window)->windowTitle());
}

bool isVisible(const WindowToolkit::Window* window) { return frameOf(window)->isVisible(); }

bool acceptsInput(const WindowToolkit::Window* window) {
  return frameOf(window)->isEnabled() && !QApplication::activeModalWidget();
}

FrameStyle frameStyle(const WindowToolkit::Window* window) {
  QWidget* frame = frameOf(window);
  const Qt::WindowFlags flags = frame->windowFlags();
  FrameStyle style{};
  style.caption = (flags & Qt::WindowType_Mask) == Qt::Window && (flags & Qt::WindowTitleHint) &&
                  (flags & Qt::CustomizeWindowHint);
  style.closeBox = flags.testFlag(Qt::WindowCloseButtonHint);
  style.minimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
  style.maximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
  style.resizable = frame->minimumSize() != frame->size() || frame->maximumSize() != frame->size();
  style.taskbarEntry = WindowToolkit::hasTaskbarEntry(window);
  for (const QSize& size : frame->windowIcon().availableSizes()) {
    if (size.width() == size.height()) style.iconSizes.push_back(size.width());
  }
  return style;
}

bool ownedBy(const WindowToolkit::Window* window, const WindowToolkit::Window* owner) {
  return frameOf(window)->parentWidget() == frameOf(owner);
}

void close(const WindowToolkit::Window* window) { frameOf(window)->close(); }

std::function<bool()> existence(const WindowToolkit::Window* window) {
  QPointer<QWidget> frame = frameOf(window);
  return [frame] { return !frame.isNull(); };
}

std::string text(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = control(window, name);
  if (auto* box = qobject_cast<QLineEdit*>(found)) return toUtf8(box->text());
  if (auto* box = qobject_cast<QPlainTextEdit*>(found)) return toUtf8(box->toPlainText());
  if (auto* label = qobject_cast<QLabel*>(found)) return toUtf8(label->text());
  if (auto* button = qobject_cast<QPushButton*>(found)) return toUtf8(button->text());
  ADD_FAILURE() << name << " has no text";
  return {};
}

void setText(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  QWidget* found = control(window, name);
  if (auto* box = qobject_cast<QLineEdit*>(found)) box->setText(fromUtf8(text));
  if (auto* box = qobject_cast<QPlainTextEdit*>(found)) box->setPlainText(fromUtf8(text));
}

void type(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  QWidget* box = control(window, name);
  for (const QChar c : fromUtf8(text)) {
    if (c == u'\n') {
      QTest::keyClick(box, Qt::Key_Return);
    } else if (c.unicode() < 0x80) {
      QTest::keyClick(box, c.toLatin1());
    } else {
      QInputMethodEvent composing(QString(c), {});
      QCoreApplication::sendEvent(box, &composing);
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QCoreApplication::sendEvent(box, &commit);
    }
  }
}

void click(const WindowToolkit::Window* window, const char* name) {
  QTest::mouseClick(control(window, name), Qt::LeftButton);
}

void press(const WindowToolkit::Window* window, const char* name) {
  if (auto* button = qobject_cast<QPushButton*>(control(window, name))) button->click();
}

void pressTab(const WindowToolkit::Window* window) {
  QWidget* frame = frameOf(window);
  QApplication::setActiveWindow(frame);
  QCoreApplication::processEvents();
  QWidget* focus = frame->focusWidget();
  QTest::keyClick(focus ? focus : frame, Qt::Key_Tab);
}

std::string focused(const WindowToolkit::Window* window) {
  QWidget* focus = frameOf(window)->focusWidget();
  return focus ? toUtf8(focus->objectName()) : std::string();
}

void setFocus(const WindowToolkit::Window* window, const char* name) {
  control(window, name)->setFocus();
}

int shownLines(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = control(window, name);
  if (auto* box = qobject_cast<QPlainTextEdit*>(found)) return box->document()->blockCount();
  return found->sizeHint().height() / found->fontMetrics().height();
}

bool hasScrollBars(const WindowToolkit::Window* window, const char* name) {
  auto* box = qobject_cast<QPlainTextEdit*>(control(window, name));
  return !box || box->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
         box->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
         box->verticalScrollBar()->isVisible();
}

Size captionSize(const WindowToolkit::Window* window, const char* name) {
  const QFontMetrics metrics(control(window, name)->font());
  return {metrics.horizontalAdvance(fromUtf8(text(window, name))), metrics.height()};
}

bool drawnInTheWindowFont(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = control(window, name);
  return frameOf(window)->font() == WindowToolkit::windowFont() &&
         !found->testAttribute(Qt::WA_SetFont);
}

std::string accessibleName(const WindowToolkit::Window* window, const char* name) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control(window, name));
  return accessible ? toUtf8(accessible->text(QAccessible::Name)) : std::string();
}

bool isDefaultButton(const WindowToolkit::Window* window, const char* name) {
  auto* button = qobject_cast<QPushButton*>(control(window, name));
  return button && (button->isDefault() || button->autoDefault());
}

bool takesFocus(const WindowToolkit::Window* window, const char* name) {
  return control(window, name)->focusPolicy() != Qt::NoFocus;
}

void startHideLog() { hideLog().hidden.clear(); }

std::vector<std::string> hiddenCaptions() { return hideLog().hidden; }

}  // namespace Driver

int main(int argc, char* argv[]) {
  // Listing the tests needs an application too, and no display is needed for either.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  WindowToolkit::setUpApplication();
  return RUN_ALL_TESTS();
}
