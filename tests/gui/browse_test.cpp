#include <filesystem>
#include <string>
#include <utility>

#include "window_test.h"

namespace {

class BrowseTest : public ShownWindowTest<fshow> {
 protected:
  // Types key and presses 検索; returns the message it showed, if any.
  std::optional<Driver::Message> Find(const std::string& typed) {
    Driver::Type(window, "Text1", typed);
    return ClickAndDismiss(window, "Command1");
  }

  void ExpectShown(const std::string& name, const std::string& postal_code,
                   const std::string& phone, const std::string& address) {
    EXPECT_EQ(Driver::Text(window, "Label5"), name);
    EXPECT_EQ(Driver::Text(window, "Label6"), postal_code);
    EXPECT_EQ(Driver::Text(window, "Label7"), phone);
    EXPECT_EQ(Driver::Text(window, "Label8"), address);
  }

  std::string Key() { return Driver::Text(window, "Text1"); }
};

TEST_F(BrowseTest, OpensEmptyWithTheFocusInTheKeyAndTabsToTheButtons) {
  ExpectShown({}, {}, {}, {});
  EXPECT_TRUE(Key().empty());
  ASSERT_EQ(Driver::Focused(window), "Text1");
  ExpectTabOrder(window, {"Command1", "Command2", "Text1"});
}

TEST_F(BrowseTest, TheKeyIsNamedByTheLabelBesideItAndEachValueByWhatItShows) {
  WriteFile(Record(kYamada, "100-0001", "03", kOsaka + "\r\n" + kKita));
  ASSERT_FALSE(Find("山田"));
  const std::pair<const char*, std::string> named[] = {{"Label5", "山田"},
                                                       {"Label6", "100-0001"},
                                                       {"Label7", "03"},
                                                       {"Label8", "大阪府\n北区"},
                                                       {"Text1", "名前を入力"}};
  for (const auto& [control, name] : named) {
    EXPECT_EQ(Driver::AccessibleName(window, control), name) << control;
  }
}

TEST_F(BrowseTest, AFoundEntryShowsItsFieldsWithTheAddressOnItsLines) {
  WriteFile(Record(kYamada, "100-0001", "03-1234-5678", kOsaka + "\r\n" + kKita));
  EXPECT_FALSE(Find("山田"));
  ExpectShown("山田", "100-0001", "03-1234-5678", "大阪府\n北区");
  EXPECT_TRUE(Key().empty());
  EXPECT_EQ(Driver::ShownLines(window, "Label8"), 2);
}

// A spreadsheet saves an address's line break as a bare LF, which the search gives back as is.
TEST_F(BrowseTest, AnAddressASpreadsheetBrokeWithLFIsShownOnItsLines) {
  WriteFile(kYamada + ",100-0001,03,\"" + kOsaka + "\n" + kKita + "\"\n");
  EXPECT_FALSE(Find("山田"));
  ExpectShown("山田", "100-0001", "03", "大阪府\n北区");
  EXPECT_EQ(Driver::ShownLines(window, "Label8"), 2);
}

TEST_F(BrowseTest, TheLaterOfTwoEntriesWithOneNameIsShown) {
  WriteFile(Record(kYamada, "1", "2", "old") + Record(kSuzuki, "", "", "") +
            Record(kYamada, "3", "4", "new"));
  EXPECT_FALSE(Find("山田"));
  ExpectShown("山田", "3", "4", "new");
}

TEST_F(BrowseTest, AMissKeepsWhatIsShownEmptiesTheKeyAndSaysNothing) {
  WriteFile(Record("yama", "1", "2", kTokyo));
  ASSERT_FALSE(Find("yama"));
  for (const std::string miss : {"Yama", "ｙａｍａ", "yama ", " yama", "yam", "山田"}) {
    SCOPED_TRACE(miss);
    EXPECT_FALSE(Find(miss));
    ExpectShown("yama", "1", "2", "東京都");
    EXPECT_TRUE(Key().empty());
  }
}

TEST_F(BrowseTest, AnEmptyKeyIsSearchedLikeAnyOther) {
  WriteFile(Record("a", "1", "", "") + Record("", "x", "y", "z"));
  EXPECT_FALSE(Find({}));
  ExpectShown({}, "x", "y", "z");
}

TEST_F(BrowseTest, ASearchBeforeAnySaveFindsNothingAndTheProgramGoesOn) {
  EXPECT_FALSE(Find("山田"));
  ExpectShown({}, {}, {}, {});
  EXPECT_TRUE(Key().empty());
  EXPECT_EQ(WindowToolkit::Loaded<fshow>(), window);
}

TEST_F(BrowseTest, AFileThatCannotBeReadIsReportedAndTheWindowKeepsItsState) {
  WriteFile(Record(kYamada, "1", "2", "3"));
  ASSERT_FALSE(Find("山田"));
  std::filesystem::remove("data.csv");
  std::filesystem::create_directory("data.csv");
  const std::optional<Driver::Message> message = Find("山田");
  ExpectProgramMessage(message, window);
  EXPECT_NE(message->text.find("data.csv"), std::string::npos) << message->text;
  ExpectShown("山田", "1", "2", "3");
  EXPECT_EQ(Key(), "山田");
  EXPECT_EQ(WindowToolkit::Loaded<fshow>(), window);
}

TEST_F(BrowseTest, StoredTextIsShownAsTyped) {
  WriteFile(Record("<b>x</b>", "&amp;", "<i>", "&x"));
  EXPECT_FALSE(Find("<b>x</b>"));
  ExpectShown("<b>x</b>", "&amp;", "<i>", "&x");
}

TEST_F(BrowseTest, SearchingLeavesTheFocusWhereItWas) {
  WriteFile(Record(kYamada, "1", "2", "3"));
  Driver::Type(window, "Text1", "山田");
  Driver::SetFocus(window, "Command2");
  EXPECT_FALSE(Driver::DismissingMessage([&] { Driver::Press(window, "Command1"); }));
  EXPECT_EQ(Driver::Text(window, "Label5"), "山田");
  EXPECT_EQ(Driver::Focused(window), "Command2");
}

TEST_F(BrowseTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  WriteFile(Record(kYamada, "1", "2", "3"));
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "終了");
    ASSERT_FALSE(Find("山田"));
    Driver::Type(window, "Text1", "鈴");
    WindowToolkit::Show<fmenu>();  // keeps the program up
    if (close_box) {
      Driver::Close(window);
    } else {
      Driver::Click(window, "Command2");
    }
    EXPECT_EQ(WindowToolkit::Loaded<fshow>(), nullptr);
    Driver::Settle();
    Open();
    ExpectShown({}, {}, {}, {});
    EXPECT_TRUE(Key().empty());
  }
}

// The whole road: typed and saved in the entry window, found in the browse window.
TEST_F(BrowseTest, AnEntrySavedInTheEntryWindowIsFoundHere) {
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  Driver::Type(entry, "Text1", "山田");
  Driver::Type(entry, "Text2", "530-0001");
  Driver::Type(entry, "Text3", "06-1234-5678");
  Driver::Type(entry, "Text4", "大阪府\n北区");
  ASSERT_FALSE(ClickAndDismiss(entry, "Command1"));
  EXPECT_FALSE(Find("山田"));
  ExpectShown("山田", "530-0001", "06-1234-5678", "大阪府\n北区");
}

}  // namespace
