#pragma once

#include "window_toolkit.h"

// The menu: opens the entry and browse windows and quits.
class fmenu : public WindowToolkit::Window {
 public:
  fmenu();

 private:
  void Command1Click();
  void Command2Click();
  void Command3Click();

  WindowToolkit::Button* Command1;
  WindowToolkit::Button* Command2;
  WindowToolkit::Button* Command3;
};
