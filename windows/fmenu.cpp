#include "fmenu.h"

#include "finput.h"
#include "fshow.h"

fmenu::fmenu() : Window({"QIRO", 6015, 4440, 1620, 2130, true}) {
  Command1 = addButton("Command1", "入力", {0, 0, 1635, 700}, 0);
  Command2 = addButton("Command2", "閲覧", {0, 720, 1635, 700}, 1);
  Command3 = addButton("Command3", "終了", {0, 1440, 1635, 700}, 2);

  onClick(Command1, &fmenu::command1Click);
  onClick(Command2, &fmenu::command2Click);
  onClick(Command3, &fmenu::command3Click);
}

void fmenu::command1Click() { WindowToolkit::show<finput>(); }

void fmenu::command2Click() { WindowToolkit::show<fshow>(); }

void fmenu::command3Click() {
  WindowToolkit::unload<finput>();
  WindowToolkit::unload<fshow>();
  WindowToolkit::unload<fmenu>();
  WindowToolkit::endProgram();
}
