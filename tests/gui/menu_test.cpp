#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "window_test.h"

namespace {

using MenuTest = ShownWindowTest<fmenu>;

TEST_F(MenuTest, StartsAloneWithTheFirstButtonFocusedAndNoFileTouched) {
  EXPECT_TRUE(Driver::IsVisible(window));
  EXPECT_EQ(WindowToolkit::Loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::Loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 1);
  EXPECT_EQ(Driver::Focused(window), "Command1");
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST_F(MenuTest, TabVisitsTheButtonsInOrder) {
  ASSERT_EQ(Driver::Focused(window), "Command1");
  ExpectTabOrder(window, {"Command2", "Command3", "Command1"});
}

TEST_F(MenuTest, EnterTwiceLeavesOneEntryWindowHoldingWhatWasTyped) {
  Driver::Click(window, "Command1");
  finput* first = WindowToolkit::Loaded<finput>();
  ASSERT_NE(first, nullptr);
  Driver::Type(first, "Text1", "山田");
  Driver::Click(window, "Command1");
  EXPECT_EQ(WindowToolkit::Loaded<finput>(), first);
  EXPECT_TRUE(Driver::IsVisible(first));
  EXPECT_EQ(Driver::Text(first, "Text1"), "山田");
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 2);
  EXPECT_FALSE(Driver::OwnedBy(first, window)) << "the entry window lives on its own";
}

TEST_F(MenuTest, EntryAndBrowseWindowsAreUpBesideTheMenu) {
  Driver::Click(window, "Command1");
  Driver::Click(window, "Command2");
  ASSERT_NE(WindowToolkit::Loaded<finput>(), nullptr);
  ASSERT_NE(WindowToolkit::Loaded<fshow>(), nullptr);
  EXPECT_TRUE(Driver::IsVisible(WindowToolkit::Loaded<finput>()));
  EXPECT_TRUE(Driver::IsVisible(WindowToolkit::Loaded<fshow>()));
  EXPECT_TRUE(Driver::IsVisible(window));
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 3);
}

TEST_F(MenuTest, QuitUnloadsTheThreeWindowsInOrderAndEndsWithStatusZero) {
  const int status = Driver::RunProgram([&] {
    Driver::Click(window, "Command2");
    Driver::Click(window, "Command1");
    Driver::Type(WindowToolkit::Loaded<finput>(), "Text1", "山田");
    Driver::StartHideLog();
    Driver::Click(window, "Command3");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Driver::HiddenCaptions(), (std::vector<std::string>{"入力", "閲覧", "QIRO"}));
  EXPECT_EQ(WindowToolkit::Loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::Loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::Loaded<fmenu>(), nullptr);
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 0);
  EXPECT_FALSE(std::filesystem::exists("data.csv")) << "unsaved text is discarded";
}

TEST_F(MenuTest, QuitWithOnlyTheMenuUpEndsWithStatusZero) {
  EXPECT_EQ(Driver::RunProgram([&] { Driver::Click(window, "Command3"); }), 0);
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 0);
}

TEST_F(MenuTest, ClosingTheMenuKeepsTheOtherWindowsUpUntilTheLastCloses) {
  fshow* browse = nullptr;
  EXPECT_EQ(Driver::RunProgram([&] {
              Driver::Click(window, "Command1");
              Driver::Click(window, "Command2");
              browse = WindowToolkit::Loaded<fshow>();
              Driver::Close(window);
            }),
            Driver::kStillRunning);
  EXPECT_EQ(WindowToolkit::Loaded<fmenu>(), nullptr);
  ASSERT_EQ(WindowToolkit::Loaded<fshow>(), browse);
  EXPECT_TRUE(Driver::IsVisible(browse));
  WriteFile("\"a\",\"1\",\"2\",\"3\"\r\n");
  Driver::Type(browse, "Text1", "a");
  Driver::Click(browse, "Command1");
  EXPECT_EQ(Driver::Text(browse, "Label6"), "1") << "searching still works";
  EXPECT_EQ(Driver::RunProgram([] { Driver::Close(WindowToolkit::Loaded<finput>()); }),
            Driver::kStillRunning);
  EXPECT_TRUE(Driver::IsVisible(browse));
  EXPECT_EQ(Driver::RunProgram([&] { Driver::Close(browse); }), 0);
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 0);
}

TEST_F(MenuTest, ClosingTheMenuAloneEndsTheProgram) {
  EXPECT_EQ(Driver::RunProgram([&] { Driver::Close(window); }), 0);
}

TEST_F(MenuTest, AnUnloadedWindowIsLoadedAfreshNextTime) {
  Driver::Click(window, "Command1");
  finput* first = WindowToolkit::Loaded<finput>();
  const std::function<bool()> first_exists = Driver::Existence(first);
  Driver::Close(first);
  EXPECT_EQ(WindowToolkit::Loaded<finput>(), nullptr);
  EXPECT_TRUE(first_exists()) << "destroyed only once the close has been handled";
  Driver::Settle();
  EXPECT_FALSE(first_exists());
  Driver::Click(window, "Command1");
  ASSERT_NE(WindowToolkit::Loaded<finput>(), nullptr);
  EXPECT_TRUE(Driver::IsVisible(WindowToolkit::Loaded<finput>()));
}

}  // namespace
