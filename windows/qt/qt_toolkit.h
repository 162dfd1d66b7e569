#pragma once

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "window_toolkit.h"

// The Qt backend's controls and what its tests reach through the toolkit-neutral header.
namespace WindowToolkit {

class Button : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // Enter and keypad Enter press the focused button, as Space does.
  void keyPressEvent(QKeyEvent* event) override;
};

class TextBox : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
};

class MultiLineTextBox : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
};

class Label : public QLabel {
 public:
  using QLabel::QLabel;
};

// Twips to Qt's device-independent pixels (15 twips a pixel at 100 %).
int Pixels(int twips);

// The font of every window: a Japanese face at a size at which every caption fits.
QFont WindowFont();

// The icon of every window and of the program.
QIcon ProgramIcon();

// Prepares the application object: the program's name and icon, and no quitting behind the
// windows' backs (the windows count themselves).
void SetUpApplication();

// The platform plugin the program starts Qt on, when the user named none: the X display wherever
// there is one, Xwayland's too, since the compositor of a Wayland session ignores the places, the
// taskbar hint and the frame the windows ask for.
enum class Platform {
  kUsers,    // QT_QPA_PLATFORM or -platform names one: Qt takes it
  kXcb,      // DISPLAY is set
  kWayland,  // a Wayland display alone
  kNone,     // no display at all: the program says so and ends
};
Platform ChoosePlatform(int argc, const char* const argv[], const char* qpa_platform,
                        const char* display, const char* wayland_display);

// The top-level widget that shows window.
QWidget* Widget(const Window* window);

// Whether the window asked for a taskbar entry (elsewhere the skip-taskbar hint is set).
bool HasTaskbarEntry(const Window* window);

}  // namespace WindowToolkit
