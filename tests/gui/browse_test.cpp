#include <filesystem>
#include <string>
#include <utility>

#include "window_test.h"

namespace {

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

TEST_F(BrowseTest, TheKeyIsNamedByTheLabelBesideItAndEachValueByWhatItShows) {
  WriteFile(Record(kYamada, "100-0001", "03", kOsaka + "\r\n" + kKita));
  ASSERT_FALSE(find("山田"));
  const std::pair<const char*, std::string> named[] = {{"Label5", "山田"},
                                                       {"Label6", "100-0001"},
                                                       {"Label7", "03"},
                                                       {"Label8", "大阪府\n北区"},
                                                       {"Text1", "名前を入力"}};
  for (const auto& [control, name] : named) {
    EXPECT_EQ(Driver::accessibleName(window, control), name) << control;
  }
}

TEST_F(BrowseTest, AFoundEntryShowsItsFieldsWithTheAddressOnItsLines) {
  WriteFile(Record(kYamada, "100-0001", "03-1234-5678", kOsaka + "\r\n" + kKita));
  EXPECT_FALSE(find("山田"));
  expectShown("山田", "100-0001", "03-1234-5678", "大阪府\n北区");
  EXPECT_TRUE(key().empty());
  EXPECT_EQ(Driver::shownLines(window, "Label8"), 2);
}

TEST_F(BrowseTest, TheLaterOfTwoEntriesWithOneNameIsShown) {
  WriteFile(Record(kYamada, "1", "2", "old") + Record(kSuzuki, "", "", "") +
            Record(kYamada, "3", "4", "new"));
  EXPECT_FALSE(find("山田"));
  expectShown("山田", "3", "4", "new");
}

TEST_F(BrowseTest, AMissKeepsWhatIsShownEmptiesTheKeyAndSaysNothing) {
  WriteFile(Record("yama", "1", "2", kTokyo));
  ASSERT_FALSE(find("yama"));
  for (const std::string miss : {"Yama", "ｙａｍａ", "yama ", " yama", "yam", "山田"}) {
    SCOPED_TRACE(miss);
    EXPECT_FALSE(find(miss));
    expectShown("yama", "1", "2", "東京都");
    EXPECT_TRUE(key().empty());
  }
}

TEST_F(BrowseTest, AnEmptyKeyIsSearchedLikeAnyOther) {
  WriteFile(Record("a", "1", "", "") + Record("", "x", "y", "z"));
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
  WriteFile(Record(kYamada, "1", "2", "3"));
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
  WriteFile(Record("<b>x</b>", "&amp;", "<i>", "&x"));
  EXPECT_FALSE(find("<b>x</b>"));
  expectShown("<b>x</b>", "&amp;", "<i>", "&x");
}

TEST_F(BrowseTest, SearchingLeavesTheFocusWhereItWas) {
  WriteFile(Record(kYamada, "1", "2", "3"));
  Driver::type(window, "Text1", "山田");
  Driver::setFocus(window, "Command2");
  EXPECT_FALSE(Driver::dismissingMessage([&] { Driver::press(window, "Command1"); }));
  EXPECT_EQ(Driver::text(window, "Label5"), "山田");
  EXPECT_EQ(Driver::focused(window), "Command2");
}

TEST_F(BrowseTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  WriteFile(Record(kYamada, "1", "2", "3"));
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
