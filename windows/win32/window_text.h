#pragma once

#include <windows.h>

#include <string>

// The whole text of a window or control, for the backend, its tests and the probe that drives
// the program from outside.
namespace WindowToolkit {

inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace WindowToolkit
