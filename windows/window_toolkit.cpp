#include "window_toolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "address_file.h"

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
namespace {

constexpr int kTwipsPerPixel = 15;

// The windows were drawn for a face whose full-width character fills a 16-pixel cell.
constexpr int kCellPixels = 16;

int loadedCount = 0;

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
#ifdef Q_OS_WIN
  for (const char* face : {"Yu Gothic UI", "Meiryo UI", "MS UI Gothic"}) {
    if (hasJapanese(QString::fromLatin1(face))) return QString::fromLatin1(face);
  }
#endif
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
         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

// On Windows a window owned by a hidden window has no taskbar button yet keeps its normal
// caption; elsewhere the window has no owner and asks the window manager instead.
QWidget* ownerFor(bool taskbarEntry) {
#ifdef Q_OS_WIN
  if (!taskbarEntry) {
    static QWidget* hidden = [] {
      auto* owner = new QWidget;
      owner->winId();
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, owner, &QObject::deleteLater);
      return owner;
    }();
    return hidden;
  }
#else
  (void)taskbarEntry;
#endif
  return nullptr;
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

void runGuarded(QWidget* window, const std::function<void()>& handler) {
  std::string failure;
  try {
    handler();
    return;
  } catch (const AddressFileError& error) {
    failure = error.what();
  } catch (const std::exception& error) {
    failure = std::string("処理を続けられませんでした（") + error.what() + "）。";
  } catch (...) {
    failure = "処理を続けられませんでした（原因のわからないエラーです）。";
  }
  showMessage(window, failure);
}

// Names a control and sets it at its place in the window's client area.
template <class Control>
Control* placed(Control* control, const char* name, Place place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(pixels(place.left), pixels(place.top), pixels(place.width),
                       pixels(place.height));
  return control;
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

void showMessage(QWidget* window, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("QIRO"), fromUtf8(text), QMessageBox::Ok,
                  window);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void endProgram() { QCoreApplication::exit(0); }

int loadedWindows() { return loadedCount; }

namespace detail {
void adopt(Window*& slot, Window* window) { window->finishLoading(slot); }
}  // namespace detail

Window::Window(const Frame& frame)
    : QWidget(ownerFor(frame.taskbarEntry), frameFlags()), taskbarEntry(frame.taskbarEntry) {
  setWindowTitle(QString::fromUtf8(frame.caption));
  setWindowIcon(programIcon());
  setFont(windowFont());
  setGeometry(pixels(frame.left), pixels(frame.top), pixels(frame.width), pixels(frame.height));
  setFixedSize(size());
}

Window::~Window() {
  if (slot) {
    *slot = nullptr;
    --loadedCount;
  }
}

void Window::finishLoading(Window*& loaded) {
  std::stable_sort(tabOrder.begin(), tabOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
  }
  if (!tabOrder.empty()) tabOrder.front().second->setFocus();
  if (!taskbarEntry) skipTaskbar(this);
  slot = &loaded;
  loaded = this;
  ++loadedCount;
}

void Window::showModeless() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  if (isVisible()) {
    raise();
  } else {
    show();
  }
  activateWindow();
}

void Window::unload() {
  if (!slot) return;
  *slot = nullptr;
  slot = nullptr;
  hide();
  deleteLater();
  if (--loadedCount == 0) endProgram();
}

void Window::closeEvent(QCloseEvent* event) {
  event->accept();
  unload();
}

void Window::connectClick(QPushButton* button, std::function<void()> handler) {
  connect(button, &QPushButton::clicked, this,
          [this, handler = std::move(handler)] { runGuarded(this, handler); });
}

void Window::addToTabOrder(QWidget* control, int tabIndex) {
  control->setFocusPolicy(Qt::StrongFocus);
  tabOrder.emplace_back(tabIndex, control);
}

QPushButton* Window::addButton(const char* name, const char* caption, Place place, int tabIndex) {
  auto* button = placed(new QPushButton(QString::fromUtf8(caption), this), name, place);
  button->setAutoDefault(false);
  button->setDefault(false);
  addToTabOrder(button, tabIndex);
  return button;
}

QLineEdit* Window::addTextBox(const char* name, const char* accessibleName, Place place,
                              int tabIndex, int maxLength) {
  auto* box = placed(new QLineEdit(this), name, place);
  box->setAccessibleName(QString::fromUtf8(accessibleName));
  // Without a limit of its own a box takes any length, not Qt's default of 32767.
  box->setMaxLength(maxLength > 0 ? maxLength : std::numeric_limits<int>::max());
  addToTabOrder(box, tabIndex);
  return box;
}

QPlainTextEdit* Window::addMultiLineTextBox(const char* name, const char* accessibleName,
                                            Place place, int tabIndex) {
  auto* box = placed(new QPlainTextEdit(this), name, place);
  box->setAccessibleName(QString::fromUtf8(accessibleName));
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setTabChangesFocus(true);
  addToTabOrder(box, tabIndex);
  return box;
}

QLabel* Window::addLabel(const char* name, const char* caption, Place place,
                         const char* accessibleName) {
  auto* label = placed(new QLabel(this), name, place);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setAutoFillBackground(false);
  label->setFocusPolicy(Qt::NoFocus);
  if (accessibleName) label->setAccessibleName(QString::fromUtf8(accessibleName));
  setCaption(label, caption);
  return label;
}

std::string Window::text(const QLineEdit* box) { return toUtf8(box->text()); }

std::string Window::text(const QPlainTextEdit* box) {
  // The raw text keeps what was typed (no-break spaces too); only block breaks become CR LF.
  QString raw = box->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return toUtf8(raw);
}

void Window::setText(QLineEdit* box, const std::string& text) { box->setText(fromUtf8(text)); }

void Window::setText(QPlainTextEdit* box, const std::string& text) {
  box->setPlainText(fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Window::setCaption(QLabel* label, const std::string& caption) {
  const QString shown = fromUtf8(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  label->setText(shown);
  // A value label is named by its row, so its text is what a screen reader reads next.
  if (!label->accessibleName().isEmpty()) label->setAccessibleDescription(shown);
}

}  // namespace WindowToolkit
