#include "window_toolkit.h"

#include <exception>
#include <new>

#include "address_file_error.h"

// The toolkit-free half of the adapter: which windows are loaded, and the failure guard.
namespace WindowToolkit {
namespace {

int loaded_count = 0;

// Only the address file's own messages are shown as they are: any other what() is a library's
// English, which the user cannot act on.
std::string FailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AddressFileError& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "メモリーが足りないため、処理を続けられませんでした。";
  } catch (...) {
    return "予期しないエラーのため、処理を続けられませんでした。";
  }
}

}  // namespace

int LoadedWindows() { return loaded_count; }

bool RunGuarded(Window* window, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    try {
      ShowMessage(window, FailureMessage(std::current_exception()));
    } catch (...) {
      // Not even the report could be made; the toolkit's event loop must still go on.
    }
    return false;
  }
}

namespace Detail {
void Adopt(Window*& slot, Window* window) {
  window->FinishLoading();
  window->slot_ = &slot;
  slot = window;
  ++loaded_count;
}
}  // namespace Detail

Window::~Window() {
  if (slot_) {
    *slot_ = nullptr;
    --loaded_count;
  }
  DestroyNative();
}

void Window::Unload() {
  if (!slot_) return;
  *slot_ = nullptr;
  slot_ = nullptr;
  HideAndDestroyLater();
  if (--loaded_count == 0) EndProgram();
}

}  // namespace WindowToolkit
