#include "win32_toolkit.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"

namespace Driver {
namespace {

using WindowToolkit::handle;

HWND control(const WindowToolkit::Window* window, const char* name) {
  HWND found = WindowToolkit::controlNamed(window, name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

std::wstring className(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring windowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool isFrame(HWND window) { return className(window) == L"QiroWindow"; }

LONG style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

// Delivers what is waiting, leaving a request to end for runProgram to see.
void pump() {
  if (const std::optional<int> status = WindowToolkit::deliverWaiting()) PostQuitMessage(*status);
}

// Sends a key as the message loop would receive it from the keyboard.
void key(HWND target, UINT vk) {
  MSG down{target, WM_KEYDOWN, vk, 1, 0, {}};
  WindowToolkit::deliver(down);
  MSG up{target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001), 0, {}};
  WindowToolkit::deliver(up);
  pump();
}

std::optional<Message>* watchedMessage = nullptr;

BOOL CALLBACK blocked(HWND window, LPARAM allBlocked) {
  if (isFrame(window) && IsWindowVisible(window) && IsWindowEnabled(window)) {
    *reinterpret_cast<bool*>(allBlocked) = false;
  }
  return TRUE;
}

BOOL CALLBACK readChild(HWND child, LPARAM seen) {
  auto* message = reinterpret_cast<Message*>(seen);
  if (!(style(child) & WS_VISIBLE)) return TRUE;
  const std::wstring type = className(child);
  if (type == L"Static") {
    if ((style(child) & SS_TYPEMASK) == SS_ICON) {
      message->icon = message->icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (const std::wstring text = windowText(child); !text.empty()) {
      message->text = WindowToolkit::utf8(text);
    }
  } else if (type == L"Button") {
    message->buttons.push_back(GetDlgCtrlID(child) == IDOK ? "OK" : "other");
  }
  return TRUE;
}

// Reads the message box as it is about to be activated, and presses its OK.
LRESULT CALLBACK messageBoxWatch(int code, WPARAM wParam, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && watchedMessage && !*watchedMessage && className(box) == L"#32770") {
    Message seen{};
    seen.title = WindowToolkit::utf8(windowText(box));
    EnumChildWindows(box, readChild, reinterpret_cast<LPARAM>(&seen));
    if (HWND owner = GetWindow(box, GW_OWNER))
      seen.ownerCaption = WindowToolkit::utf8(windowText(owner));
    seen.otherWindowsBlocked = true;
    EnumThreadWindows(GetCurrentThreadId(), blocked,
                      reinterpret_cast<LPARAM>(&seen.otherWindowsBlocked));
    *watchedMessage = seen;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::vector<std::string> hidden;

LRESULT CALLBACK hideWatch(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_SHOWWINDOW && !sent->wParam && isFrame(sent->hwnd)) {
    hidden.push_back(WindowToolkit::utf8(windowText(sent->hwnd)));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int iconSize(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

HFONT fontOf(HWND window) {
  return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

}  // namespace

int runProgram(const std::function<void()>& steps) {
  steps();
  return WindowToolkit::deliverWaiting().value_or(kStillRunning);
}

void settle() { pump(); }

std::optional<Message> dismissingMessage(const std::function<void()>& action) {
  std::optional<Message> seen;
  watchedMessage = &seen;
  HHOOK hook = SetWindowsHookExW(WH_CBT, messageBoxWatch, nullptr, GetCurrentThreadId());
  action();
  UnhookWindowsHookEx(hook);
  watchedMessage = nullptr;
  return seen;
}

Rect clientArea(const WindowToolkit::Window* window) {
  RECT area{};
  GetClientRect(handle(window), &area);
  POINT origin{0, 0};
  ClientToScreen(handle(window), &origin);
  return {origin.x, origin.y, area.right, area.bottom};
}

Rect place(const WindowToolkit::Window* window, const char* name) {
  RECT area{};
  GetWindowRect(control(window, name), &area);
  MapWindowPoints(nullptr, handle(window), reinterpret_cast<POINT*>(&area), 2);
  return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

bool changeDpi(const WindowToolkit::Window* window, int dpi) {
  RECT suggested{};
  GetWindowRect(handle(window), &suggested);
  SendMessageW(handle(window), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
  return true;
}

std::string caption(const WindowToolkit::Window* window) {
  return WindowToolkit::utf8(windowText(handle(window)));
}

bool isVisible(const WindowToolkit::Window* window) { return IsWindowVisible(handle(window)); }

bool acceptsInput(const WindowToolkit::Window* window) { return IsWindowEnabled(handle(window)); }

FrameStyle frameStyle(const WindowToolkit::Window* window) {
  HWND frame = handle(window);
  const LONG frameStyle = style(frame);
  const LONG extended = GetWindowLongW(frame, GWL_EXSTYLE);
  FrameStyle seen{};
  seen.caption = (frameStyle & WS_CAPTION) == WS_CAPTION;
  seen.closeBox = (frameStyle & WS_SYSMENU) && !(GetClassLongW(frame, GCL_STYLE) & CS_NOCLOSE);
  seen.minimizeBox = frameStyle & WS_MINIMIZEBOX;
  seen.maximizeBox = frameStyle & WS_MAXIMIZEBOX;
  seen.resizable = frameStyle & WS_THICKFRAME;
  // The shell gives a button to a window that has no owner or asks for one, unless it is a
  // tool window.
  seen.taskbarEntry = (!GetWindow(frame, GW_OWNER) || (extended & WS_EX_APPWINDOW)) &&
                      !(extended & WS_EX_TOOLWINDOW);
  for (WPARAM which : {ICON_BIG, ICON_SMALL}) {
    seen.iconSizes.push_back(
        iconSize(reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, which, 0))));
  }
  return seen;
}

bool ownedBy(const WindowToolkit::Window* window, const WindowToolkit::Window* owner) {
  return GetWindow(handle(window), GW_OWNER) == handle(owner);
}

void close(const WindowToolkit::Window* window) {
  SendMessageW(handle(window), WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::function<bool()> existence(const WindowToolkit::Window* window) {
  HWND frame = handle(window);
  return [frame] { return IsWindow(frame) != FALSE; };
}

std::string text(const WindowToolkit::Window* window, const char* name) {
  return replaced(WindowToolkit::utf8(windowText(control(window, name))), "\r\n", "\n");
}

void setText(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  SetWindowTextW(control(window, name), WindowToolkit::wide(replaced(text, "\n", "\r\n")).c_str());
}

void type(const WindowToolkit::Window* window, const char* name, const std::string& text) {
  HWND box = control(window, name);
  for (const wchar_t unit : WindowToolkit::wide(text)) {
    if (unit == L'\n') {
      key(box, VK_RETURN);
    } else {
      // What an input method sends once a character is committed.
      SendMessageW(box, WM_CHAR, unit, 1);
    }
  }
}

void click(const WindowToolkit::Window* window, const char* name) {
  SendMessageW(control(window, name), BM_CLICK, 0, 0);
}

void press(const WindowToolkit::Window* window, const char* name) {
  HWND button = control(window, name);
  SendMessageW(handle(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void pressTab(const WindowToolkit::Window* window) {
  HWND focus = GetFocus();
  key(focus && IsChild(handle(window), focus) ? focus : handle(window), VK_TAB);
}

std::string focused(const WindowToolkit::Window* window) {
  return WindowToolkit::nameOf(window, GetFocus());
}

void setFocus(const WindowToolkit::Window* window, const char* name) {
  SetFocus(control(window, name));
}

int shownLines(const WindowToolkit::Window* window, const char* name) {
  HWND shown = control(window, name);
  if (className(shown) == L"Edit")
    return static_cast<int>(SendMessageW(shown, EM_GETLINECOUNT, 0, 0));
  RECT area{};
  GetClientRect(shown, &area);
  HDC dc = GetDC(shown);
  const HGDIOBJ before = SelectObject(dc, fontOf(shown));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring text = windowText(shown);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, before);
  ReleaseDC(shown, dc);
  return (area.bottom - area.top) / metrics.tmHeight;
}

bool hasScrollBars(const WindowToolkit::Window* window, const char* name) {
  return style(control(window, name)) & (WS_VSCROLL | WS_HSCROLL);
}

Size captionSize(const WindowToolkit::Window* window, const char* name) {
  HWND shown = control(window, name);
  HDC dc = GetDC(shown);
  const HGDIOBJ before = SelectObject(dc, fontOf(shown));
  const std::wstring text = windowText(shown);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(shown, dc);
  return {size.cx, metrics.tmHeight};
}

bool drawnInTheWindowFont(const WindowToolkit::Window* window, const char* name) {
  HFONT expected = WindowToolkit::windowFont(GetDpiForWindow(handle(window)));
  return fontOf(control(window, name)) == expected;
}

// As a screen reader names a standard control: a box by the label created just before it,
// anything else by its own text.
std::string accessibleName(const WindowToolkit::Window* window, const char* name) {
  HWND named = control(window, name);
  if (className(named) == L"Edit") {
    HWND before = GetWindow(named, GW_HWNDPREV);
    return before && className(before) == L"Static" ? WindowToolkit::utf8(windowText(before)) : "";
  }
  return WindowToolkit::utf8(windowText(named));
}

bool isDefaultButton(const WindowToolkit::Window* window, const char* name) {
  HWND button = control(window, name);
  // A focused push button is drawn as the default one while it has the focus.
  return (style(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && GetFocus() != button;
}

bool takesFocus(const WindowToolkit::Window* window, const char* name) {
  return style(control(window, name)) & WS_TABSTOP;
}

void startHideLog() {
  static HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, hideWatch, nullptr, GetCurrentThreadId());
  (void)hook;
  hidden.clear();
}

std::vector<std::string> hiddenCaptions() { return hidden; }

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
