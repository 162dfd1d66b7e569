#include <filesystem>
#include <string>

#include "window_test.h"

namespace {

class EntryTest : public ShownWindowTest<finput> {
 protected:
  void Fill(const std::string& name, const std::string& postal_code, const std::string& phone,
            const std::string& address) {
    Driver::Type(window, "Text1", name);
    Driver::Type(window, "Text2", postal_code);
    Driver::Type(window, "Text3", phone);
    Driver::Type(window, "Text4", address);
  }

  void ExpectBoxes(const std::string& name, const std::string& postal_code,
                   const std::string& phone, const std::string& address) {
    EXPECT_EQ(Driver::Text(window, "Text1"), name);
    EXPECT_EQ(Driver::Text(window, "Text2"), postal_code);
    EXPECT_EQ(Driver::Text(window, "Text3"), phone);
    EXPECT_EQ(Driver::Text(window, "Text4"), address);
  }

  void ClearBoxes() {
    for (const char* box : {"Text1", "Text2", "Text3", "Text4"}) Driver::SetText(window, box, "");
  }

  std::optional<Driver::Message> Save() { return ClickAndDismiss(window, "Command1"); }
};

TEST_F(EntryTest, OpensEmptyWithTheFocusInTheNameAndTabsInRowOrder) {
  ExpectBoxes({}, {}, {}, {});
  ASSERT_EQ(Driver::Focused(window), "Text1");
  ExpectTabOrder(window, {"Text2", "Text3", "Text4", "Command1", "Command2", "Text1"});
}

TEST_F(EntryTest, EachBoxIsNamedByItsRow) {
  const std::pair<const char*, std::string> boxes[] = {
      {"Text1", "名前"}, {"Text2", "郵便番号"}, {"Text3", "電話番号"}, {"Text4", "住所"}};
  for (const auto& [box, name] : boxes) EXPECT_EQ(Driver::AccessibleName(window, box), name);
}

TEST_F(EntryTest, SaveAppendsTheFourTextsAsTypedAndEmptiesTheBoxes) {
  Fill("山田", "100-0001", "03-1234-5678", "東京都\n千代田区");
  EXPECT_FALSE(Save()) << "no confirmation";
  EXPECT_EQ(ReadFile(), Record(kYamada, "100-0001", "03-1234-5678", kTokyo + "\r\n" + kChiyoda));
  ExpectBoxes({}, {}, {}, {});
  EXPECT_TRUE(Driver::IsVisible(window));
}

TEST_F(EntryTest, SaveWritesWhatIsTypedExactly) {
  const struct {
    const char* what;
    std::string name, postal_code, phone, address;
    std::string record;
  } cases[] = {
      {"a name of blanks, other boxes empty", "  ", {}, {}, {}, "\"  \",\"\",\"\",\"\"\r\n"},
      {"blanks kept around texts", " a ", " 1", "2 ", " x, y ",
       "\" a \",\" 1\",\"2 \",\" x, y \"\r\n"},
      {"an address ending in a line break", "a", {}, {}, "x\n", "\"a\",\"\",\"\",\"x\r\n\"\r\n"},
      {"full-width digits, which the boxes of digits take as typed",
       "a",
       "１００－０００１",
       "０３",
       {},
       "\"a\",\"\x82\x50\x82\x4F\x82\x4F\x81\x7C\x82\x4F\x82\x4F\x82\x4F\x82\x50\","
       "\"\x82\x4F\x82\x52\",\"\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data.csv");
    Fill(c.name, c.postal_code, c.phone, c.address);
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadFile(), c.record);
    ExpectBoxes({}, {}, {}, {});
  }
}

TEST_F(EntryTest, SavingTheSameTextsTwiceAppendsTwoRecords) {
  for (int i = 0; i < 2; ++i) {
    Fill("山田", "1", "2", "3");
    EXPECT_FALSE(Save());
  }
  EXPECT_EQ(ReadFile(), Record(kYamada, "1", "2", "3") + Record(kYamada, "1", "2", "3"));
}

TEST_F(EntryTest, AnEmptyNameShowsTheMessageAndChangesNothing) {
  WindowToolkit::Show<fmenu>();  // must wait while the message is up, and work again after
  Fill({}, "100-0001", "03", "東京都");
  const std::optional<Driver::Message> message = Save();
  ExpectProgramMessage(message, window);
  EXPECT_TRUE(Driver::AcceptsInput(WindowToolkit::Loaded<fmenu>()));
  EXPECT_TRUE(Driver::AcceptsInput(window));
  EXPECT_EQ(message->text, "入力されていません。");
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
  ExpectBoxes({}, "100-0001", "03", "東京都");
}

TEST_F(EntryTest, ARefusedTextShowsWhyWritesNothingAndKeepsTheBoxes) {
  const struct {
    const char* what;
    std::string name;
    std::string address;
    std::string in_message;
  } cases[] = {
      {"a double quote", "山\"田", "東京都", "二重引用符"},
      {"a character code page 932 lacks", "山田", "서울", "서"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.name, "100-0001", "03", c.address);
    const std::optional<Driver::Message> message = Save();
    ExpectProgramMessage(message, window);
    EXPECT_NE(message->text.find(c.in_message), std::string::npos) << message->text;
    EXPECT_FALSE(std::filesystem::exists("data.csv"));
    ExpectBoxes(c.name, "100-0001", "03", c.address);
    EXPECT_EQ(WindowToolkit::Loaded<finput>(), window);
    ClearBoxes();
  }
}

TEST_F(EntryTest, AFileThatCannotBeWrittenIsReportedAndTheBoxesAreKept) {
  std::filesystem::create_directory("data.csv");
  Fill("山田", "100-0001", "03", "東京都");
  const std::optional<Driver::Message> message = Save();
  ExpectProgramMessage(message, window);
  EXPECT_NE(message->text.find("data.csv"), std::string::npos) << message->text;
  EXPECT_TRUE(std::filesystem::is_directory("data.csv"));
  ExpectBoxes("山田", "100-0001", "03", "東京都");
  EXPECT_EQ(WindowToolkit::Loaded<finput>(), window);
}

TEST_F(EntryTest, AfterARefusedSaveTheCorrectedEntrySaves) {
  Fill("山\"田", {}, {}, {});
  ASSERT_TRUE(Save());
  Driver::SetText(window, "Text1", "山田");
  EXPECT_FALSE(Save());
  EXPECT_EQ(ReadFile(), Record(kYamada, "", "", ""));
}

TEST_F(EntryTest, ThePostalCodeTakesEightCharacters) {
  const struct {
    std::string typed;
    std::string kept;
  } cases[] = {
      {"1234567890", "12345678"},
      {"１２３４５６７８９", "１２３４５６７８"},
      {"〒100-00012", "〒100-000"},
  };
  for (const auto& c : cases) {
    Driver::SetText(window, "Text2", "");
    Driver::Type(window, "Text2", c.typed);
    EXPECT_EQ(Driver::Text(window, "Text2"), c.kept);
  }
}

TEST_F(EntryTest, SavingLeavesTheFocusWhereItWas) {
  Fill("山田", {}, {}, {});
  Driver::SetFocus(window, "Text3");
  const auto save = [&] { Driver::Press(window, "Command1"); };
  EXPECT_FALSE(Driver::DismissingMessage(save));
  EXPECT_EQ(Driver::Focused(window), "Text3");
  EXPECT_TRUE(Driver::DismissingMessage(save)) << "the name is empty now";
  EXPECT_EQ(Driver::Focused(window), "Text3");
}

TEST_F(EntryTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "終了");
    Fill("山田", "1", "2", "3");
    WindowToolkit::Show<fmenu>();  // keeps the program up
    if (close_box) {
      Driver::Close(window);
    } else {
      Driver::Click(window, "Command2");
    }
    EXPECT_EQ(WindowToolkit::Loaded<finput>(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("data.csv"));
    Driver::Settle();
    Open();
    ExpectBoxes({}, {}, {}, {});
  }
}

}  // namespace
