#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "window_toolkit.h"

// Drives the real windows of either backend as a user would, in the test's own thread: controls
// are found by name, texts are UTF-8 with line breaks shown as "\n".
namespace Driver {

struct Rect {
  int left, top, width, height;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int width, height;
};

// What a message box showed before the test dismissed it.
struct Message {
  std::string title;
  std::string text;
  bool icon;
  std::vector<std::string> buttons;  // "OK" for an OK button, "other" for any other
  std::string owner_caption;         // the caption of the window that owns it
  bool other_windows_blocked;        // no other window of the program takes input while it is up
};

// What the frame of a window offers the user.
struct FrameStyle {
  bool caption, close_box, minimize_box, maximize_box, resizable, taskbar_entry;
  std::vector<int> icon_sizes;
};

constexpr int kStillRunning = -100;

// Runs steps inside the program's event loop; returns the exit status it ended with, or
// kStillRunning when the steps left the program running.
int RunProgram(const std::function<void()>& steps);

// Delivers what is waiting, destroying unloaded windows.
void Settle();

// Runs action; if that opens a message box, records it and presses its OK.
std::optional<Message> DismissingMessage(const std::function<void()>& action);

// The window's client area in screen pixels, and a control's place in it.
Rect ClientArea(const WindowToolkit::Window* window);
Rect Place(const WindowToolkit::Window* window, const char* control);

// Changes the window's DPI as moving it to another monitor does; false if the backend scales
// on its own.
bool ChangeDpi(const WindowToolkit::Window* window, int dpi);

std::string Caption(const WindowToolkit::Window* window);
bool IsVisible(const WindowToolkit::Window* window);
// Whether the window takes the user's input now.
bool AcceptsInput(const WindowToolkit::Window* window);
FrameStyle FrameStyleOf(const WindowToolkit::Window* window);
bool OwnedBy(const WindowToolkit::Window* window, const WindowToolkit::Window* owner);
// Presses the close box.
void Close(const WindowToolkit::Window* window);
// Whether the window's toolkit object still exists; checked after unloading.
std::function<bool()> Existence(const WindowToolkit::Window* window);

// A control's text: a box's contents, a label's or a button's caption.
std::string Text(const WindowToolkit::Window* window, const char* control);
// Replaces a box's text as a whole.
void SetText(const WindowToolkit::Window* window, const char* control, const std::string& text);
// Types into the control, character by character; "\n" presses Enter. Japanese goes in as an
// input method commits it.
void Type(const WindowToolkit::Window* window, const char* control, const std::string& text);
void Click(const WindowToolkit::Window* window, const char* control);
// Presses a button without moving the focus to it, as a keyboard shortcut would.
void Press(const WindowToolkit::Window* window, const char* control);
// Presses Tab in the window, where the focus is.
void PressTab(const WindowToolkit::Window* window);
// Presses Esc in the window, where the focus is.
void PressEscape(const WindowToolkit::Window* window);

// The name of the control with the focus in window, empty if none.
std::string Focused(const WindowToolkit::Window* window);
void SetFocus(const WindowToolkit::Window* window, const char* control);

// How many lines the control shows its text on.
int ShownLines(const WindowToolkit::Window* window, const char* control);
bool HasScrollBars(const WindowToolkit::Window* window, const char* control);
// The size of the control's caption drawn in its font, and whether that font is the window's.
Size CaptionSize(const WindowToolkit::Window* window, const char* control);
bool DrawnInTheWindowFont(const WindowToolkit::Window* window, const char* control);
// What a screen reader names the control by.
std::string AccessibleName(const WindowToolkit::Window* window, const char* control);
bool IsDefaultButton(const WindowToolkit::Window* window, const char* control);
bool TakesFocus(const WindowToolkit::Window* window, const char* control);

// Records, from now on, the captions of the program's windows in the order they are hidden.
void StartHideLog();
std::vector<std::string> HiddenCaptions();

}  // namespace Driver
