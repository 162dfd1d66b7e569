#include "fshow.h"

#include "address_file.h"

fshow::fshow() : Window({"閲覧", 3105, 3645, 5325, 4320, false}) {
  auto* name_label = AddLabel("Label1", "名前", {600, 120, 495, 255});
  Label5 = AddLabel("Label5", "", {1320, 120, 3855, 375}, name_label);
  auto* postal_code_label = AddLabel("Label2", "郵便番号", {120, 600, 975, 255});
  Label6 = AddLabel("Label6", "", {1320, 600, 3255, 255}, postal_code_label);
  auto* phone_label = AddLabel("Label3", "電話番号", {120, 1080, 975, 255});
  Label7 = AddLabel("Label7", "", {1320, 1080, 3255, 255}, phone_label);
  auto* address_label = AddLabel("Label4", "住所", {600, 1560, 495, 255});
  Label8 = AddLabel("Label8", "", {1320, 1560, 3855, 1935}, address_label);
  auto* key_label = AddLabel("Label9", "名前を入力", {1320, 3840, 1215, 255});
  Text1 = AddTextBox("Text1", key_label, {2640, 3720, 1575, 450}, 8);
  Command1 = AddButton("Command1", "検索", {4320, 3720, 855, 495}, 10);
  Command2 = AddButton("Command2", "終了", {120, 3720, 855, 495}, 11);

  OnClick(Command1, &fshow::Command1Click);
  OnClick(Command2, &fshow::Command2Click);
}

void fshow::Command1Click() {
  if (const auto found = AddressFile::FindByName(Text(Text1))) {
    SetCaption(Label5, found->Name);
    SetCaption(Label6, found->PostalCode);
    SetCaption(Label7, found->Phone);
    SetCaption(Label8, found->Address);
  }
  SetText(Text1, "");
}

void fshow::Command2Click() { Unload(); }
