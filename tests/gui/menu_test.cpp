#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "window_test.h"

namespace {

using MenuTest = ShownWindowTest<fmenu>;

const Driver::Rect kClientAreaAt96Dpi{401, 296, 108, 142};
const std::vector<ControlRow> kControlsAt96Dpi = {
    {"Command1", "入力", {0, 0, 109, 47}},
    {"Command2", "閲覧", {0, 48, 109, 47}},
    {"Command3", "終了", {0, 96, 109, 47}},
};

TEST_F(MenuTest, StartsAloneWithTheFirstButtonFocusedAndNoFileTouched) {
  EXPECT_TRUE(Driver::IsVisible(window));
  EXPECT_EQ(WindowToolkit::Loaded<finput>(), nullptr);
  EXPECT_EQ(WindowToolkit::Loaded<fshow>(), nullptr);
  EXPECT_EQ(WindowToolkit::LoadedWindows(), 1);
  EXPECT_EQ(Driver::Focused(window), "Command1");
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

TEST_F(MenuTest, HasItsFrameAndButtonsInPixels) {
  EXPECT_EQ(Driver::Caption(window), "QIRO");
  EXPECT_EQ(Driver::ClientArea(window), kClientAreaAt96Dpi);
  ExpectControls(window, kControlsAt96Dpi);
}

TEST_F(MenuTest, IsPlacedAgainAt144Dpi) {
  if (!Driver::ChangeDpi(window, 144)) GTEST_SKIP() << "the toolkit scales on its own";
  ExpectClientSize(window, At144Dpi(kClientAreaAt96Dpi));
  std::vector<ControlRow> rows = At144Dpi(kControlsAt96Dpi);
  // The buttons are 700 twips high, 46⅔ pixels at 96 dpi: 47 there, and 70 rather than 71 here.
  for (ControlRow& row : rows) row.place.height = 70;
  ExpectControls(window, rows);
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

// All three frames: fixed, caption and close box only, the icon in both sizes, and a taskbar
// entry for the menu alone.
TEST_F(MenuTest, EveryWindowHasAFixedFrameWithOnlyACloseBoxAndTheIcon) {
  Driver::Click(window, "Command1");
  Driver::Click(window, "Command2");
  const struct {
    const Window* window;
    bool taskbar_entry;
  } windows[] = {{window, true},
                 {WindowToolkit::Loaded<finput>(), false},
                 {WindowToolkit::Loaded<fshow>(), false}};
  for (const auto& w : windows) {
    SCOPED_TRACE(Driver::Caption(w.window));
    const Driver::FrameStyle style = Driver::FrameStyleOf(w.window);
    EXPECT_TRUE(style.caption);
    EXPECT_TRUE(style.close_box);
    EXPECT_FALSE(style.minimize_box);
    EXPECT_FALSE(style.maximize_box);
    EXPECT_FALSE(style.resizable);
    EXPECT_EQ(style.taskbar_entry, w.taskbar_entry);
    EXPECT_NE(std::find(style.icon_sizes.begin(), style.icon_sizes.end(), 16),
              style.icon_sizes.end());
    EXPECT_NE(std::find(style.icon_sizes.begin(), style.icon_sizes.end(), 32),
              style.icon_sizes.end());
  }
}

// No window has a cancel button, and an input method user presses Esc to cancel a conversion:
// Esc closes nothing and drops nothing, wherever the focus is.
TEST_F(MenuTest, EscInAnyControlOfAnyWindowClosesAndDropsNothing) {
  Driver::Click(window, "Command1");
  Driver::Click(window, "Command2");
  const finput* entry = WindowToolkit::Loaded<finput>();
  const fshow* browse = WindowToolkit::Loaded<fshow>();
  const std::pair<const char*, std::string> typed[] = {
      {"Text1", "山田"}, {"Text2", "100-0001"}, {"Text3", "03"}, {"Text4", "東京都\n千代田区"}};
  for (const auto& [box, text] : typed) Driver::Type(entry, box, text);
  Driver::Type(browse, "Text1", "鈴木");
  const struct {
    const Window* window;
    std::vector<const char*> controls;
  } windows[] = {
      {window, {"Command1", "Command2", "Command3"}},
      {entry, {"Text1", "Text2", "Text3", "Text4", "Command1", "Command2"}},
      {browse, {"Text1", "Command1", "Command2"}},
  };
  for (const auto& w : windows) {
    for (const char* name : w.controls) {
      SCOPED_TRACE(Driver::Caption(w.window) + " " + name);
      Driver::SetFocus(w.window, name);
      Driver::PressEscape(w.window);
      ASSERT_EQ(WindowToolkit::LoadedWindows(), 3);
      EXPECT_TRUE(Driver::IsVisible(w.window));
      EXPECT_EQ(Driver::Focused(w.window), name);
      for (const auto& [box, text] : typed) EXPECT_EQ(Driver::Text(entry, box), text) << box;
      EXPECT_EQ(Driver::Text(browse, "Text1"), "鈴木");
    }
  }
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
}

// The font is chosen by size; every control uses it and every caption still fits.
TEST_F(MenuTest, EveryControlUsesTheWindowFontAndEveryCaptionFits) {
  Driver::Click(window, "Command1");
  Driver::Click(window, "Command2");
  const struct {
    const Window* window;
    std::vector<const char*> controls;
  } windows[] = {
      {window, {"Command1", "Command2", "Command3"}},
      {WindowToolkit::Loaded<finput>(),
       {"Label1", "Label2", "Label3", "Label4", "Text1", "Text2", "Text3", "Text4", "Command1",
        "Command2"}},
      {WindowToolkit::Loaded<fshow>(),
       {"Label1", "Label2", "Label3", "Label4", "Label5", "Label9", "Text1", "Command1",
        "Command2"}},
  };
  for (const auto& w : windows) {
    for (const char* name : w.controls) {
      SCOPED_TRACE(Driver::Caption(w.window) + " " + name);
      EXPECT_TRUE(Driver::DrawnInTheWindowFont(w.window, name));
      const std::string control = name;
      if (control.rfind("Text", 0) == 0 || Driver::Text(w.window, name).empty()) continue;
      const Driver::Size size = Driver::CaptionSize(w.window, name);
      const Driver::Rect place = Driver::Place(w.window, name);
      const int margin = control.rfind("Command", 0) == 0 ? 8 : 0;
      EXPECT_LE(size.width + margin, place.width);
      EXPECT_LE(size.height + margin / 2, place.height);
    }
  }
}

}  // namespace
