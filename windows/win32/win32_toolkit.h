#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

#include "window_toolkit.h"

// The Win32 backend's controls and what its tests reach through the toolkit-neutral header.
namespace WindowToolkit {

// A child window of a frame, with the name the window gave it.
class Control {
 public:
  virtual ~Control() = default;
  HWND handle = nullptr;
  std::string name;
};

class Button final : public Control {};
class TextBox final : public Control {};
class MultiLineTextBox final : public Control {};
class Label final : public Control {};

// The frame of window.
HWND FrameHandle(const Window* window);

// The control of window named name, or nullptr; and the name of a control, or "".
HWND ControlNamed(const Window* window, const char* name);
std::string NameOf(const Window* window, HWND control);

// What the message loop does with one message: dialog keys first (Tab, and Enter or Space on
// a button), then translation and dispatch.
void Deliver(MSG& message);

// Delivers every message waiting in the queue; returns the exit status if the program ended.
std::optional<int> DeliverWaiting();

// The font every control of a window at dpi is drawn with.
HFONT WindowFont(UINT dpi);

// The per-monitor DPI functions, which user32 has from Windows 10 version 1607 on. Where one is
// missing (null), the system's DPI stands in: every window then has it.
struct DpiFunctions {
  decltype(&::GetDpiForWindow) for_window = nullptr;
  decltype(&::GetDpiForSystem) for_system = nullptr;
  decltype(&::GetSystemMetricsForDpi) metrics = nullptr;
  decltype(&::AdjustWindowRectExForDpi) adjust = nullptr;
};

// Those user32 has, found when the program runs, not when it loads.
DpiFunctions SystemDpiFunctions();

// Sets the functions the backend calls from now on (the system's until then); returns the
// previous ones.
DpiFunctions UseDpiFunctions(const DpiFunctions& functions);

UINT DpiForSystem();
UINT DpiForWindow(HWND window);
int SystemMetricForDpi(int index, UINT dpi);
BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD extended_style, UINT dpi);

// UTF-8 and UTF-16; invalid UTF-8 becomes U+FFFD.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

}  // namespace WindowToolkit
