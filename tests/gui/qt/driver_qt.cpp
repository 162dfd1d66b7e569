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

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QWidget* FrameOf(const WindowToolkit::Window* window) { return WindowToolkit::Widget(window); }

QWidget* Control(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = FrameOf(window)->findChild<QWidget*>(QString::fromLatin1(name));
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
        hidden.push_back(ToUtf8(shown->windowTitle()));
      }
    }
    return false;
  }
};

// Presses key where the window has the focus, with the window active, as the keyboard would.
void PressInWindow(const WindowToolkit::Window* window, Qt::Key key) {
  QWidget* frame = FrameOf(window);
  QApplication::setActiveWindow(frame);
  QCoreApplication::processEvents();
  QWidget* focus = frame->focusWidget();
  QTest::keyClick(focus ? focus : frame, key);
}

HideLog& SharedHideLog() {
  static HideLog* log = [] {
    auto* made = new HideLog;
    qApp->installEventFilter(made);
    return made;
  }();
  return *log;
}

}  // namespace

int RunProgram(const std::function<void()>& steps) {
  QObject context;
  bool still_running = false;
  QTimer::singleShot(0, &context, [&] {
    steps();
    // Delivered on the loop's next pass, which comes only if the program did not end.
    QTimer::singleShot(0, &context, [&] {
      still_running = true;
      QCoreApplication::exit(kStillRunning);
    });
  });
  const int status = QApplication::exec();
  return still_running ? kStillRunning : status;
}

void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::optional<Message> DismissingMessage(const std::function<void()>& action) {
  QObject context;
  std::optional<Message> seen;
  QTimer::singleShot(0, &context, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      std::vector<std::string> buttons;
      for (QAbstractButton* button : box->buttons()) {
        buttons.push_back(box->standardButton(button) == QMessageBox::Ok ? "OK" : "other");
      }
      seen = Message{ToUtf8(box->windowTitle()),
                     ToUtf8(box->text()),
                     box->icon() != QMessageBox::NoIcon,
                     buttons,
                     box->parentWidget() ? ToUtf8(box->parentWidget()->windowTitle()) : "",
                     box->windowModality() == Qt::ApplicationModal};
      box->button(QMessageBox::Ok)->click();
    }
  });
  action();
  return seen;
}

Rect ClientArea(const WindowToolkit::Window* window) {
  const QRect area = FrameOf(window)->geometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

Rect Place(const WindowToolkit::Window* window, const char* name) {
  const QRect area = Control(window, name)->geometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

bool ChangeDpi(const WindowToolkit::Window*, int) { return false; }

std::string Caption(const WindowToolkit::Window* window) {
  return ToUtf8(FrameOf(window)->windowTitle());
}

bool IsVisible(const WindowToolkit::Window* window) { return FrameOf(window)->isVisible(); }

bool AcceptsInput(const WindowToolkit::Window* window) {
  return FrameOf(window)->isEnabled() && !QApplication::activeModalWidget();
}

FrameStyle FrameStyleOf(const WindowToolkit::Window* window) {
  QWidget* frame = FrameOf(window);
  const Qt::WindowFlags flags = frame->windowFlags();
  FrameStyle style{};
  style.caption = (flags & Qt::WindowType_Mask) == Qt::Window && (flags & Qt::WindowTitleHint) &&
                  (flags & Qt::CustomizeWindowHint);
  style.close_box = flags.testFlag(Qt::WindowCloseButtonHint);
  style.minimize_box = flags.testFlag(Qt::WindowMinimizeButtonHint);
  style.maximize_box = flags.testFlag(Qt::WindowMaximizeButtonHint);
  style.resizable = frame->minimumSize() != frame->size() || frame->maximumSize() != frame->size();
  style.taskbar_entry = WindowToolkit::HasTaskbarEntry(window);
  for (const QSize& size : frame->windowIcon().availableSizes()) {
    if (size.width() == size.height()) style.icon_sizes.push_back(size.width());
  }
  return style;
}

bool OwnedBy(const WindowToolkit::Window* window, const WindowToolkit::Window* owner) {
  return FrameOf(window)->parentWidget() == FrameOf(owner);
}

void Close(const WindowToolkit::Window* window) { FrameOf(window)->close(); }

std::function<bool()> Existence(const WindowToolkit::Window* window) {
  QPointer<QWidget> frame = FrameOf(window);
  return [frame] { return !frame.isNull(); };
}

std::string Text(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = Control(window, name);
  if (auto* box = qobject_cast<QLineEdit*>(found)) return ToUtf8(box->text());
  if (auto* box = qobject_cast<QPlainTextEdit*>(found)) return ToUtf8(box->toPlainText());
  if (auto* label = qobject_cast<QLabel*>(found)) return ToUtf8(label->text());
  if (auto* button = qobject_cast<QPushButton*>(found)) return ToUtf8(button->text());
  ADD_FAILURE() << name << " has no text";
  return {};
}

void SetText(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  QWidget* found = Control(window, name);
  if (auto* box = qobject_cast<QLineEdit*>(found)) box->setText(FromUtf8(text));
  if (auto* box = qobject_cast<QPlainTextEdit*>(found)) box->setPlainText(FromUtf8(text));
}

void Type(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  QWidget* box = Control(window, name);
  for (const QChar c : FromUtf8(text)) {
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

void Click(const WindowToolkit::Window* window, const char* name) {
  QTest::mouseClick(Control(window, name), Qt::LeftButton);
}

void Press(const WindowToolkit::Window* window, const char* name) {
  if (auto* button = qobject_cast<QPushButton*>(Control(window, name))) button->click();
}

void PressTab(const WindowToolkit::Window* window) { PressInWindow(window, Qt::Key_Tab); }

void PressEscape(const WindowToolkit::Window* window) { PressInWindow(window, Qt::Key_Escape); }

std::string Focused(const WindowToolkit::Window* window) {
  QWidget* focus = FrameOf(window)->focusWidget();
  return focus ? ToUtf8(focus->objectName()) : std::string();
}

void SetFocus(const WindowToolkit::Window* window, const char* name) {
  Control(window, name)->setFocus();
}

int ShownLines(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = Control(window, name);
  if (auto* box = qobject_cast<QPlainTextEdit*>(found)) return box->document()->blockCount();
  return found->sizeHint().height() / found->fontMetrics().height();
}

bool HasScrollBars(const WindowToolkit::Window* window, const char* name) {
  auto* box = qobject_cast<QPlainTextEdit*>(Control(window, name));
  return !box || box->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
         box->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
         box->verticalScrollBar()->isVisible();
}

Size CaptionSize(const WindowToolkit::Window* window, const char* name) {
  const QFontMetrics metrics(Control(window, name)->font());
  return {metrics.horizontalAdvance(FromUtf8(Text(window, name))), metrics.height()};
}

bool DrawnInTheWindowFont(const WindowToolkit::Window* window, const char* name) {
  QWidget* found = Control(window, name);
  return FrameOf(window)->font() == WindowToolkit::WindowFont() &&
         !found->testAttribute(Qt::WA_SetFont);
}

std::string AccessibleName(const WindowToolkit::Window* window, const char* name) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(window, name));
  return accessible ? ToUtf8(accessible->text(QAccessible::Name)) : std::string();
}

bool IsDefaultButton(const WindowToolkit::Window* window, const char* name) {
  auto* button = qobject_cast<QPushButton*>(Control(window, name));
  return button && (button->isDefault() || button->autoDefault());
}

bool TakesFocus(const WindowToolkit::Window* window, const char* name) {
  return Control(window, name)->focusPolicy() != Qt::NoFocus;
}

void StartHideLog() { SharedHideLog().hidden.clear(); }

std::vector<std::string> HiddenCaptions() { return SharedHideLog().hidden; }

}  // namespace Driver

int main(int argc, char* argv[]) {
  // Listing the tests needs an application too, and no display is needed for either.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  WindowToolkit::SetUpApplication();
  return RUN_ALL_TESTS();
}
