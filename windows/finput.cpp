#include "finput.h"

#include "address_file.h"

finput::finput() : Window({"入力", 3105, 3660, 5325, 4320, false}) {
  auto* name_label = AddLabel("Label1", "名前", {600, 120, 495, 255});
  Text1 = AddTextBox("Text1", name_label, {1440, 120, 3135, 360}, 0);
  auto* postal_code_label = AddLabel("Label2", "郵便番号", {120, 600, 975, 255});
  Text2 = AddTextBox("Text2", postal_code_label, {1440, 600, 1335, 360}, 2, 8);
  auto* phone_label = AddLabel("Label3", "電話番号", {120, 1080, 975, 255});
  Text3 = AddTextBox("Text3", phone_label, {1440, 1080, 1815, 360}, 4);
  auto* address_label = AddLabel("Label4", "住所", {600, 1560, 495, 255});
  Text4 = AddMultiLineTextBox("Text4", address_label, {1440, 1560, 3735, 1935}, 6);
  Command1 = AddButton("Command1", "入力", {4320, 3720, 855, 480}, 8);
  Command2 = AddButton("Command2", "終了", {120, 3720, 855, 495}, 9);

  PreferLatinDigits(Text2);
  PreferLatinDigits(Text3);

  OnClick(Command1, &finput::Command1Click);
  OnClick(Command2, &finput::Command2Click);
}

void finput::Command1Click() {
  if (Text(Text1).empty()) {
    WindowToolkit::ShowMessage(this, "入力されていません。");
    return;
  }
  AddressFile::AppendRecord({Text(Text1), Text(Text2), Text(Text3), Text(Text4)});
  SetText(Text1, "");
  SetText(Text2, "");
  SetText(Text3, "");
  SetText(Text4, "");
}

void finput::Command2Click() { Unload(); }
