#pragma once

#include <exception>
#include <functional>
#include <string>

// What the windows need of the platform's window toolkit: frames and controls placed in twips,
// texts as UTF-8 with CR LF line breaks, the message box, window life and the failure guard
// around every Click. One backend per platform defines the controls and the native window.
namespace WindowToolkit {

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

class Button;
class TextBox;
class MultiLineTextBox;
class Label;
class NativeWindow;
class Window;

// Runs the program: start shows the first window, then events are delivered until the program
// ends. Returns the exit status.
int run(int argc, char* argv[], const std::function<void()>& start);

// Shows text in the modal message box owned by window: OK only, no icon, "QIRO" in the title.
void showMessage(Window* window, const std::string& text);

// Ends the program's event loop with exit status 0, whatever windows are loaded.
void endProgram();

// How many windows are loaded now.
int loadedWindows();

// The text the failure guard shows for the exception that left a handler.
std::string failureMessage(std::exception_ptr failure);

namespace detail {
template <class W>
Window*& slotOf() {
  static Window* loaded = nullptr;
  return loaded;
}
void adopt(Window*& slot, Window* window);
}  // namespace detail

// A top-level window of the program; each kind exists at most once (see load()).
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the window modeless; one already up is brought to the front as it is.
  void showModeless();

  // Hides the window now and destroys it once the running handler has returned; the program
  // ends when no window is left loaded.
  void unload();

  virtual ~Window();

  // The backend's side of the window; for the backend and its tests.
  NativeWindow* native() const { return nativeWindow; }

 protected:
  explicit Window(const Frame& frame);

  Button* addButton(const char* name, const char* caption, Place place, int tabIndex);
  // maxLength counts characters; 0 means no limit.
  TextBox* addTextBox(const char* name, const char* accessibleName, Place place, int tabIndex,
                      int maxLength = 0);
  // Enter starts a new line; no scroll bars.
  MultiLineTextBox* addMultiLineTextBox(const char* name, const char* accessibleName, Place place,
                                        int tabIndex);
  // accessibleName is for labels that show a value; a caption label is read by its text.
  Label* addLabel(const char* name, const char* caption, Place place,
                  const char* accessibleName = nullptr);

  // Runs handler on every Click of button, inside the failure guard.
  template <class W>
  void onClick(Button* button, void (W::*handler)()) {
    connectClick(button, [this, handler] { (static_cast<W*>(this)->*handler)(); });
  }

  // Texts as UTF-8; a multi-line box's line breaks are CR LF.
  static std::string text(const TextBox* box);
  static std::string text(const MultiLineTextBox* box);
  static void setText(TextBox* box, const std::string& text);
  static void setText(MultiLineTextBox* box, const std::string& text);
  static void setCaption(Label* label, const std::string& caption);

 private:
  friend void detail::adopt(Window*&, Window*);
  friend class NativeWindow;

  // The backend's part of loading, unloading and destroying.
  void finishLoading();
  void hideAndDestroyLater();
  void destroyNative();
  void connectClick(Button* button, std::function<void()> handler);

  NativeWindow* nativeWindow = nullptr;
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
