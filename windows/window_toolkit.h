#pragma once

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
  bool taskbar_entry;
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
int Run(int argc, char* argv[], const std::function<void()>& start);

// Shows text in the modal message box owned by window: OK only, no icon, "QIRO" in the title.
void ShowMessage(Window* window, const std::string& text);

// The window font's bounds, for the backends: the windows were drawn for a face whose full-width
// character fills a cell of kCellPixels at 96 dpi, and no text is larger than 13.5 points.
inline constexpr int kCellPixels = 16;
inline constexpr int kLargestFontTwips = 270;

// Ends the program's event loop with exit status 0, whatever windows are loaded.
void EndProgram();

// How many windows are loaded now.
int LoadedWindows();

// The failure guard, for the backends to run every handler in: a failure that leaves handler is
// shown in the message box over window and goes no further, even when the box cannot be shown.
// Returns whether handler ran to its end.
bool RunGuarded(Window* window, const std::function<void()>& handler);

namespace Detail {
template <class W>
Window*& SlotOf() {
  static Window* loaded = nullptr;
  return loaded;
}
void Adopt(Window*& slot, Window* window);
}  // namespace Detail

// A top-level window of the program; each kind exists at most once (see Load()).
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the window modeless; one already up is brought to the front as it is.
  void ShowModeless();

  // Hides the window now and destroys it once the running handler has returned; the program
  // ends when no window is left loaded.
  void Unload();

  virtual ~Window();

  // The backend's side of the window; for the backend and its tests.
  NativeWindow* Native() const { return native_window_; }

 protected:
  explicit Window(const Frame& frame);

  Button* AddButton(const char* name, const char* caption, Place place, int tab_index);
  // A box is named by its label, made before it: a screen reader reads the box by the label's
  // caption. max_length counts characters; 0 means no limit.
  TextBox* AddTextBox(const char* name, Label* label, Place place, int tab_index,
                      int max_length = 0);
  // Named by its label as a TextBox is; Enter starts a new line; no scroll bars.
  MultiLineTextBox* AddMultiLineTextBox(const char* name, Label* label, Place place, int tab_index);
  // A caption label is read by its text. A label that shows a value is read by what it shows,
  // and row_caption, the caption label of its row, is given to it as its label.
  Label* AddLabel(const char* name, const char* caption, Place place, Label* row_caption = nullptr);

  // Runs handler on every Click of button, inside the failure guard.
  template <class W>
  void OnClick(Button* button, void (W::*handler)()) {
    ConnectClick(button, [this, handler] { (static_cast<W*>(this)->*handler)(); });
  }

  // Texts as UTF-8; a multi-line box's line breaks are CR LF.
  static std::string Text(const TextBox* box);
  static std::string Text(const MultiLineTextBox* box);
  static void SetText(TextBox* box, const std::string& text);
  static void SetText(MultiLineTextBox* box, const std::string& text);
  static void SetCaption(Label* label, const std::string& caption);

  // For a box of digits and hyphens: the input method is off each time the box takes the focus,
  // so digits come in half-width. The user may switch it on, and nothing typed is refused.
  static void PreferLatinDigits(TextBox* box);

 private:
  friend void Detail::Adopt(Window*&, Window*);
  friend class NativeWindow;

  // The backend's part of loading, unloading and destroying.
  void FinishLoading();
  void HideAndDestroyLater();
  void DestroyNative();
  void ConnectClick(Button* button, std::function<void()> handler);

  NativeWindow* native_window_ = nullptr;
  Window** slot_ = nullptr;
};

// Loads window W if it is not loaded, and returns it.
template <class W>
W* Load() {
  Window*& slot = Detail::SlotOf<W>();
  if (!slot) Detail::Adopt(slot, new W);
  return static_cast<W*>(slot);
}

// The loaded window W, or nullptr.
template <class W>
W* Loaded() {
  return static_cast<W*>(Detail::SlotOf<W>());
}

// Loads window W if needed and shows it modeless.
template <class W>
void Show() {
  Load<W>()->ShowModeless();
}

// Unloads window W; nothing happens if it is not loaded.
template <class W>
void Unload() {
  if (Window* window = Detail::SlotOf<W>()) window->Unload();
}

}  // namespace WindowToolkit
