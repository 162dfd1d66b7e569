#include <QApplication>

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
  QApplication application(argc, argv);
  WindowToolkit::setUpApplication();
  WindowToolkit::show<fmenu>();
  return QApplication::exec();
}
