#pragma once

#include "window_toolkit.h"

// The entry window: one entry typed in and saved to the address file.
class finput : public WindowToolkit::Window {
 public:
  finput();

 private:
  void Command1Click();
  void Command2Click();

  WindowToolkit::TextBox* Text1;
  WindowToolkit::TextBox* Text2;
  WindowToolkit::TextBox* Text3;
  WindowToolkit::MultiLineTextBox* Text4;
  WindowToolkit::Button* Command1;
  WindowToolkit::Button* Command2;
};
