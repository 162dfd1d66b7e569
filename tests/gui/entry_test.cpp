#include <filesystem>
#include <string>

#include "window_test.h"

namespace {

// Code page 932 bytes of the texts the tests type.
const std::string kYamada = "\x8E\x52\x93\x63";                   // 山田
const std::string kTokyo = "\x93\x8C\x8B\x9E\x93\x73";            // 東京都
const std::string kChiyoda = "\x90\xE7\x91\xE3\x93\x63\x8B\xE6";  // 千代田区

class EntryTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    open();
  }

  void open() {
    WindowToolkit::show<finput>();
    window = WindowToolkit::loaded<finput>();
    ASSERT_NE(window, nullptr);
  }

  void fill(const std::string& name, const std::string& postalCode, const std::string& phone,
            const std::string& address) {
    Driver::type(window, "Text1", name);
    Driver::type(window, "Text2", postalCode);
    Driver::type(window, "Text3", phone);
    Driver::type(window, "Text4", address);
  }

  void expectBoxes(const std::string& name, const std::string& postalCode, const std::string& phone,
                   const std::string& address) {
    EXPECT_EQ(Driver::text(window, "Text1"), name);
    EXPECT_EQ(Driver::text(window, "Text2"), postalCode);
    EXPECT_EQ(Driver::text(window, "Text3"), phone);
    EXPECT_EQ(Driver::text(window, "Text4"), address);
  }

  void clearBoxes() {
    for (const char* box : {"Text1", "Text2", "Text3", "Text4"}) Driver::setText(window, box, "");
  }

  std::optional<Driver::Message> save() { return clickAndDismiss(window, "Command1"); }

  finput* window = nullptr;
};

TEST_F(EntryTest, HasItsFrameAndControlsInPixels) {
  EXPECT_EQ(Driver::caption(window), "入力");
  EXPECT_EQ(Driver::clientArea(window), (Driver::Rect{207, 244, 355, 288}));
  expectControls(window, {{"Label1", "名前", {40, 8, 33, 17}},
                          {"Text1", {}, {96, 8, 209, 24}},
                          {"Label2", "郵便番号", {8, 40, 65, 17}},
                          {"Text2", {}, {96, 40, 89, 24}},
                          {"Label3", "電話番号", {8, 72, 65, 17}},
                          {"Text3", {}, {96, 72, 121, 24}},
                          {"Label4", "住所", {40, 104, 33, 17}},
                          {"Text4", {}, {96, 104, 249, 129}},
                          {"Command1", "入力", {288, 248, 57, 32}},
                          {"Command2", "終了", {8, 248, 57, 33}}});
}

TEST_F(EntryTest, IsPlacedAgainAt144Dpi) {
  if (!Driver::changeDpi(window, 144)) GTEST_SKIP() << "the toolkit scales on its own";
  EXPECT_EQ(Driver::clientArea(window).width, 533);
  EXPECT_EQ(Driver::clientArea(window).height, 432);
  expectControls(window, {{"Label1", "名前", {60, 12, 50, 26}},
                          {"Text1", {}, {144, 12, 314, 36}},
                          {"Label2", "郵便番号", {12, 60, 98, 26}},
                          {"Text2", {}, {144, 60, 134, 36}},
                          {"Label3", "電話番号", {12, 108, 98, 26}},
                          {"Text3", {}, {144, 108, 182, 36}},
                          {"Label4", "住所", {60, 156, 50, 26}},
                          {"Text4", {}, {144, 156, 374, 194}},
                          {"Command1", "入力", {432, 372, 86, 48}},
                          {"Command2", "終了", {12, 372, 86, 50}}});
}

TEST_F(EntryTest, OpensEmptyWithTheFocusInTheNameAndTabsInRowOrder) {
  expectBoxes({}, {}, {}, {});
  ASSERT_EQ(Driver::focused(window), "Text1");
  expectTabOrder(window, {"Text2", "Text3", "Text4", "Command1", "Command2", "Text1"});
}

TEST_F(EntryTest, EachBoxIsNamedByItsRow) {
  const std::pair<const char*, std::string> boxes[] = {
      {"Text1", "名前"}, {"Text2", "郵便番号"}, {"Text3", "電話番号"}, {"Text4", "住所"}};
  for (const auto& [box, name] : boxes) EXPECT_EQ(Driver::accessibleName(window, box), name);
}

TEST_F(EntryTest, SaveAppendsTheFourTextsAsTypedAndEmptiesTheBoxes) {
  fill("山田", "100-0001", "03-1234-5678", "東京都\n千代田区");
  EXPECT_FALSE(save()) << "no confirmation";
  EXPECT_EQ(ReadFile(), "\"" + kYamada + "\",\"100-0001\",\"03-1234-5678\",\"" + kTokyo + "\r\n" +
                            kChiyoda + "\"\r\n");
  expectBoxes({}, {}, {}, {});
  EXPECT_TRUE(Driver::isVisible(window));
}

TEST_F(EntryTest, SaveWritesWhatIsTypedExactly) {
  const struct {
    const char* what;
    std::string name, postalCode, phone, address;
    std::string record;
  } cases[] = {
      {"a name of blanks, other boxes empty", "  ", {}, {}, {}, "\"  \",\"\",\"\",\"\"\r\n"},
      {"blanks kept around texts", " a ", " 1", "2 ", " x, y ",
       "\" a \",\" 1\",\"2 \",\" x, y \"\r\n"},
      {"an address ending in a line break", "a", {}, {}, "x\n", "\"a\",\"\",\"\",\"x\r\n\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data.csv");
    fill(c.name, c.postalCode, c.phone, c.address);
    EXPECT_FALSE(save());
    EXPECT_EQ(ReadFile(), c.record);
    expectBoxes({}, {}, {}, {});
  }
}

TEST_F(EntryTest, SavingTheSameTextsTwiceAppendsTwoRecords) {
  for (int i = 0; i < 2; ++i) {
    fill("山田", "1", "2", "3");
    EXPECT_FALSE(save());
  }
  const std::string record = "\"" + kYamada + "\",\"1\",\"2\",\"3\"\r\n";
  EXPECT_EQ(ReadFile(), record + record);
}

TEST_F(EntryTest, AnEmptyNameShowsTheMessageAndChangesNothing) {
  WindowToolkit::show<fmenu>();  // must wait while the message is up, and work again after
  fill({}, "100-0001", "03", "東京都");
  const std::optional<Driver::Message> message = save();
  expectProgramMessage(message, window);
  EXPECT_TRUE(Driver::acceptsInput(WindowToolkit::loaded<fmenu>()));
  EXPECT_TRUE(Driver::acceptsInput(window));
  EXPECT_EQ(message->text, "入力されていません。");
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
  expectBoxes({}, "100-0001", "03", "東京都");
}

TEST_F(EntryTest, ARefusedSaveShowsWhyWritesNothingAndKeepsTheBoxes) {
  const struct {
    const char* what;
    std::string name;
    std::string address;
    bool dataIsAFolder;
    std::string inMessage;
  } cases[] = {
      {"a double quote", "山\"田", "東京都", false, "二重引用符"},
      {"a character code page 932 lacks", "山田", "서울", false, "서"},
      {"a file that cannot be written", "山田", "東京都", true, "data.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dataIsAFolder) std::filesystem::create_directory("data.csv");
    fill(c.name, "100-0001", "03", c.address);
    const std::optional<Driver::Message> message = save();
    expectProgramMessage(message, window);
    EXPECT_NE(message->text.find(c.inMessage), std::string::npos) << message->text;
    EXPECT_EQ(std::filesystem::exists("data.csv"), c.dataIsAFolder);
    if (c.dataIsAFolder) {
      EXPECT_TRUE(std::filesystem::is_directory("data.csv"));
    }
    expectBoxes(c.name, "100-0001", "03", c.address);
    EXPECT_EQ(WindowToolkit::loaded<finput>(), window);
    std::filesystem::remove("data.csv");
    clearBoxes();
  }
}

TEST_F(EntryTest, AfterARefusedSaveTheCorrectedEntrySaves) {
  fill("山\"田", {}, {}, {});
  ASSERT_TRUE(save());
  Driver::setText(window, "Text1", "山田");
  EXPECT_FALSE(save());
  EXPECT_EQ(ReadFile(), "\"" + kYamada + "\",\"\",\"\",\"\"\r\n");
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
    Driver::setText(window, "Text2", "");
    Driver::type(window, "Text2", c.typed);
    EXPECT_EQ(Driver::text(window, "Text2"), c.kept);
  }
}

TEST_F(EntryTest, SavingLeavesTheFocusWhereItWas) {
  fill("山田", {}, {}, {});
  Driver::setFocus(window, "Text3");
  const auto save = [&] { Driver::press(window, "Command1"); };
  EXPECT_FALSE(Driver::dismissingMessage(save));
  EXPECT_EQ(Driver::focused(window), "Text3");
  EXPECT_TRUE(Driver::dismissingMessage(save)) << "the name is empty now";
  EXPECT_EQ(Driver::focused(window), "Text3");
}

TEST_F(EntryTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "終了");
    fill("山田", "1", "2", "3");
    WindowToolkit::show<fmenu>();  // keeps the program up
    if (closeBox) {
      Driver::close(window);
    } else {
      Driver::click(window, "Command2");
    }
    EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("data.csv"));
    Driver::settle();
    open();
    expectBoxes({}, {}, {}, {});
  }
}

}  // namespace
