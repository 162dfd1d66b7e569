#ifndef _WIN32
#include <csignal>
#endif

#include "fmenu.h"
#include "window_toolkit.h"

int main(int argc, char* argv[]) {
#ifndef _WIN32
  // A write past the file-size limit is then reported by the address file, not fatal.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return WindowToolkit::Run(argc, argv, [] { WindowToolkit::Show<fmenu>(); });
}
