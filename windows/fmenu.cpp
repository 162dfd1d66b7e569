#include "fmenu.h"

#include "finput.h"
#include "fshow.h"

fmenu::fmenu() : Window({"QIRO", 6015, 4440, 1620, 2130, true}) {
  Command1 = AddButton("Command1", "入力", {0, 0, 1635, 700}, 0);
  Command2 = AddButton("Command2", "閲覧", {0, 720, 1635, 700}, 1);
  Command3 = AddButton("Command3", "終了", {0, 1440, 1635, 700}, 2);

  OnClick(Command1, &fmenu::Command1Click);
  OnClick(Command2, &fmenu::Command2Click);
  OnClick(Command3, &fmenu::Command3Click);
}

void fmenu::Command1Click() { WindowToolkit::Show<finput>(); }

void fmenu::Command2Click() { WindowToolkit::Show<fshow>(); }

void fmenu::Command3Click() {
  WindowToolkit::Unload<finput>();
  WindowToolkit::Unload<fshow>();
  WindowToolkit::Unload<fmenu>();
  WindowToolkit::EndProgram();
}
