#include "finput.h"

#include "address_file.h"

finput::finput() : Window({"入力", 3105, 3660, 5325, 4320, false}) {
  addLabel("Label1", "名前", {600, 120, 495, 255});
  Text1 = addTextBox("Text1", "名前", {1440, 120, 3135, 360}, 0);
  addLabel("Label2", "郵便番号", {120, 600, 975, 255});
  Text2 = addTextBox("Text2", "郵便番号", {1440, 600, 1335, 360}, 2, 8);
  addLabel("Label3", "電話番号", {120, 1080, 975, 255});
  Text3 = addTextBox("Text3", "電話番号", {1440, 1080, 1815, 360}, 4);
  addLabel("Label4", "住所", {600, 1560, 495, 255});
  Text4 = addMultiLineTextBox("Text4", "住所", {1440, 1560, 3735, 1935}, 6);
  Command1 = addButton("Command1", "入力", {4320, 3720, 855, 480}, 8);
  Command2 = addButton("Command2", "終了", {120, 3720, 855, 495}, 9);

  onClick(Command1, &finput::command1Click);
  onClick(Command2, &finput::command2Click);
}

void finput::command1Click() {
  if (text(Text1).empty()) {
    WindowToolkit::showMessage(this, "入力されていません。");
    return;
  }
  AddressFile::AppendRecord({text(Text1), text(Text2), text(Text3), text(Text4)});
  setText(Text1, "");
  setText(Text2, "");
  setText(Text3, "");
  setText(Text4, "");
}

void finput::command2Click() { unload(); }
