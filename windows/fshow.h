#pragma once

#include "window_toolkit.h"

// The browse window: finds an entry by its exact name and shows its four fields.
class fshow : public WindowToolkit::Window {
 public:
  fshow();
};
