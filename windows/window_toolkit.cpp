#include "window_toolkit.h"

#include "address_file.h"

// The toolkit-free half of the adapter: which windows are loaded, and what a failure says.
namespace WindowToolkit {
namespace {

int loadedCount = 0;

}  // namespace

int loadedWindows() { return loadedCount; }

std::string failureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AddressFileError& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("処理を続けられませんでした（") + error.what() + "）。";
  } catch (...) {
    return "処理を続けられませんでした（原因のわからないエラーです）。";
  }
}

namespace detail {
void adopt(Window*& slot, Window* window) {
  window->finishLoading();
  window->slot = &slot;
  slot = window;
  ++loadedCount;
}
}  // namespace detail

Window::~Window() {
  if (slot) {
    *slot = nullptr;
    --loadedCount;
  }
  destroyNative();
}

void Window::unload() {
  if (!slot) return;
  *slot = nullptr;
  slot = nullptr;
  hideAndDestroyLater();
  if (--loadedCount == 0) endProgram();
}

}  // namespace WindowToolkit
