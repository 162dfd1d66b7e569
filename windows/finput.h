#pragma once

#include "window_toolkit.h"

// The entry window: one entry typed in and saved to the address file.
class finput : public WindowToolkit::Window {
 public:
  finput();

 private:
  void command1Click();
  void command2Click();

  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  QPlainTextEdit* Text4;
  QPushButton* Command1;
  QPushButton* Command2;
};
