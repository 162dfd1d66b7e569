#include <filesystem>
#include <string>

#include "window_test.h"

namespace {

const std::string kYamada = "\x8E\x52\x93\x63";         // 山田
const std::string kOsaka = "\x91\xE5\x8D\xE3\x95\x7B";  // 大阪府
const std::string kKita = "\x96\x6B\x8B\xE6";           // 北区
const std::string kSuzuki = "\x97\xE9\x96\xD8";         // 鈴木
const std::string kTokyo = "\x93\x8C\x8B\x9E\x93\x73";  // 東京都

std::string record(const std::string& name, const std::string& postalCode, const std::string& phone,
                   const std::string& address) {
  return "\"" + name + "\",\"" + postalCode + "\",\"" + phone + "\",\"" + address + "\"\r\n";
}

class BrowseTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    open();
  }

  void open() {
    WindowToolkit::show<fshow>();
    window = WindowToolkit::loaded<fshow>();
    ASSERT_NE(window, nullptr);
  }

  // Types key and presses 検索; returns the message it showed, if any.
  std::optional<Driver::Message> find(const std::string& typed) {
    Driver::type(window, "Text1", typed);
    return clickAndDismiss(window, "Command1");
  }

  void expectShown(const std::string& name, const std::string& postalCode, const std::string& phone,
                   const std::string& address) {
    EXPECT_EQ(Driver::text(window, "Label5"), name);
    EXPECT_EQ(Driver::text(window, "Label6"), postalCode);
    EXPECT_EQ(Driver::text(window, "Label7"), phone);
    EXPECT_EQ(Driver::text(window, "Label8"), address);
  }

  std::string key() { return Driver::text(window, "Text1"); }

  fshow* window = nullptr;
};

TEST_F(BrowseTest, HasItsFrameAndControlsInPixels) {
  EXPECT_EQ(Driver::caption(window), "閲覧");
  EXPECT_EQ(Driver::clientArea(window), (Driver::Rect{207, 243, 355, 288}));
  expectControls(window, {{"Label1", "名前", {40, 8, 33, 17}},
                          {"Label5", {}, {88, 8, 257, 25}},
                          {"Label2", "郵便番号", {8, 40, 65, 17}},
                          {"Label6", {}, {88, 40, 217, 17}},
                          {"Label3", "電話番号", {8, 72, 65, 17}},
                          {"Label7", {}, {88, 72, 217, 17}},
                          {"Label4", "住所", {40, 104, 33, 17}},
                          {"Label8", {}, {88, 104, 257, 129}},
                          {"Label9", "名前を入力", {88, 256, 81, 17}},
                          {"Text1", {}, {176, 248, 105, 30}},
                          {"Command1", "検索", {288, 248, 57, 33}},
                          {"Command2", "終了", {8, 248, 57, 33}}});
}

TEST_F(BrowseTest, IsPlacedAgainAt144Dpi) {
  if (!Driver::changeDpi(window, 144)) GTEST_SKIP() << "the toolkit scales on its own";
  EXPECT_EQ(Driver::clientArea(window).width, 533);
  EXPECT_EQ(Driver::clientArea(window).height, 432);
  expectControls(window, {{"Label1", "名前", {60, 12, 50, 26}},
                          {"Label5", {}, {132, 12, 386, 38}},
                          {"Label2", "郵便番号", {12, 60, 98, 26}},
                          {"Label6", {}, {132, 60, 326, 26}},
                          {"Label3", "電話番号", {12, 108, 98, 26}},
                          {"Label7", {}, {132, 108, 326, 26}},
                          {"Label4", "住所", {60, 156, 50, 26}},
                          {"Label8", {}, {132, 156, 386, 194}},
                          {"Label9", "名前を入力", {132, 384, 122, 26}},
                          {"Text1", {}, {264, 372, 158, 45}},
                          {"Command1", "検索", {432, 372, 86, 50}},
                          {"Command2", "終了", {12, 372, 86, 50}}});
}

TEST_F(BrowseTest, OpensEmptyWithTheFocusInTheKeyAndTabsToTheButtons) {
  expectShown({}, {}, {}, {});
  EXPECT_TRUE(key().empty());
  ASSERT_EQ(Driver::focused(window), "Text1");
  expectTabOrder(window, {"Command1", "Command2", "Text1"});
}

TEST_F(BrowseTest, TheKeyIsNamedByTheLabelBesideIt) {
  EXPECT_EQ(Driver::accessibleName(window, "Text1"), "名前を入力");
}

TEST_F(BrowseTest, AFoundEntryShowsItsFieldsWithTheAddressOnItsLines) {
  WriteFile(record(kYamada, "100-0001", "03-1234-5678", kOsaka + "\r\n" + kKita));
  EXPECT_FALSE(find("山田"));
  expectShown("山田", "100-0001", "03-1234-5678", "大阪府\n北区");
  EXPECT_TRUE(key().empty());
  EXPECT_EQ(Driver::shownLines(window, "Label8"), 2);
}

TEST_F(BrowseTest, TheLaterOfTwoEntriesWithOneNameIsShown) {
  WriteFile(record(kYamada, "1", "2", "old") + record(kSuzuki, "", "", "") +
            record(kYamada, "3", "4", "new"));
  EXPECT_FALSE(find("山田"));
  expectShown("山田", "3", "4", "new");
}

TEST_F(BrowseTest, AMissKeepsWhatIsShownEmptiesTheKeyAndSaysNothing) {
  WriteFile(record("yama", "1", "2", kTokyo));
  ASSERT_FALSE(find("yama"));
  for (const std::string miss : {"Yama", "ｙａｍａ", "yama ", " yama", "yam", "山田"}) {
    SCOPED_TRACE(miss);
    EXPECT_FALSE(find(miss));
    expectShown("yama", "1", "2", "東京都");
    EXPECT_TRUE(key().empty());
  }
}

TEST_F(BrowseTest, AnEmptyKeyIsSearchedLikeAnyOther) {
  WriteFile(record("a", "1", "", "") + record("", "x", "y", "z"));
  EXPECT_FALSE(find({}));
  expectShown({}, "x", "y", "z");
}

TEST_F(BrowseTest, ASearchBeforeAnySaveFindsNothingAndTheProgramGoesOn) {
  EXPECT_FALSE(find("山田"));
  expectShown({}, {}, {}, {});
  EXPECT_TRUE(key().empty());
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), window);
}

TEST_F(BrowseTest, AFileThatCannotBeReadIsReportedAndTheWindowKeepsItsState) {
  WriteFile(record(kYamada, "1", "2", "3"));
  ASSERT_FALSE(find("山田"));
  std::filesystem::remove("data.csv");
  std::filesystem::create_directory("data.csv");
  const std::optional<Driver::Message> message = find("山田");
  expectProgramMessage(message, window);
  EXPECT_NE(message->text.find("data.csv"), std::string::npos) << message->text;
  expectShown("山田", "1", "2", "3");
  EXPECT_EQ(key(), "山田");
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), window);
}

TEST_F(BrowseTest, StoredTextIsShownAsTyped) {
  WriteFile(record("<b>x</b>", "&amp;", "<i>", "&x"));
  EXPECT_FALSE(find("<b>x</b>"));
  expectShown("<b>x</b>", "&amp;", "<i>", "&x");
}

TEST_F(BrowseTest, SearchingLeavesTheFocusWhereItWas) {
  WriteFile(record(kYamada, "1", "2", "3"));
  Driver::type(window, "Text1", "山田");
  Driver::setFocus(window, "Command2");
  EXPECT_FALSE(Driver::dismissingMessage([&] { Driver::press(window, "Command1"); }));
  EXPECT_EQ(Driver::text(window, "Label5"), "山田");
  EXPECT_EQ(Driver::focused(window), "Command2");
}

TEST_F(BrowseTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  WriteFile(record(kYamada, "1", "2", "3"));
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "終了");
    ASSERT_FALSE(find("山田"));
    Driver::type(window, "Text1", "鈴");
    WindowToolkit::show<fmenu>();  // keeps the program up
    if (closeBox) {
      Driver::close(window);
    } else {
      Driver::click(window, "Command2");
    }
    EXPECT_EQ(WindowToolkit::loaded<fshow>(), nullptr);
    Driver::settle();
    open();
    expectShown({}, {}, {}, {});
    EXPECT_TRUE(key().empty());
  }
}

// The whole road: typed and saved in the entry window, found in the browse window.
TEST_F(BrowseTest, AnEntrySavedInTheEntryWindowIsFoundHere) {
  WindowToolkit::show<finput>();
  finput* entry = WindowToolkit::loaded<finput>();
  Driver::type(entry, "Text1", "山田");
  Driver::type(entry, "Text2", "530-0001");
  Driver::type(entry, "Text3", "06-1234-5678");
  Driver::type(entry, "Text4", "大阪府\n北区");
  ASSERT_FALSE(clickAndDismiss(entry, "Command1"));
  EXPECT_FALSE(find("山田"));
  expectShown("山田", "530-0001", "06-1234-5678", "大阪府\n北区");
}

}  // namespace
