#include "win32_toolkit.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "window_text.h"

namespace Driver {
namespace {

using WindowToolkit::FrameHandle;
using WindowToolkit::WindowText;

HWND Control(const WindowToolkit::Window* window, const char* name) {
  HWND found = WindowToolkit::ControlNamed(window, name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool IsFrame(HWND window) { return ClassName(window) == L"QiroWindow"; }

LONG Style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

// Delivers what is waiting, leaving a request to end for RunProgram to see.
void Pump() {
  if (const std::optional<int> status = WindowToolkit::DeliverWaiting()) PostQuitMessage(*status);
}

// Queues a key as the keyboard does and lets the message loop take it, dialog keys and all.
void Key(HWND target, UINT vk) {
  PostMessageW(target, WM_KEYDOWN, vk, 1);
  PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
  Pump();
}

// The control with the focus in window, or the frame itself.
HWND FocusIn(const WindowToolkit::Window* window) {
  HWND focus = GetFocus();
  return focus && IsChild(FrameHandle(window), focus) ? focus : FrameHandle(window);
}

std::optional<Message>* watched_message = nullptr;

BOOL CALLBACK Blocked(HWND window, LPARAM all_blocked) {
  if (IsFrame(window) && IsWindowVisible(window) && IsWindowEnabled(window)) {
    *reinterpret_cast<bool*>(all_blocked) = false;
  }
  return TRUE;
}

BOOL CALLBACK ReadChild(HWND child, LPARAM seen) {
  auto* message = reinterpret_cast<Message*>(seen);
  if (!(Style(child) & WS_VISIBLE)) return TRUE;
  const std::wstring type = ClassName(child);
  if (type == L"Static") {
    if ((Style(child) & SS_TYPEMASK) == SS_ICON) {
      message->icon = message->icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (const std::wstring text = WindowText(child); !text.empty()) {
      message->text = WindowToolkit::Utf8(text);
    }
  } else if (type == L"Button") {
    message->buttons.push_back(GetDlgCtrlID(child) == IDOK ? "OK" : "other");
  }
  return TRUE;
}

// Reads the message box as it is about to be activated, and presses its OK.
LRESULT CALLBACK MessageBoxWatch(int code, WPARAM wparam, LPARAM lparam) {
  HWND box = reinterpret_cast<HWND>(wparam);
  if (code == HCBT_ACTIVATE && watched_message && !*watched_message &&
      ClassName(box) == L"#32770") {
    Message seen{};
    seen.title = WindowToolkit::Utf8(WindowText(box));
    EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(&seen));
    if (HWND owner = GetWindow(box, GW_OWNER))
      seen.owner_caption = WindowToolkit::Utf8(WindowText(owner));
    seen.other_windows_blocked = true;
    EnumThreadWindows(GetCurrentThreadId(), Blocked,
                      reinterpret_cast<LPARAM>(&seen.other_windows_blocked));
    *watched_message = seen;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::vector<std::string> hidden;

LRESULT CALLBACK HideWatch(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_SHOWWINDOW && !sent->wParam && IsFrame(sent->hwnd)) {
    hidden.push_back(WindowToolkit::Utf8(WindowText(sent->hwnd)));
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

int IconSize(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

HFONT FontOf(HWND window) {
  return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

}  // namespace

int RunProgram(const std::function<void()>& steps) {
  steps();
  return WindowToolkit::DeliverWaiting().value_or(kStillRunning);
}

void Settle() { Pump(); }

std::optional<Message> DismissingMessage(const std::function<void()>& action) {
  std::optional<Message> seen;
  watched_message = &seen;
  HHOOK hook = SetWindowsHookExW(WH_CBT, MessageBoxWatch, nullptr, GetCurrentThreadId());
  action();
  UnhookWindowsHookEx(hook);
  watched_message = nullptr;
  return seen;
}

Rect ClientArea(const WindowToolkit::Window* window) {
  RECT area{};
  GetClientRect(FrameHandle(window), &area);
  POINT origin{0, 0};
  ClientToScreen(FrameHandle(window), &origin);
  return {origin.x, origin.y, area.right, area.bottom};
}

Rect Place(const WindowToolkit::Window* window, const char* name) {
  RECT area{};
  GetWindowRect(Control(window, name), &area);
  MapWindowPoints(nullptr, FrameHandle(window), reinterpret_cast<POINT*>(&area), 2);
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

bool ChangeDpi(const WindowToolkit::Window* window, int dpi) {
  RECT suggested{};
  GetWindowRect(FrameHandle(window), &suggested);
  SendMessageW(FrameHandle(window), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
  return true;
}

std::string Caption(const WindowToolkit::Window* window) {
  return WindowToolkit::Utf8(WindowText(FrameHandle(window)));
}

bool IsVisible(const WindowToolkit::Window* window) { return IsWindowVisible(FrameHandle(window)); }

bool AcceptsInput(const WindowToolkit::Window* window) {
  return IsWindowEnabled(FrameHandle(window));
}

FrameStyle FrameStyleOf(const WindowToolkit::Window* window) {
  HWND frame = FrameHandle(window);
  const LONG frame_style = Style(frame);
  const LONG extended = GetWindowLongW(frame, GWL_EXSTYLE);
  FrameStyle seen{};
  seen.caption = (frame_style & WS_CAPTION) == WS_CAPTION;
  seen.close_box = (frame_style & WS_SYSMENU) && !(GetClassLongW(frame, GCL_STYLE) & CS_NOCLOSE);
  seen.minimize_box = frame_style & WS_MINIMIZEBOX;
  seen.maximize_box = frame_style & WS_MAXIMIZEBOX;
  seen.resizable = frame_style & WS_THICKFRAME;
  // The shell gives a button to a window that has no owner or asks for one, unless it is a
  // tool window.
  seen.taskbar_entry = (!GetWindow(frame, GW_OWNER) || (extended & WS_EX_APPWINDOW)) &&
                       !(extended & WS_EX_TOOLWINDOW);
  for (WPARAM which : {ICON_BIG, ICON_SMALL}) {
    seen.icon_sizes.push_back(
        IconSize(reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, which, 0))));
  }
  return seen;
}

bool OwnedBy(const WindowToolkit::Window* window, const WindowToolkit::Window* owner) {
  return GetWindow(FrameHandle(window), GW_OWNER) == FrameHandle(owner);
}

void Close(const WindowToolkit::Window* window) {
  SendMessageW(FrameHandle(window), WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::function<bool()> Existence(const WindowToolkit::Window* window) {
  HWND frame = FrameHandle(window);
  return [frame] { return IsWindow(frame) != FALSE; };
}

std::string Text(const WindowToolkit::Window* window, const char* name) {
  return Replaced(WindowToolkit::Utf8(WindowText(Control(window, name))), "\r\n", "\n");
}

void SetText(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  SetWindowTextW(Control(window, name), WindowToolkit::Wide(Replaced(text, "\n", "\r\n")).c_str());
}

void Type(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  HWND box = Control(window, name);
  for (const wchar_t unit : WindowToolkit::Wide(text)) {
    if (unit == L'\n') {
      Key(box, VK_RETURN);
    } else {
      // What an input method sends once a character is committed.
      SendMessageW(box, WM_CHAR, unit, 1);
    }
  }
}

void Click(const WindowToolkit::Window* window, const char* name) {
  SendMessageW(Control(window, name), BM_CLICK, 0, 0);
}

void Press(const WindowToolkit::Window* window, const char* name) {
  HWND button = Control(window, name);
  SendMessageW(FrameHandle(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void PressTab(const WindowToolkit::Window* window) { Key(FocusIn(window), VK_TAB); }

void PressEscape(const WindowToolkit::Window* window) { Key(FocusIn(window), VK_ESCAPE); }

std::string Focused(const WindowToolkit::Window* window) {
  return WindowToolkit::NameOf(window, GetFocus());
}

void SetFocus(const WindowToolkit::Window* window, const char* name) {
  ::SetFocus(Control(window, name));
}

int ShownLines(const WindowToolkit::Window* window, const char* name) {
  HWND shown = Control(window, name);
  if (ClassName(shown) == L"Edit")
    return static_cast<int>(SendMessageW(shown, EM_GETLINECOUNT, 0, 0));
  RECT area{};
  GetClientRect(shown, &area);
  HDC dc = GetDC(shown);
  const HGDIOBJ before = SelectObject(dc, FontOf(shown));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring text = WindowText(shown);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, before);
  ReleaseDC(shown, dc);
  return (area.bottom - area.top) / metrics.tmHeight;
}

bool HasScrollBars(const WindowToolkit::Window* window, const char* name) {
  return Style(Control(window, name)) & (WS_VSCROLL | WS_HSCROLL);
}

Size CaptionSize(const WindowToolkit::Window* window, const char* name) {
  HWND shown = Control(window, name);
  HDC dc = GetDC(shown);
  const HGDIOBJ before = SelectObject(dc, FontOf(shown));
  const std::wstring text = WindowText(shown);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(shown, dc);
  return {size.cx, metrics.tmHeight};
}

bool DrawnInTheWindowFont(const WindowToolkit::Window* window, const char* name) {
  HFONT expected = WindowToolkit::WindowFont(GetDpiForWindow(FrameHandle(window)));
  return FontOf(Control(window, name)) == expected;
}

// As a screen reader names a standard control: a box by the label created just before it,
// anything else by its own text.
std::string AccessibleName(const WindowToolkit::Window* window, const char* name) {
  HWND named = Control(window, name);
  if (ClassName(named) == L"Edit") {
    HWND before = GetWindow(named, GW_HWNDPREV);
    return before && ClassName(before) == L"Static" ? WindowToolkit::Utf8(WindowText(before)) : "";
  }
  return Replaced(WindowToolkit::Utf8(WindowText(named)), "\r\n", "\n");
}

bool IsDefaultButton(const WindowToolkit::Window* window, const char* name) {
  HWND button = Control(window, name);
  // A focused push button is drawn as the default one while it has the focus.
  return (Style(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && GetFocus() != button;
}

bool TakesFocus(const WindowToolkit::Window* window, const char* name) {
  return Style(Control(window, name)) & WS_TABSTOP;
}

void StartHideLog() {
  static HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, HideWatch, nullptr, GetCurrentThreadId());
  (void)hook;
  hidden.clear();
}

std::vector<std::string> HiddenCaptions() { return hidden; }

}  // namespace Driver

int main(int argc, char* argv[]) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  ::testing::InitGoogleTest(&argc, argv);
  // Wine without an X display makes no window; the status tells ctest the suite was skipped.
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) {
    std::fputs("no window system: the window tests are skipped\n", stderr);
    return 77;
  }
  DestroyWindow(window);
  return RUN_ALL_TESTS();
}
