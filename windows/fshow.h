#pragma once

#include "window_toolkit.h"

// The browse window: finds an entry by its exact name and shows its four fields.
class fshow : public WindowToolkit::Window {
 public:
  fshow();

 private:
  void command1Click();
  void command2Click();

  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLineEdit* Text1;
  QPushButton* Command1;
  QPushButton* Command2;
};
