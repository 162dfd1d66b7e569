#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Starts the program named by the arguments on the X display in DISPLAY, prints the
// milliseconds from its start until its first top-level window holds painted pixels, and ends
// it. The display's root must be black (Xvfb -br) and no window manager may run, so a window
// is mapped straight onto the root and anything but black in it was painted by the program.
namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* r) {
  return Reply<T>(r, &std::free);
}

bool painted(xcb_connection_t* x, xcb_window_t window) {
  auto geometry = reply(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
  if (!geometry) return false;
  auto image = reply(xcb_get_image_reply(x,
                                         xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                       geometry->width, geometry->height, ~0u),
                                         nullptr));
  if (!image) return false;
  const uint8_t* data = xcb_get_image_data(image.get());
  const int length = xcb_get_image_data_length(image.get());
  for (int i = 0; i < length; ++i) {
    if (data[i] != 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_paint PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "first_paint: cannot open the display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &events);
  std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // selection in force

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }

  // Gives up when the program ends first or shows nothing within ten seconds.
  const auto deadline = start + std::chrono::seconds(10);
  const auto waiting = [&] {
    return std::chrono::steady_clock::now() < deadline && waitpid(child, nullptr, WNOHANG) == 0;
  };
  xcb_window_t window = XCB_NONE;
  while (window == XCB_NONE && !xcb_connection_has_error(x)) {
    auto event = reply(xcb_poll_for_event(x));
    if (!event) {
      if (!waiting()) break;
      usleep(200);
      continue;
    }
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
    if (map->event == root && !map->override_redirect) window = map->window;
  }
  bool seen = false;
  while (window != XCB_NONE && !(seen = painted(x, window)) && waiting()) {
    usleep(200);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  xcb_disconnect(x);
  if (!seen) {
    std::fprintf(stderr, "first_paint: no window was painted\n");
    return 1;
  }
  std::printf("%.1f\n", ms);
  return 0;
}
