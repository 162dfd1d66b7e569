#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "qt_toolkit.h"

#ifdef QIRO_HAVE_XCB
#include <xcb/xcb.h>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#endif

#ifdef QIRO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace WindowToolkit {

// The frame of a window: unloading it by its close box, and destroying the window with it.
class NativeWindow : public QWidget {
 public:
  NativeWindow(Window* window, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner(window) {}

  ~NativeWindow() override {
    if (Window* window = std::exchange(owner, nullptr)) {
      window->nativeWindow = nullptr;
      delete window;
    }
  }

  // Lets the window go without destroying it, when the window is destroyed first.
  void release() { owner = nullptr; }

  bool taskbarEntry = true;
  std::vector<std::pair<int, QWidget*>> tabOrder;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (owner) owner->unload();
  }

 private:
  Window* owner;
};

namespace {

constexpr int kTwipsPerPixel = 15;

// The windows were drawn for a face whose full-width character fills a 16-pixel cell.
constexpr int kCellPixels = 16;

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

std::string toUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), bytes.size());
}

#ifdef QIRO_HAVE_FONTCONFIG
// The face fontconfig draws text matching pattern with, when that face covers Japanese.
QString fontconfigJapaneseFace(const char* pattern) {
  QString face;
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!wanted) return face;
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, wanted, &result)) {
    FcChar8* family = nullptr;
    FcLangSet* languages = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual) {
      face = QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(wanted);
  return face;
}

// System itself when it is installed and covers Japanese, else the face fontconfig draws
// Japanese text in System with.
QString japaneseFace() {
  if (QString face = fontconfigJapaneseFace("System:lang=ja"); !face.isEmpty()) return face;
  return fontconfigJapaneseFace("sans-serif:lang=ja");
}
#else
QString japaneseFace() {
  const QString system = QStringLiteral("System");
  if (QFontDatabase::writingSystems(system).contains(QFontDatabase::Japanese)) return system;
  const QStringList faces = QFontDatabase::families(QFontDatabase::Japanese);
  return faces.isEmpty() ? QString() : faces.first();
}
#endif

// The largest size up to largest at which a full-width character fits the cell.
int fittingPixelSize(QFont font, int largest) {
  const QChar wide(0x56FD);  // 国
  const auto fits = [&](int size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(wide) <= kCellPixels &&
           metrics.ascent() + metrics.boundingRect(wide).bottom() < kCellPixels;
  };
  // Metrics grow with the size, so those at the cell's size tell which size to try first; each
  // size tried loads the face at that size, and a CJK face is large.
  font.setPixelSize(kCellPixels);
  const QFontMetrics atCell(font);
  const int width = std::max(1, atCell.horizontalAdvance(wide));
  const int height = std::max(1, atCell.ascent() + atCell.boundingRect(wide).bottom() + 1);
  const double scale = std::min(double(kCellPixels) / width, double(kCellPixels) / height);
  int size = std::clamp(static_cast<int>(kCellPixels * scale), 8, largest);
  while (size > 8 && !fits(size)) --size;
  while (size < largest && fits(size + 1)) ++size;
  return size;
}

Qt::WindowFlags frameFlags() {
  return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint;
}

// Asks an X11 window manager to leave the window off the taskbar; set before the window is
// first mapped, which is when the manager reads it.
void skipTaskbar([[maybe_unused]] QWidget* window) {
#ifdef QIRO_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
  };
  const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"),
                               atom("_NET_WM_STATE_SKIP_PAGER")};
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                      atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(connection);
#endif
}

// Qt finishes a composition itself when its box is clicked or loses the focus: it commits the
// text there and asks the input method to reset. ibus then sends the same text again, into
// whatever has the focus by that time. The guard keeps a composition in its own box and lets
// that one repeat go.
class CompositionGuard : public QObject {
 public:
  static void watch(QWidget* box, QWidget* clickedPart) {
    static QPointer<CompositionGuard> guard;
    if (!guard) guard = new CompositionGuard;
    box->installEventFilter(guard);
    if (clickedPart != box) clickedPart->installEventFilter(guard);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::InputMethod:
        return inputMethod(watched, static_cast<QInputMethodEvent*>(event));
      case QEvent::FocusAboutToChange:
        focusLeaving(watched, static_cast<QFocusEvent*>(event)->reason());
        break;
      case QEvent::MouseButtonPress: {
        if (boxOf(watched) == composingIn && !composing.isEmpty()) {
          clickedIn = composingIn;
          forgetThisPassLater();
        }
        break;
      }
      case QEvent::KeyPress:
        repeat.clear();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  CompositionGuard() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (repeatFollowsFocus) {
        repeatIn = now;
        repeatFollowsFocus = false;
      } else {
        repeat.clear();
      }
    });
  }

  // The multi-line box takes its clicks on its viewport.
  static QObject* boxOf(QObject* watched) {
    return qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QLineEdit*>(watched)
               ? watched
               : watched->parent();
  }

  bool inputMethod(QObject* box, QInputMethodEvent* event) {
    const QString& committed = event->commitString();
    const QString& preedit = event->preeditString();
    if (committed.isEmpty() && preedit.isEmpty() && event->replacementLength() == 0) return false;
    const bool composingHere = box == composingIn && !composing.isEmpty();
    if (!repeat.isEmpty()) {
      const bool isRepeat = box == repeatIn && !composingHere && preedit.isEmpty() &&
                            committed == repeat && event->replacementLength() == 0;
      repeat.clear();
      if (isRepeat) return true;
    }
    if (composingHere && preedit.isEmpty() && committed == composing) {
      finishedIn = box;
      finished = committed;
      forgetThisPassLater();
      if (clickedIn == box) expectRepeat(box);
    }
    composingIn = box;
    composing = preedit;
    return false;
  }

  void focusLeaving(QObject* box, Qt::FocusReason reason) {
    // Qt keeps a composition through a popup or the menu bar, and so does the guard.
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) return;
    if (box == composingIn && !composing.isEmpty()) {
      // The input method left the composition: it becomes the box's text, as Qt would make it.
      QInputMethodEvent commit;
      commit.setCommitString(composing);
      QCoreApplication::sendEvent(box, &commit);
      QGuiApplication::inputMethod()->reset();
    }
    if (box == finishedIn) expectRepeat(nullptr);
  }

  // A repeat comes into `box`, or into the widget the focus goes to next when it is nullptr.
  void expectRepeat(QObject* box) {
    repeat = finished;
    repeatIn = box;
    repeatFollowsFocus = !box;
  }

  // A composition that ends while a click or a focus change is being handled was ended by Qt;
  // the input method's own commits arrive in events of their own.
  void forgetThisPassLater() {
    QTimer::singleShot(0, this, [this] {
      clickedIn = nullptr;
      finishedIn = nullptr;
      finished.clear();
    });
  }

  QPointer<QObject> composingIn;
  QString composing;
  QPointer<QObject> clickedIn;
  QPointer<QObject> finishedIn;
  QString finished;
  QPointer<QObject> repeatIn;
  QString repeat;
  bool repeatFollowsFocus = false;
};

void runGuarded(Window* window, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    showMessage(window, failureMessage(std::current_exception()));
  }
}

// Names a control and sets it at its place in the window's client area.
template <class Control>
Control* placed(Control* control, const char* name, Place place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(pixels(place.left), pixels(place.top), pixels(place.width),
                       pixels(place.height));
  return control;
}

// A value label is read by what it shows; the caption label of its row, captioned with the row's
// name, is tied to it as the label that names it.
void labelByRow(QWidget* frame, Label* value, const QString& row) {
  for (auto* caption : frame->findChildren<Label*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (caption != value && caption->text() == row && !caption->buddy()) {
      caption->setBuddy(value);
      return;
    }
  }
}

void addToTabOrder(NativeWindow* frame, QWidget* control, int tabIndex) {
  control->setFocusPolicy(Qt::StrongFocus);
  frame->tabOrder.emplace_back(tabIndex, control);
}

}  // namespace

int pixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

QFont windowFont() {
  static const QFont font = [] {
    QFont chosen(japaneseFace());
    chosen.setWeight(QFont::Normal);
    chosen.setPixelSize(fittingPixelSize(chosen, pixels(270)));  // 13.5 points
    return chosen;
  }();
  return font;
}

QIcon programIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/qiro-16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/qiro-32.png"), QSize(32, 32));
  return icon;
}

void setUpApplication() {
  QApplication::setApplicationName(QStringLiteral("QIRO"));
  QGuiApplication::setDesktopFileName(QStringLiteral("qiro"));
  QApplication::setWindowIcon(programIcon());
  QApplication::setFont(windowFont());
  QApplication::setQuitOnLastWindowClosed(false);
}

QWidget* widget(const Window* window) { return window->native(); }

bool hasTaskbarEntry(const Window* window) { return window->native()->taskbarEntry; }

void Button::keyPressEvent(QKeyEvent* event) {
  // Qt's buttons take Enter only as default buttons; ours take it when they have the focus.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !event->isAutoRepeat() &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

int run(int argc, char* argv[], const std::function<void()>& start) {
  QApplication application(argc, argv);
  setUpApplication();
  start();
  return QApplication::exec();
}

void showMessage(Window* window, const std::string& text) {
  const QPointer<QWidget> owner = window ? window->native() : nullptr;
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("QIRO"), fromUtf8(text), QMessageBox::Ok,
                  owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  // The window manager picks who gets the focus when the box goes, and openbox passes over
  // windows without a taskbar entry; the window that showed the box asks for it back.
  if (owner && owner->isVisible()) owner->activateWindow();
}

void endProgram() { QCoreApplication::exit(0); }

Window::Window(const Frame& frame) : nativeWindow(new NativeWindow(this, frameFlags())) {
  nativeWindow->taskbarEntry = frame.taskbarEntry;
  nativeWindow->setWindowTitle(QString::fromUtf8(frame.caption));
  nativeWindow->setWindowIcon(programIcon());
  nativeWindow->setFont(windowFont());
  nativeWindow->setGeometry(pixels(frame.left), pixels(frame.top), pixels(frame.width),
                            pixels(frame.height));
  nativeWindow->setFixedSize(nativeWindow->size());
}

void Window::destroyNative() {
  if (NativeWindow* frame = std::exchange(nativeWindow, nullptr)) {
    frame->release();
    delete frame;
  }
}

void Window::finishLoading() {
  auto& tabOrder = nativeWindow->tabOrder;
  std::stable_sort(tabOrder.begin(), tabOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  }
  if (!tabOrder.empty()) tabOrder.front().second->setFocus();
  if (!nativeWindow->taskbarEntry) skipTaskbar(nativeWindow);
}

void Window::showModeless() {
  QWidget* frame = nativeWindow;
  if (frame->isMinimized()) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
  if (frame->isVisible()) {
    frame->raise();
  } else {
    frame->show();
  }
  frame->activateWindow();
}

void Window::hideAndDestroyLater() {
  nativeWindow->hide();
  nativeWindow->deleteLater();
}

void Window::connectClick(Button* button, std::function<void()> handler) {
  QObject::connect(button, &QPushButton::clicked, nativeWindow,
                   [this, handler = std::move(handler)] { runGuarded(this, handler); });
}

Button* Window::addButton(const char* name, const char* caption, Place place, int tabIndex) {
  auto* button = placed(new Button(QString::fromUtf8(caption), nativeWindow), name, place);
  button->setAutoDefault(false);
  button->setDefault(false);
  addToTabOrder(nativeWindow, button, tabIndex);
  return button;
}

TextBox* Window::addTextBox(const char* name, const char* accessibleName, Place place, int tabIndex,
                            int maxLength) {
  auto* box = placed(new TextBox(nativeWindow), name, place);
  box->setAccessibleName(QString::fromUtf8(accessibleName));
  // Without a limit of its own a box takes any length, not Qt's default of 32767.
  box->setMaxLength(maxLength > 0 ? maxLength : std::numeric_limits<int>::max());
  CompositionGuard::watch(box, box);
  addToTabOrder(nativeWindow, box, tabIndex);
  return box;
}

MultiLineTextBox* Window::addMultiLineTextBox(const char* name, const char* accessibleName,
                                              Place place, int tabIndex) {
  auto* box = placed(new MultiLineTextBox(nativeWindow), name, place);
  box->setAccessibleName(QString::fromUtf8(accessibleName));
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setTabChangesFocus(true);
  CompositionGuard::watch(box, box->viewport());
  addToTabOrder(nativeWindow, box, tabIndex);
  return box;
}

Label* Window::addLabel(const char* name, const char* caption, Place place,
                        const char* accessibleName) {
  auto* label = placed(new Label(nativeWindow), name, place);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setAutoFillBackground(false);
  label->setFocusPolicy(Qt::NoFocus);
  if (accessibleName) labelByRow(nativeWindow, label, QString::fromUtf8(accessibleName));
  setCaption(label, caption);
  return label;
}

std::string Window::text(const TextBox* box) { return toUtf8(box->text()); }

std::string Window::text(const MultiLineTextBox* box) {
  // The raw text keeps what was typed (no-break spaces too); only block breaks become CR LF.
  QString raw = box->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return toUtf8(raw);
}

void Window::setText(TextBox* box, const std::string& text) { box->setText(fromUtf8(text)); }

void Window::setText(MultiLineTextBox* box, const std::string& text) {
  box->setPlainText(fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Window::setCaption(Label* label, const std::string& caption) {
  const QString shown = fromUtf8(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  label->setText(shown);
  // Qt 6.4's labels do not tell a screen reader that their text, and so their name, changed.
  QAccessibleEvent changed(label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace WindowToolkit
