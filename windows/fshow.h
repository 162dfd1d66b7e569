#pragma once

#include "window_toolkit.h"

// The browse window: finds an entry by its exact name and shows its four fields.
class fshow : public WindowToolkit::Window {
 public:
  fshow();

 private:
  void Command1Click();
  void Command2Click();

  WindowToolkit::Label* Label5;
  WindowToolkit::Label* Label6;
  WindowToolkit::Label* Label7;
  WindowToolkit::Label* Label8;
  WindowToolkit::TextBox* Text1;
  WindowToolkit::Button* Command1;
  WindowToolkit::Button* Command2;
};
