#include "win32_toolkit.h"

namespace WindowToolkit {

namespace {

template <class Function>
Function Find(HMODULE module, const char* name) {
  // GetProcAddress gives every function the one type FARPROC; this is the documented way back.
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

DpiFunctions& Current() {
  static DpiFunctions functions = SystemDpiFunctions();
  return functions;
}

// The DPI of the screen, which every window has where the system knows no per-monitor DPI.
UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

DpiFunctions SystemDpiFunctions() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  DpiFunctions functions;
  functions.for_window = Find<decltype(functions.for_window)>(user32, "GetDpiForWindow");
  functions.for_system = Find<decltype(functions.for_system)>(user32, "GetDpiForSystem");
  functions.metrics = Find<decltype(functions.metrics)>(user32, "GetSystemMetricsForDpi");
  functions.adjust = Find<decltype(functions.adjust)>(user32, "AdjustWindowRectExForDpi");
  return functions;
}

DpiFunctions UseDpiFunctions(const DpiFunctions& functions) {
  const DpiFunctions before = Current();
  Current() = functions;
  return before;
}

UINT DpiForSystem() {
  const UINT dpi = Current().for_system ? Current().for_system() : 0;
  return dpi ? dpi : ScreenDpi();
}

UINT DpiForWindow(HWND window) {
  const UINT dpi = Current().for_window ? Current().for_window(window) : 0;
  return dpi ? dpi : DpiForSystem();
}

int SystemMetricForDpi(int index, UINT dpi) {
  if (Current().metrics) return Current().metrics(index, dpi);
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(DpiForSystem()));
}

BOOL AdjustWindowRectForDpi(RECT* rect, DWORD style, DWORD extended_style, UINT dpi) {
  if (Current().adjust) return Current().adjust(rect, style, FALSE, extended_style, dpi);
  // Without the per-monitor functions the system draws every frame at its own DPI.
  return AdjustWindowRectEx(rect, style, FALSE, extended_style);
}

}  // namespace WindowToolkit
