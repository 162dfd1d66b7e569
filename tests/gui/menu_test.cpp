#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "window_test.h"

namespace {

class MenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WindowToolkit::show<fmenu>();
    menu = WindowToolkit::loaded<fmenu>();
    ASSERT_NE(menu, nullptr);
  }

  fmenu* menu = nullptr;
};

TEST_F(MenuTest, StartsAloneWithTheFirstButtonFocusedAndNoFileTouched) {
  EXPECT_TRUE(Driver::isVisible(menu));
  EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 1);
  EXPECT_EQ(Driver::focused(menu), "Command1");
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST_F(MenuTest, HasItsFrameAndButtonsInPixels) {
  EXPECT_EQ(Driver::caption(menu), "QIRO");
  EXPECT_EQ(Driver::clientArea(menu), (Driver::Rect{401, 296, 108, 142}));
  expectControls(menu, {{"Command1", "入力", {0, 0, 109, 47}},
                        {"Command2", "閲覧", {0, 48, 109, 47}},
                        {"Command3", "終了", {0, 96, 109, 47}}});
}

TEST_F(MenuTest, IsPlacedAgainAt144Dpi) {
  if (!Driver::changeDpi(menu, 144)) GTEST_SKIP() << "the toolkit scales on its own";
  EXPECT_EQ(Driver::clientArea(menu).width, 162);
  EXPECT_EQ(Driver::clientArea(menu).height, 213);
  expectControls(menu, {{"Command1", "入力", {0, 0, 164, 70}},
                        {"Command2", "閲覧", {0, 72, 164, 70}},
                        {"Command3", "終了", {0, 144, 164, 70}}});
}

TEST_F(MenuTest, TabVisitsTheButtonsInOrder) {
  ASSERT_EQ(Driver::focused(menu), "Command1");
  expectTabOrder(menu, {"Command2", "Command3", "Command1"});
}

TEST_F(MenuTest, EnterTwiceLeavesOneEntryWindowHoldingWhatWasTyped) {
  Driver::click(menu, "Command1");
  finput* first = WindowToolkit::loaded<finput>();
  ASSERT_NE(first, nullptr);
  Driver::type(first, "Text1", "山田");
  Driver::click(menu, "Command1");
  EXPECT_EQ(WindowToolkit::loaded<finput>(), first);
  EXPECT_TRUE(Driver::isVisible(first));
  EXPECT_EQ(Driver::text(first, "Text1"), "山田");
  EXPECT_EQ(WindowToolkit::loadedWindows(), 2);
  EXPECT_FALSE(Driver::ownedBy(first, menu)) << "the entry window lives on its own";
}

TEST_F(MenuTest, EntryAndBrowseWindowsAreUpBesideTheMenu) {
  Driver::click(menu, "Command1");
  Driver::click(menu, "Command2");
  ASSERT_NE(WindowToolkit::loaded<finput>(), nullptr);
  ASSERT_NE(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_TRUE(Driver::isVisible(WindowToolkit::loaded<finput>()));
  EXPECT_TRUE(Driver::isVisible(WindowToolkit::loaded<fshow>()));
  EXPECT_TRUE(Driver::isVisible(menu));
  EXPECT_EQ(WindowToolkit::loadedWindows(), 3);
}

TEST_F(MenuTest, QuitUnloadsTheThreeWindowsInOrderAndEndsWithStatusZero) {
  const int status = Driver::runProgram([&] {
    Driver::click(menu, "Command2");
    Driver::click(menu, "Command1");
    Driver::type(WindowToolkit::loaded<finput>(), "Text1", "山田");
    Driver::startHideLog();
    Driver::click(menu, "Command3");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Driver::hiddenCaptions(), (std::vector<std::string>{"入力", "閲覧", "QIRO"}));
  EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::loaded<fmenu>(), nullptr);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 0);
  EXPECT_FALSE(std::filesystem::exists("data.csv")) << "unsaved text is discarded";
}

TEST_F(MenuTest, QuitWithOnlyTheMenuUpEndsWithStatusZero) {
  EXPECT_EQ(Driver::runProgram([&] { Driver::click(menu, "Command3"); }), 0);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 0);
}

TEST_F(MenuTest, ClosingTheMenuKeepsTheOtherWindowsUpUntilTheLastCloses) {
  fshow* browse = nullptr;
  EXPECT_EQ(Driver::runProgram([&] {
              Driver::click(menu, "Command1");
              Driver::click(menu, "Command2");
              browse = WindowToolkit::loaded<fshow>();
              Driver::close(menu);
            }),
            Driver::kStillRunning);
  EXPECT_EQ(WindowToolkit::loaded<fmenu>(), nullptr);
  ASSERT_EQ(WindowToolkit::loaded<fshow>(), browse);
  EXPECT_TRUE(Driver::isVisible(browse));
  WriteFile("\"a\",\"1\",\"2\",\"3\"\r\n");
  Driver::type(browse, "Text1", "a");
  Driver::click(browse, "Command1");
  EXPECT_EQ(Driver::text(browse, "Label6"), "1") << "searching still works";
  EXPECT_EQ(Driver::runProgram([] { Driver::close(WindowToolkit::loaded<finput>()); }),
            Driver::kStillRunning);
  EXPECT_TRUE(Driver::isVisible(browse));
  EXPECT_EQ(Driver::runProgram([&] { Driver::close(browse); }), 0);
  EXPECT_EQ(WindowToolkit::loadedWindows(), 0);
}

TEST_F(MenuTest, ClosingTheMenuAloneEndsTheProgram) {
  EXPECT_EQ(Driver::runProgram([&] { Driver::close(menu); }), 0);
}

TEST_F(MenuTest, AnUnloadedWindowIsLoadedAfreshNextTime) {
  Driver::click(menu, "Command1");
  finput* first = WindowToolkit::loaded<finput>();
  const std::function<bool()> firstExists = Driver::existence(first);
  Driver::close(first);
  EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_TRUE(firstExists()) << "destroyed only once the close has been handled";
  Driver::settle();
  EXPECT_FALSE(firstExists());
  Driver::click(menu, "Command1");
  ASSERT_NE(WindowToolkit::loaded<finput>(), nullptr);
  EXPECT_TRUE(Driver::isVisible(WindowToolkit::loaded<finput>()));
}

// All three frames: fixed, caption and close box only, the icon in both sizes, and a taskbar
// entry for the menu alone.
TEST_F(MenuTest, EveryWindowHasAFixedFrameWithOnlyACloseBoxAndTheIcon) {
  Driver::click(menu, "Command1");
  Driver::click(menu, "Command2");
  const struct {
    const Window* window;
    bool taskbarEntry;
  } windows[] = {{menu, true},
                 {WindowToolkit::loaded<finput>(), false},
                 {WindowToolkit::loaded<fshow>(), false}};
  for (const auto& w : windows) {
    SCOPED_TRACE(Driver::caption(w.window));
    const Driver::FrameStyle style = Driver::frameStyle(w.window);
    EXPECT_TRUE(style.caption);
    EXPECT_TRUE(style.closeBox);
    EXPECT_FALSE(style.minimizeBox);
    EXPECT_FALSE(style.maximizeBox);
    EXPECT_FALSE(style.resizable);
    EXPECT_EQ(style.taskbarEntry, w.taskbarEntry);
    EXPECT_NE(std::find(style.iconSizes.begin(), style.iconSizes.end(), 16), style.iconSizes.end());
    EXPECT_NE(std::find(style.iconSizes.begin(), style.iconSizes.end(), 32), style.iconSizes.end());
  }
}

// The font is chosen by size; every control uses it and every caption still fits.
TEST_F(MenuTest, EveryControlUsesTheWindowFontAndEveryCaptionFits) {
  Driver::click(menu, "Command1");
  Driver::click(menu, "Command2");
  const struct {
    const Window* window;
    std::vector<const char*> controls;
  } windows[] = {
      {menu, {"Command1", "Command2", "Command3"}},
      {WindowToolkit::loaded<finput>(),
       {"Label1", "Label2", "Label3", "Label4", "Text1", "Text2", "Text3", "Text4", "Command1",
        "Command2"}},
      {WindowToolkit::loaded<fshow>(),
       {"Label1", "Label2", "Label3", "Label4", "Label5", "Label9", "Text1", "Command1",
        "Command2"}},
  };
  for (const auto& w : windows) {
    for (const char* name : w.controls) {
      SCOPED_TRACE(Driver::caption(w.window) + " " + name);
      EXPECT_TRUE(Driver::drawnInTheWindowFont(w.window, name));
      const std::string control = name;
      if (control.rfind("Text", 0) == 0 || Driver::text(w.window, name).empty()) continue;
      const Driver::Size size = Driver::captionSize(w.window, name);
      const Driver::Rect place = Driver::place(w.window, name);
      const int margin = control.rfind("Command", 0) == 0 ? 8 : 0;
      EXPECT_LE(size.width + margin, place.width);
      EXPECT_LE(size.height + margin / 2, place.height);
    }
  }
}

}  // namespace
