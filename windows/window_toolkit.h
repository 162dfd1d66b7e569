#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the windows need of Qt: frames and controls placed in twips, texts as UTF-8 with CR LF
// line breaks, the message box, window life and the failure guard around every Click.
namespace WindowToolkit {

// Twips to Qt's device-independent pixels (15 twips a pixel at 100 %).
int pixels(int twips);

// A window's caption and client area, in twips from the screen's top-left corner.
struct Frame {
  const char* caption;
  int left, top, width, height;
  bool taskbarEntry;
};

// A control's position and size, in twips from its window's client area's top-left corner.
struct Place {
  int left, top, width, height;
};

// The font of every window: a Japanese face at a size at which every caption fits.
QFont windowFont();

// The icon of every window and of the program.
QIcon programIcon();

// Prepares the application object: the program's name and icon, and no quitting behind the
// windows' backs (the windows count themselves).
void setUpApplication();

// Shows text in the modal message box: OK only, no icon, "QIRO" in the title bar.
void showMessage(QWidget* window, const std::string& text);

// Ends the program's event loop with exit status 0, whatever windows are loaded.
void endProgram();

// How many windows are loaded now.
int loadedWindows();

class Window;

namespace detail {
template <class W>
Window*& slotOf() {
  static Window* loaded = nullptr;
  return loaded;
}
void adopt(Window*& slot, Window* window);
}  // namespace detail

// A top-level window of the program; each kind exists at most once (see load()).
class Window : public QWidget {
 public:
  // Shows the window modeless; one already up is brought to the front as it is.
  void showModeless();

  // Hides the window now and destroys it once the running handler has returned; the program
  // ends when no window is left loaded.
  void unload();

  ~Window() override;

 protected:
  explicit Window(const Frame& frame);

  QPushButton* addButton(const char* name, const char* caption, Place place, int tabIndex);
  // maxLength counts characters; 0 means no limit.
  QLineEdit* addTextBox(const char* name, const char* accessibleName, Place place, int tabIndex,
                        int maxLength = 0);
  // Enter starts a new line; no scroll bars.
  QPlainTextEdit* addMultiLineTextBox(const char* name, const char* accessibleName, Place place,
                                      int tabIndex);
  // accessibleName is for labels that show a value; a caption label is read by its text.
  QLabel* addLabel(const char* name, const char* caption, Place place,
                   const char* accessibleName = nullptr);

  // Runs handler on every Click of button, inside the failure guard.
  template <class W>
  void onClick(QPushButton* button, void (W::*handler)()) {
    connectClick(button, [this, handler] { (static_cast<W*>(this)->*handler)(); });
  }

  // Texts as UTF-8; a multi-line box's line breaks are CR LF.
  static std::string text(const QLineEdit* box);
  static std::string text(const QPlainTextEdit* box);
  static void setText(QLineEdit* box, const std::string& text);
  static void setText(QPlainTextEdit* box, const std::string& text);
  static void setCaption(QLabel* label, const std::string& caption);

  void closeEvent(QCloseEvent* event) override;

 private:
  friend void detail::adopt(Window*&, Window*);

  void connectClick(QPushButton* button, std::function<void()> handler);
  void addToTabOrder(QWidget* control, int tabIndex);
  void finishLoading(Window*& slot);

  bool taskbarEntry;
  std::vector<std::pair<int, QWidget*>> tabOrder;
  Window** slot = nullptr;
};

// Loads window W if it is not loaded, and returns it.
template <class W>
W* load() {
  Window*& slot = detail::slotOf<W>();
  if (!slot) detail::adopt(slot, new W);
  return static_cast<W*>(slot);
}

// The loaded window W, or nullptr.
template <class W>
W* loaded() {
  return static_cast<W*>(detail::slotOf<W>());
}

// Loads window W if needed and shows it modeless.
template <class W>
void show() {
  load<W>()->showModeless();
}

// Unloads window W; nothing happens if it is not loaded.
template <class W>
void unload() {
  if (Window* window = detail::slotOf<W>()) window->unload();
}

}  // namespace WindowToolkit
