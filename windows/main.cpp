#include "fmenu.h"
#include "window_toolkit.h"

int main(int argc, char* argv[]) {
  return WindowToolkit::Run(argc, argv, [] { WindowToolkit::Show<fmenu>(); });
}
