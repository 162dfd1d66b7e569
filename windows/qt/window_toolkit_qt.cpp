#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTextDocument>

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

bool hasJapanese(const QString& face) {
  return QFontDatabase::hasFamily(face) &&
         QFontDatabase::writingSystems(face).contains(QFontDatabase::Japanese);
}

#ifdef QIRO_HAVE_FONTCONFIG
// The face fontconfig itself would draw Japanese sans-serif text with.
QString fontconfigJapaneseFace() {
  QString face;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  if (!pattern) return face;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
      face = QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return face;
}
#endif

QString japaneseFace() {
  if (hasJapanese(QStringLiteral("System"))) return QStringLiteral("System");
#ifdef QIRO_HAVE_FONTCONFIG
  if (const QString face = fontconfigJapaneseFace(); hasJapanese(face)) return face;
#endif
  const QStringList faces = QFontDatabase::families(QFontDatabase::Japanese);
  return faces.isEmpty() ? QString() : faces.first();
}

// The largest size up to largest at which a full-width character fits the cell.
int fittingPixelSize(QFont font, int largest) {
  const QChar wide(0x56FD);  // 国
  int size = largest;
  for (; size > 8; --size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(wide) <= kCellPixels &&
        metrics.ascent() + metrics.boundingRect(wide).bottom() < kCellPixels) {
      break;
    }
  }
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

int run(int argc, char* argv[], const std::function<void()>& start) {
  QApplication application(argc, argv);
  setUpApplication();
  start();
  return QApplication::exec();
}

void showMessage(Window* window, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("QIRO"), fromUtf8(text), QMessageBox::Ok,
                  window ? window->native() : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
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
  if (accessibleName) label->setAccessibleName(QString::fromUtf8(accessibleName));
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
  // A value label is named by its row, so its text is what a screen reader reads next.
  if (!label->accessibleName().isEmpty()) label->setAccessibleDescription(shown);
}

}  // namespace WindowToolkit
