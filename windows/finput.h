#pragma once

#include "window_toolkit.h"

// The entry window: one entry typed in and saved to the address file.
class finput : public WindowToolkit::Window {
 public:
  finput();
};
