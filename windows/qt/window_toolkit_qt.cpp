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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "qt_toolkit.h"

#ifdef QIRO_HAVE_XCB
#include <xcb/xcb.h>
#include <QGuiApplication>
#endif

#ifdef QIRO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace WindowToolkit {

// The frame of a window: unloading it by its close box, and destroying the window with it.
class NativeWindow : public QWidget {
 public:
  NativeWindow(Window* window, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(window) {}

  ~NativeWindow() override {
    if (Window* window = std::exchange(owner_, nullptr)) {
      window->native_window_ = nullptr;
      delete window;
    }
  }

  // Lets the window go without destroying it, when the window is destroyed first.
  void Release() { owner_ = nullptr; }

  bool taskbar_entry = true;
  std::vector<std::pair<int, QWidget*>> tab_order;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (owner_) owner_->Unload();
  }

 private:
  Window* owner_;
};

namespace {

constexpr int kTwipsPerPixel = 15;

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), bytes.size());
}

#ifdef QIRO_HAVE_FONTCONFIG
// The face fontconfig draws text matching pattern with, when that face covers Japanese.
QString FontconfigJapaneseFace(const char* pattern) {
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
QString JapaneseFace() {
  if (QString face = FontconfigJapaneseFace("System:lang=ja"); !face.isEmpty()) return face;
  return FontconfigJapaneseFace("sans-serif:lang=ja");
}
#else
QString JapaneseFace() {
  const QString system = QStringLiteral("System");
  if (QFontDatabase::writingSystems(system).contains(QFontDatabase::Japanese)) return system;
  const QStringList faces = QFontDatabase::families(QFontDatabase::Japanese);
  return faces.isEmpty() ? QString() : faces.first();
}
#endif

// The largest size up to largest at which a full-width character fits the cell.
int FittingPixelSize(QFont font, int largest) {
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
  const QFontMetrics at_cell(font);
  const int width = std::max(1, at_cell.horizontalAdvance(wide));
  const int height = std::max(1, at_cell.ascent() + at_cell.boundingRect(wide).bottom() + 1);
  const double scale = std::min(double(kCellPixels) / width, double(kCellPixels) / height);
  int size = std::clamp(static_cast<int>(kCellPixels * scale), 8, largest);
  while (size > 8 && !fits(size)) --size;
  while (size < largest && fits(size + 1)) ++size;
  return size;
}

Qt::WindowFlags FrameFlags() {
  return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint;
}

// Asks an X11 window manager to leave the window off the taskbar; set before the window is
// first mapped, which is when the manager reads it.
void SkipTaskbar([[maybe_unused]] QWidget* window) {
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
  static void Watch(QWidget* box, QWidget* clicked_part) {
    static QPointer<CompositionGuard> guard;
    if (!guard) guard = new CompositionGuard;
    box->installEventFilter(guard);
    if (clicked_part != box) clicked_part->installEventFilter(guard);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::InputMethod:
        return InputMethod(watched, static_cast<QInputMethodEvent*>(event));
      case QEvent::FocusAboutToChange:
        FocusLeaving(watched, static_cast<QFocusEvent*>(event)->reason());
        break;
      case QEvent::MouseButtonPress: {
        if (BoxOf(watched) == composing_in_ && !composing_.isEmpty()) {
          clicked_in_ = composing_in_;
          ForgetThisPassLater();
        }
        break;
      }
      case QEvent::KeyPress:
        repeat_.clear();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  CompositionGuard() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (repeat_follows_focus_) {
        repeat_in_ = now;
        repeat_follows_focus_ = false;
      } else {
        repeat_.clear();
      }
    });
  }

  // The multi-line box takes its clicks on its viewport.
  static QObject* BoxOf(QObject* watched) {
    return qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QLineEdit*>(watched)
               ? watched
               : watched->parent();
  }

  bool InputMethod(QObject* box, QInputMethodEvent* event) {
    const QString& committed = event->commitString();
    const QString& preedit = event->preeditString();
    if (committed.isEmpty() && preedit.isEmpty() && event->replacementLength() == 0) return false;
    const bool composing_here = box == composing_in_ && !composing_.isEmpty();
    if (!repeat_.isEmpty()) {
      const bool is_repeat = box == repeat_in_ && !composing_here && preedit.isEmpty() &&
                             committed == repeat_ && event->replacementLength() == 0;
      repeat_.clear();
      if (is_repeat) return true;
    }
    if (composing_here && preedit.isEmpty() && committed == composing_) {
      finished_in_ = box;
      finished_ = committed;
      ForgetThisPassLater();
      if (clicked_in_ == box) ExpectRepeat(box);
    }
    composing_in_ = box;
    composing_ = preedit;
    return false;
  }

  void FocusLeaving(QObject* box, Qt::FocusReason reason) {
    // Qt keeps a composition through a popup or the menu bar, and so does the guard.
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) return;
    if (box == composing_in_ && !composing_.isEmpty()) {
      // The input method left the composition: it becomes the box's text, as Qt would make it.
      QInputMethodEvent commit;
      commit.setCommitString(composing_);
      QCoreApplication::sendEvent(box, &commit);
      QGuiApplication::inputMethod()->reset();
    }
    if (box == finished_in_) ExpectRepeat(nullptr);
  }

  // A repeat comes into `box`, or into the widget the focus goes to next when it is nullptr.
  void ExpectRepeat(QObject* box) {
    repeat_ = finished_;
    repeat_in_ = box;
    repeat_follows_focus_ = !box;
  }

  // A composition that ends while a click or a focus change is being handled was ended by Qt;
  // the input method's own commits arrive in events of their own.
  void ForgetThisPassLater() {
    QTimer::singleShot(0, this, [this] {
      clicked_in_ = nullptr;
      finished_in_ = nullptr;
      finished_.clear();
    });
  }

  QPointer<QObject> composing_in_;
  QString composing_;
  QPointer<QObject> clicked_in_;
  QPointer<QObject> finished_in_;
  QString finished_;
  QPointer<QObject> repeat_in_;
  QString repeat_;
  bool repeat_follows_focus_ = false;
};

// Names a control and sets it at its place in the window's client area.
template <class Control>
Control* Placed(Control* control, const char* name, Place place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(Pixels(place.left), Pixels(place.top), Pixels(place.width),
                       Pixels(place.height));
  return control;
}

void AddToTabOrder(NativeWindow* frame, QWidget* control, int tab_index) {
  control->setFocusPolicy(Qt::StrongFocus);
  frame->tab_order.emplace_back(tab_index, control);
}

}  // namespace

int Pixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

QFont WindowFont() {
  static const QFont font = [] {
    QFont chosen(JapaneseFace());
    chosen.setWeight(QFont::Normal);
    chosen.setPixelSize(FittingPixelSize(chosen, Pixels(kLargestFontTwips)));
    return chosen;
  }();
  return font;
}

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/qiro-16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/qiro-32.png"), QSize(32, 32));
  return icon;
}

void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("QIRO"));
  QGuiApplication::setDesktopFileName(QStringLiteral("qiro"));
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setFont(WindowFont());
  QApplication::setQuitOnLastWindowClosed(false);
}

QWidget* Widget(const Window* window) { return window->Native(); }

bool HasTaskbarEntry(const Window* window) { return window->Native()->taskbar_entry; }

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

Platform ChoosePlatform(int argc, const char* const argv[], const char* qpa_platform,
                        const char* display, const char* wayland_display) {
  const auto set = [](const char* value) { return value && *value; };
  if (set(qpa_platform)) return Platform::kUsers;
  for (int i = 1; i < argc; ++i) {
    // Qt takes its options with one dash or two.
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return Platform::kUsers;
    }
  }
  if (set(display)) return Platform::kXcb;
  return set(wayland_display) ? Platform::kWayland : Platform::kNone;
}

namespace {

// On the standard error stream: with no screen there is nowhere else to say it.
constexpr char kNoScreen[] =
    "QIROのウィンドウを表示できません（画面が見つかりません）。"
    "デスクトップの中から起動してください。\n";
constexpr char kNoConnection[] =
    "QIROのウィンドウを表示できません（画面につなげません）。"
    "デスクトップの中から起動してください。\n";

// What Qt says while the application object is made: held back until it is made, and dropped
// if it cannot be, when a fatal message can only be Qt finding no platform it can start on. The
// program then says so itself, rather than with Qt's English and an abort.
struct HeldMessage {
  QtMsgType type;
  std::string file, function, category;
  int line;
  QString text;
};
QtMessageHandler qt_handler = nullptr;
std::vector<HeldMessage> held;

void StartingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(kNoConnection, stderr);
    std::_Exit(1);
  }
  const auto copy = [](const char* s) { return std::string(s ? s : ""); };
  held.push_back({type, copy(context.file), copy(context.function), copy(context.category),
                  context.line, text});
}

void PassOnHeldMessages() {
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    if (qt_handler) qt_handler(message.type, context, message.text);
  }
  held.clear();
}

}  // namespace

int Run(int argc, char* argv[], const std::function<void()>& start) {
  switch (ChoosePlatform(argc, argv, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                         std::getenv("WAYLAND_DISPLAY"))) {
    case Platform::kXcb:
      // Wayland second: a DISPLAY left over from another session still finds a Wayland one.
      qputenv("QT_QPA_PLATFORM", "xcb;wayland");
      break;
    case Platform::kNone:
      std::fputs(kNoScreen, stderr);
      return 1;
    case Platform::kWayland:
      qputenv("QT_QPA_PLATFORM", "wayland");
      break;
    case Platform::kUsers:
      break;
  }
  qt_handler = qInstallMessageHandler(StartingHandler);
  QApplication application(argc, argv);
  qInstallMessageHandler(qt_handler);
  PassOnHeldMessages();
  SetUpApplication();
  if (!RunGuarded(nullptr, start)) return 1;
  return QApplication::exec();
}

void ShowMessage(Window* window, const std::string& text) {
  const QPointer<QWidget> owner = window ? window->Native() : nullptr;
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("QIRO"), FromUtf8(text), QMessageBox::Ok,
                  owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  // The window manager picks who gets the focus when the box goes, and openbox passes over
  // windows without a taskbar entry; the window that showed the box asks for it back.
  if (owner && owner->isVisible()) owner->activateWindow();
}

void EndProgram() { QCoreApplication::exit(0); }

Window::Window(const Frame& frame) : native_window_(new NativeWindow(this, FrameFlags())) {
  native_window_->taskbar_entry = frame.taskbar_entry;
  native_window_->setWindowTitle(QString::fromUtf8(frame.caption));
  native_window_->setWindowIcon(ProgramIcon());
  native_window_->setFont(WindowFont());
  native_window_->setGeometry(Pixels(frame.left), Pixels(frame.top), Pixels(frame.width),
                              Pixels(frame.height));
  native_window_->setFixedSize(native_window_->size());
}

void Window::DestroyNative() {
  if (NativeWindow* frame = std::exchange(native_window_, nullptr)) {
    frame->Release();
    delete frame;
  }
}

void Window::FinishLoading() {
  auto& tab_order = native_window_->tab_order;
  std::stable_sort(tab_order.begin(), tab_order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tab_order.size(); ++i) {
    QWidget::setTabOrder(tab_order[i - 1].second, tab_order[i].second);
  }
  if (!tab_order.empty()) tab_order.front().second->setFocus();
  if (!native_window_->taskbar_entry) SkipTaskbar(native_window_);
}

void Window::ShowModeless() {
  QWidget* frame = native_window_;
  if (frame->isMinimized()) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
  if (frame->isVisible()) {
    frame->raise();
  } else {
    frame->show();
  }
  frame->activateWindow();
}

void Window::HideAndDestroyLater() {
  native_window_->hide();
  native_window_->deleteLater();
}

void Window::ConnectClick(Button* button, std::function<void()> handler) {
  QObject::connect(button, &QPushButton::clicked, native_window_,
                   [this, handler = std::move(handler)] { RunGuarded(this, handler); });
}

Button* Window::AddButton(const char* name, const char* caption, Place place, int tab_index) {
  auto* button = Placed(new Button(QString::fromUtf8(caption), native_window_), name, place);
  button->setAutoDefault(false);
  button->setDefault(false);
  AddToTabOrder(native_window_, button, tab_index);
  return button;
}

TextBox* Window::AddTextBox(const char* name, Label* label, Place place, int tab_index,
                            int max_length) {
  auto* box = Placed(new TextBox(native_window_), name, place);
  box->setAccessibleName(label->text());
  // Without a limit of its own a box takes any length, not Qt's default of 32767.
  box->setMaxLength(max_length > 0 ? max_length : std::numeric_limits<int>::max());
  CompositionGuard::Watch(box, box);
  AddToTabOrder(native_window_, box, tab_index);
  return box;
}

MultiLineTextBox* Window::AddMultiLineTextBox(const char* name, Label* label, Place place,
                                              int tab_index) {
  auto* box = Placed(new MultiLineTextBox(native_window_), name, place);
  box->setAccessibleName(label->text());
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setTabChangesFocus(true);
  CompositionGuard::Watch(box, box->viewport());
  AddToTabOrder(native_window_, box, tab_index);
  return box;
}

Label* Window::AddLabel(const char* name, const char* caption, Place place, Label* row_caption) {
  auto* label = Placed(new Label(native_window_), name, place);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setAutoFillBackground(false);
  label->setFocusPolicy(Qt::NoFocus);
  // Qt reads an empty value by its buddy's text, the row's caption.
  if (row_caption) row_caption->setBuddy(label);
  SetCaption(label, caption);
  return label;
}

std::string Window::Text(const TextBox* box) { return ToUtf8(box->text()); }

std::string Window::Text(const MultiLineTextBox* box) {
  // The raw text keeps what was typed (no-break spaces too); only block breaks become CR LF.
  QString raw = box->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return ToUtf8(raw);
}

void Window::SetText(TextBox* box, const std::string& text) { box->setText(FromUtf8(text)); }

void Window::SetText(MultiLineTextBox* box, const std::string& text) {
  box->setPlainText(FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Window::PreferLatinDigits(TextBox* box) {
  // Preferences, not the "only" hints: an input method may then still type anything.
  box->setInputMethodHints(box->inputMethodHints() | Qt::ImhPreferNumbers | Qt::ImhPreferLatin);
}

void Window::SetCaption(Label* label, const std::string& caption) {
  const QString shown = FromUtf8(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  label->setText(shown);
  // Qt 6.4's labels do not tell a screen reader that their text, and so their name, changed.
  QAccessibleEvent changed(label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace WindowToolkit
