#include "win32_toolkit.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qiro_version.h"
#include "resource_ids.h"
#include "window_text.h"

namespace WindowToolkit {

// A frame's side of a window: its controls in twips, its DPI, and the window it destroys with
// itself.
class NativeWindow {
 public:
  struct Child {
    std::unique_ptr<Control> control;
    Place place;
    int tab_index;                 // -1 for a label, which never takes the focus
    const Label* label = nullptr;  // the label that names a box
    std::function<void()> click;
    // A box's own input context, closed whenever the box takes the focus; the other boxes
    // share the thread's, which keeps the state the user gave it.
    HIMC input_context = nullptr;
  };

  static NativeWindow* Of(HWND frame);
  static LRESULT CALLBACK Procedure(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void PlaceControls();
  void Click(HWND button);
  void Focused(HWND box);

  HWND hwnd = nullptr;
  Window* owner = nullptr;
  Frame frame{};
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  std::vector<Child> children;
};

namespace {

constexpr wchar_t kFrameClass[] = L"QiroWindow";
// Posted by unload; the frame is destroyed when the handler that unloaded it has returned.
constexpr UINT kDestroyLater = WM_APP + 1;
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL, which no button answers

constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

int Scaled(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), 1440); }

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Moves and sizes a frame so that its client area covers area exactly, whatever borders and
// caption the system draws around it at this DPI.
void PlaceClientArea(HWND frame, const RECT& area) {
  RECT outer{};
  RECT inner{};
  GetWindowRect(frame, &outer);
  GetClientRect(frame, &inner);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  if (origin.x == area.left && origin.y == area.top && inner.right == area.right - area.left &&
      inner.bottom == area.bottom - area.top) {
    return;
  }
  const int extra_width = (outer.right - outer.left) - inner.right;
  const int extra_height = (outer.bottom - outer.top) - inner.bottom;
  SetWindowPos(frame, nullptr, area.left - (origin.x - outer.left),
               area.top - (origin.y - outer.top), area.right - area.left + extra_width,
               area.bottom - area.top + extra_height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame's outer rectangle at dpi for a client area of frame's twips.
RECT OuterRect(const Frame& frame, UINT dpi, RECT* client) {
  const int left = Scaled(frame.left, dpi);
  const int top = Scaled(frame.top, dpi);
  RECT outer{left, top, left + Scaled(frame.width, dpi), top + Scaled(frame.height, dpi)};
  *client = outer;
  AdjustWindowRectForDpi(&outer, kFrameStyle, 0, dpi);
  return outer;
}

HICON ProgramIcon(int size) {
  return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(QIRO_ICON), IMAGE_ICON, size,
                                       size, LR_DEFAULTCOLOR | LR_SHARED));
}

ATOM FrameClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = NativeWindow::Procedure;
    // The dialog manager's data: without it Tab stalls in a multi-line box and the focus is
    // not given back after the message box.
    type.cbWndExtra = DLGWINDOWEXTRA;
    type.hInstance = Instance();
    type.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    type.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = kFrameClass;
    return RegisterClassExW(&type);
  }();
  return atom;
}

bool IsFrame(HWND window) {
  return window && GetClassLongPtrW(window, GCW_ATOM) == static_cast<ULONG_PTR>(FrameClass());
}

// Entry and browse windows are owned by this window, which is never shown, so that they have no
// taskbar button yet stay independent of the menu.
HWND HiddenOwner() {
  static const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                            nullptr, Instance(), nullptr);
  return owner;
}

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The first of the Japanese user-interface faces the system has; empty lets the font mapper
// choose a face for the Shift JIS character set.
const std::wstring& JapaneseFace() {
  static const std::wstring face = [] {
    HDC screen = GetDC(nullptr);
    std::wstring chosen;
    for (const wchar_t* candidate : {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic"}) {
      LOGFONTW wanted{};
      wanted.lfCharSet = SHIFTJIS_CHARSET;
      std::wstring(candidate).copy(wanted.lfFaceName, LF_FACESIZE - 1);
      bool found = false;
      EnumFontFamiliesExW(screen, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
      if (found) {
        chosen = candidate;
        break;
      }
    }
    ReleaseDC(nullptr, screen);
    return chosen;
  }();
  return face;
}

HFONT MakeFont(int pixel_height) {
  LOGFONTW font{};
  font.lfHeight = -pixel_height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  JapaneseFace().copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// Whether a full-width character of font fits a cell of cell pixels, advance and depth both.
bool FitsCell(HDC dc, HFONT font, int cell) {
  const HGDIOBJ before = SelectObject(dc, font);
  const wchar_t wide_character = 0x56FD;  // 国
  SIZE advance{};
  TEXTMETRICW metrics{};
  GLYPHMETRICS glyph{};
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  const bool measured =
      GetTextExtentPoint32W(dc, &wide_character, 1, &advance) && GetTextMetricsW(dc, &metrics) &&
      GetGlyphOutlineW(dc, wide_character, GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR;
  SelectObject(dc, before);
  const int below = static_cast<int>(glyph.gmBlackBoxY) - glyph.gmptGlyphOrigin.y;
  return measured && advance.cx <= cell && metrics.tmAscent + below < cell;
}

HFONT FittingFont(UINT dpi) {
  const int cell = MulDiv(kCellPixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  const int smallest = MulDiv(8, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  HDC screen = GetDC(nullptr);
  HFONT font = nullptr;
  for (int size = Scaled(kLargestFontTwips, dpi); !font; --size) {
    font = MakeFont(size);
    if (size > smallest && !FitsCell(screen, font, cell)) {
      DeleteObject(font);
      font = nullptr;
    }
  }
  ReleaseDC(nullptr, screen);
  return font;
}

// Shows, for the message box, that the program takes no other input: the other frames are
// disabled while it is up, as the owner is by the box itself.
class OtherFramesDisabled {
 public:
  explicit OtherFramesDisabled(HWND owner) : owner(owner) {
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
  }
  ~OtherFramesDisabled() {
    for (HWND frame : disabled) EnableWindow(frame, TRUE);
  }
  OtherFramesDisabled(const OtherFramesDisabled&) = delete;
  OtherFramesDisabled& operator=(const OtherFramesDisabled&) = delete;

 private:
  static BOOL CALLBACK Disable(HWND window, LPARAM self) {
    auto* me = reinterpret_cast<OtherFramesDisabled*>(self);
    if (window != me->owner && IsFrame(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      me->disabled.push_back(window);
    }
    return TRUE;
  }

  HWND owner;
  std::vector<HWND> disabled;
};

NativeWindow::Child& AddChild(NativeWindow* frame, std::unique_ptr<Control> control,
                              const wchar_t* type, DWORD style, DWORD extended_style,
                              const char* name, const std::string& text, Place place,
                              int tab_index) {
  const int id = kFirstControlId + static_cast<int>(frame->children.size());
  control->name = name;
  const UINT dpi = frame->dpi;
  // Made in place: a move afterwards costs each control another round of position messages.
  control->handle =
      CreateWindowExW(extended_style, type, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                      Scaled(place.left, dpi), Scaled(place.top, dpi), Scaled(place.width, dpi),
                      Scaled(place.height, dpi), frame->hwnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  SendMessageW(control->handle, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(dpi)), FALSE);
  frame->children.push_back({std::move(control), place, tab_index, nullptr, {}});
  return frame->children.back();
}

template <class T>
T* AddControl(NativeWindow* frame, const wchar_t* type, DWORD style, DWORD extended_style,
              const char* name, const std::string& text, Place place, int tab_index) {
  return static_cast<T*>(AddChild(frame, std::make_unique<T>(), type, style, extended_style, name,
                                  text, place, tab_index)
                             .control.get());
}

}  // namespace

NativeWindow* NativeWindow::Of(HWND frame) {
  return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
}

LRESULT CALLBACK NativeWindow::Procedure(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  // No exception may leave here into the system; a click's own failures are reported earlier.
  try {
    if (message == WM_NCCREATE) {
      auto* self =
          static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      self->hwnd = frame;
      SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      // Given before the system makes the frame's own window, which then draws them at once.
      const UINT dpi = DpiForWindow(frame);
      SendMessageW(frame, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(ProgramIcon(SystemMetricForDpi(SM_CXICON, dpi))));
      SendMessageW(frame, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(ProgramIcon(SystemMetricForDpi(SM_CXSMICON, dpi))));
    }
    if (NativeWindow* self = Of(frame)) return self->HandleMessage(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
  return DefDlgProcW(frame, message, wparam, lparam);
}

LRESULT NativeWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && lparam) Click(reinterpret_cast<HWND>(lparam));
      if (HIWORD(wparam) == EN_SETFOCUS) Focused(reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels show the window's background through them.
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DPICHANGED: {
      dpi = HIWORD(wparam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      PlaceControls();
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      POINT origin{0, 0};
      ClientToScreen(hwnd, &origin);
      PlaceClientArea(hwnd, {origin.x, origin.y, origin.x + Scaled(frame.width, dpi),
                             origin.y + Scaled(frame.height, dpi)});
      return 0;
    }
    case WM_CLOSE:
      if (owner) owner->Unload();
      return 0;
    case kDestroyLater:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      const LRESULT result = DefDlgProcW(hwnd, message, wparam, lparam);
      hwnd = nullptr;
      for (const Child& child : children) {
        if (child.input_context) ImmDestroyContext(child.input_context);
      }
      if (Window* window = std::exchange(owner, nullptr)) {
        window->native_window_ = nullptr;
        delete window;
      }
      delete this;
      return result;
    }
    default:
      return DefDlgProcW(hwnd, message, wparam, lparam);
  }
}

// Sets the font and every control's place for the frame's DPI.
void NativeWindow::PlaceControls() {
  HFONT font = WindowFont(dpi);
  for (const Child& child : children) {
    SendMessageW(child.control->handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowPos(child.control->handle, nullptr, Scaled(child.place.left, dpi),
                 Scaled(child.place.top, dpi), Scaled(child.place.width, dpi),
                 Scaled(child.place.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void NativeWindow::Click(HWND button) {
  for (const Child& child : children) {
    if (child.control->handle == button && child.click) {
      const std::function<void()> handler = child.click;  // the handler may unload the window
      RunGuarded(owner, handler);
      return;
    }
  }
}

void NativeWindow::Focused(HWND box) {
  for (const Child& child : children) {
    if (child.control->handle == box && child.input_context) {
      ImmSetOpenStatus(child.input_context, FALSE);
    }
  }
}

HFONT WindowFont(UINT dpi) {
  static std::map<UINT, HFONT> fonts;
  HFONT& font = fonts[dpi];
  if (!font) font = FittingFont(dpi);
  return font;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

HWND FrameHandle(const Window* window) {
  return window && window->Native() ? window->Native()->hwnd : nullptr;
}

HWND ControlNamed(const Window* window, const char* name) {
  if (!window || !window->Native()) return nullptr;
  for (const NativeWindow::Child& child : window->Native()->children) {
    if (child.control->name == name) return child.control->handle;
  }
  return nullptr;
}

std::string NameOf(const Window* window, HWND control) {
  if (!window || !window->Native() || !control) return {};
  for (const NativeWindow::Child& child : window->Native()->children) {
    if (child.control->handle == control) return child.control->name;
  }
  return {};
}

void Deliver(MSG& message) {
  HWND frame = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (IsFrame(frame)) {
    // Esc is no key of these windows: a multi-line box in a dialog closes its frame on it, and
    // input method users press it to cancel a conversion, often once too often.
    if ((message.message == WM_KEYDOWN || message.message == WM_CHAR) &&
        message.wParam == VK_ESCAPE) {
      return;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
      const LRESULT wants =
          SendMessageW(message.hwnd, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&message));
      // Enter presses the focused button as Space does.
      if (wants & DLGC_BUTTON) {
        SendMessageW(frame, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(message.hwnd)), BN_CLICKED),
                     reinterpret_cast<LPARAM>(message.hwnd));
        return;
      }
      // No button is a default button, whatever the dialog manager last marked as one.
      if (!(wants & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) return;
    }
    if (IsDialogMessageW(frame, &message)) return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

std::optional<int> DeliverWaiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    Deliver(message);
  }
  return std::nullopt;
}

int Run(int, char*[], const std::function<void()>& start) {
  // Held until the process ends: the installer and uninstaller wait while it exists.
  CreateMutexW(nullptr, FALSE, QIRO_RUNNING_MUTEX);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!RunGuarded(nullptr, start)) return 1;
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) Deliver(message);
  return got == -1 ? 1 : static_cast<int>(message.wParam);
}

void ShowMessage(Window* window, const std::string& text) {
  HWND owner = FrameHandle(window);
  const OtherFramesDisabled others(owner);
  MessageBoxW(owner, Wide(text).c_str(), L"QIRO", MB_OK | MB_SETFOREGROUND);
}

void EndProgram() { PostQuitMessage(0); }

Window::Window(const Frame& frame) : native_window_(new NativeWindow) {
  native_window_->owner = this;
  native_window_->frame = frame;
  // Made at its place for the system's DPI, which is the frame's unless it opens on another
  // monitor; every move after creation costs the frame a round of messages to the display.
  const UINT expected = DpiForSystem();
  RECT client{};
  RECT outer = OuterRect(frame, expected, &client);
  HWND created = CreateWindowExW(
      0, MAKEINTATOM(FrameClass()), Wide(frame.caption).c_str(), kFrameStyle, outer.left, outer.top,
      outer.right - outer.left, outer.bottom - outer.top,
      frame.taskbar_entry ? nullptr : HiddenOwner(), nullptr, Instance(), native_window_);
  if (!created) {
    delete std::exchange(native_window_, nullptr);
    throw std::runtime_error("CreateWindowExW failed");
  }
  const UINT dpi = DpiForWindow(created);
  native_window_->dpi = dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
  if (native_window_->dpi != expected) {
    outer = OuterRect(frame, native_window_->dpi, &client);
    SetWindowPos(created, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PlaceClientArea(created, client);
}

void Window::DestroyNative() {
  if (NativeWindow* frame = std::exchange(native_window_, nullptr)) {
    frame->owner = nullptr;
    DestroyWindow(frame->hwnd);  // deletes frame on WM_NCDESTROY
  }
}

void Window::FinishLoading() {
  // The dialog manager tabs in z-order, and a screen reader names a box by the label just before
  // it: first the labels that name no box, then the controls that take the focus in tab-index
  // order, each box after its label.
  std::vector<const Label*> box_labels;
  std::vector<const NativeWindow::Child*> stops;
  for (const NativeWindow::Child& child : native_window_->children) {
    if (child.label) box_labels.push_back(child.label);
    if (child.tab_index >= 0) stops.push_back(&child);
  }
  std::vector<HWND> order;
  for (const NativeWindow::Child& child : native_window_->children) {
    if (child.tab_index < 0 &&
        std::find(box_labels.begin(), box_labels.end(), child.control.get()) == box_labels.end()) {
      order.push_back(child.control->handle);
    }
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto* a, const auto* b) { return a->tab_index < b->tab_index; });
  for (const NativeWindow::Child* stop : stops) {
    if (stop->label) order.push_back(stop->label->handle);
    order.push_back(stop->control->handle);
  }
  for (HWND control : order) {
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Window::ShowModeless() {
  HWND frame = native_window_->hwnd;
  if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
  if (!IsWindowVisible(frame)) {
    ShowWindow(frame, SW_SHOW);
    if (HWND first = GetNextDlgTabItem(frame, nullptr, FALSE)) {
      SendMessageW(frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
  }
  SetForegroundWindow(frame);
}

void Window::HideAndDestroyLater() {
  ShowWindow(native_window_->hwnd, SW_HIDE);
  PostMessageW(native_window_->hwnd, kDestroyLater, 0, 0);
}

void Window::ConnectClick(Button* button, std::function<void()> handler) {
  for (NativeWindow::Child& child : native_window_->children) {
    if (child.control.get() == button) child.click = std::move(handler);
  }
}

Button* Window::AddButton(const char* name, const char* caption, Place place, int tab_index) {
  return AddControl<Button>(native_window_, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0, name,
                            caption, place, tab_index);
}

TextBox* Window::AddTextBox(const char* name, Label* label, Place place, int tab_index,
                            int max_length) {
  auto* box = AddControl<TextBox>(native_window_, WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP,
                                  WS_EX_CLIENTEDGE, name, "", place, tab_index);
  native_window_->children.back().label = label;
  // 0 lifts the system's limit of 32767 characters.
  SendMessageW(box->handle, EM_SETLIMITTEXT, static_cast<WPARAM>(max_length), 0);
  return box;
}

MultiLineTextBox* Window::AddMultiLineTextBox(const char* name, Label* label, Place place,
                                              int tab_index) {
  auto* box = AddControl<MultiLineTextBox>(
      native_window_, WC_EDITW, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP,
      WS_EX_CLIENTEDGE, name, "", place, tab_index);
  native_window_->children.back().label = label;
  SendMessageW(box->handle, EM_SETLIMITTEXT, 0, 0);
  return box;
}

// A static control is read by its own text, and its row's caption precedes it already.
Label* Window::AddLabel(const char* name, const char* caption, Place place, Label*) {
  return AddControl<Label>(native_window_, WC_STATICW, SS_LEFT | SS_NOPREFIX, 0, name, caption,
                           place, -1);
}

std::string Window::Text(const TextBox* box) { return Utf8(WindowText(box->handle)); }

std::string Window::Text(const MultiLineTextBox* box) { return Utf8(WindowText(box->handle)); }

void Window::SetText(TextBox* box, const std::string& text) {
  SetWindowTextW(box->handle, Wide(text).c_str());
}

void Window::SetText(MultiLineTextBox* box, const std::string& text) {
  SetWindowTextW(box->handle, Wide(text).c_str());
}

void Window::PreferLatinDigits(TextBox* box) {
  for (NativeWindow::Child& child : NativeWindow::Of(GetParent(box->handle))->children) {
    if (child.control.get() != box || child.input_context) continue;
    child.input_context = ImmCreateContext();
    if (child.input_context) ImmAssociateContext(box->handle, child.input_context);
  }
}

void Window::SetCaption(Label* label, const std::string& caption) {
  SetWindowTextW(label->handle, Wide(caption).c_str());
}

}  // namespace WindowToolkit
