#pragma once

#include "window_toolkit.h"

// The menu: opens the entry and browse windows and quits.
class fmenu : public WindowToolkit::Window {
 public:
  fmenu();

 private:
  void command1Click();
  void command2Click();
  void command3Click();

  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
};
