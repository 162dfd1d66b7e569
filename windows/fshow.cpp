#include "fshow.h"

#include "address_file.h"

fshow::fshow() : Window({"閲覧", 3105, 3645, 5325, 4320, false}) {
  addLabel("Label1", "名前", {600, 120, 495, 255});
  Label5 = addLabel("Label5", "", {1320, 120, 3855, 375}, "名前");
  addLabel("Label2", "郵便番号", {120, 600, 975, 255});
  Label6 = addLabel("Label6", "", {1320, 600, 3255, 255}, "郵便番号");
  addLabel("Label3", "電話番号", {120, 1080, 975, 255});
  Label7 = addLabel("Label7", "", {1320, 1080, 3255, 255}, "電話番号");
  addLabel("Label4", "住所", {600, 1560, 495, 255});
  Label8 = addLabel("Label8", "", {1320, 1560, 3855, 1935}, "住所");
  addLabel("Label9", "名前を入力", {1320, 3840, 1215, 255});
  Text1 = addTextBox("Text1", "名前を入力", {2640, 3720, 1575, 450}, 8);
  Command1 = addButton("Command1", "検索", {4320, 3720, 855, 495}, 10);
  Command2 = addButton("Command2", "終了", {120, 3720, 855, 495}, 11);

  onClick(Command1, &fshow::command1Click);
  onClick(Command2, &fshow::command2Click);
}

void fshow::command1Click() {
  if (const auto found = AddressFile::FindByName(text(Text1))) {
    setCaption(Label5, found->Name);
    setCaption(Label6, found->PostalCode);
    setCaption(Label7, found->Phone);
    setCaption(Label8, found->Address);
  }
  setText(Text1, "");
}

void fshow::command2Click() { unload(); }
