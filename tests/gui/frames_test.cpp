#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "window_test.h"

// What the three windows share, checked over one table of them: frame, controls and their
// places at 96 and 144 dpi, the font, and Esc.
namespace {

template <class W>
WindowToolkit::Window* ShowAndGet() {
  WindowToolkit::Show<W>();
  return WindowToolkit::Loaded<W>();
}

struct WindowRow {
  const char* name;  // for the test's name
  WindowToolkit::Window* (*show)();
  std::string caption;
  bool taskbar_entry;
  Driver::Rect client_area;          // at 96 dpi
  std::vector<ControlRow> controls;  // at 96 dpi
  // Every control's height at 144 dpi where scaling the rounded 96-dpi height is off by one;
  // 0 where it is not.
  int control_height_at_144 = 0;
};

// Names the row in ctest's list rather than dumping its bytes.
void PrintTo(const WindowRow& row, std::ostream* os) { *os << row.name; }

const WindowRow kWindows[] = {
    {"Menu",
     ShowAndGet<fmenu>,
     "QIRO",
     true,
     {401, 296, 108, 142},
     {
         {"Command1", "入力", {0, 0, 109, 47}},
         {"Command2", "閲覧", {0, 48, 109, 47}},
         {"Command3", "終了", {0, 96, 109, 47}},
     },
     // The buttons are 700 twips high, 46⅔ pixels at 96 dpi: 47 there, and 70 rather than 71.
     70},
    {"Entry",
     ShowAndGet<finput>,
     "入力",
     false,
     {207, 244, 355, 288},
     {
         {"Label1", "名前", {40, 8, 33, 17}},
         {"Text1", {}, {96, 8, 209, 24}},
         {"Label2", "郵便番号", {8, 40, 65, 17}},
         {"Text2", {}, {96, 40, 89, 24}},
         {"Label3", "電話番号", {8, 72, 65, 17}},
         {"Text3", {}, {96, 72, 121, 24}},
         {"Label4", "住所", {40, 104, 33, 17}},
         {"Text4", {}, {96, 104, 249, 129}},
         {"Command1", "入力", {288, 248, 57, 32}},
         {"Command2", "終了", {8, 248, 57, 33}},
     }},
    {"Browse",
     ShowAndGet<fshow>,
     "閲覧",
     false,
     {207, 243, 355, 288},
     {
         {"Label1", "名前", {40, 8, 33, 17}},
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
         {"Command2", "終了", {8, 248, 57, 33}},
     }},
};

bool StartsWith(const char* name, const char* prefix) {
  return std::string(name).rfind(prefix, 0) == 0;
}

class FramesTest : public WindowTest, public testing::WithParamInterface<WindowRow> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window = GetParam().show();
    ASSERT_NE(window, nullptr);
  }

  Window* window = nullptr;
};

TEST_P(FramesTest, HasItsFrameAndControlsInPixels) {
  EXPECT_EQ(Driver::Caption(window), GetParam().caption);
  EXPECT_EQ(Driver::ClientArea(window), GetParam().client_area);
  ExpectControls(window, GetParam().controls);
}

TEST_P(FramesTest, IsPlacedAgainAt144Dpi) {
  if (!Driver::ChangeDpi(window, 144)) GTEST_SKIP() << "the toolkit scales on its own";
  ExpectClientSize(window, At144Dpi(GetParam().client_area));
  std::vector<ControlRow> rows = At144Dpi(GetParam().controls);
  if (const int height = GetParam().control_height_at_144) {
    for (ControlRow& row : rows) row.place.height = height;
  }
  ExpectControls(window, rows);
}

// Fixed, caption and close box only, the icon in both sizes, and a taskbar entry for the menu
// alone.
TEST_P(FramesTest, HasAFixedFrameWithOnlyACloseBoxAndTheIcon) {
  const Driver::FrameStyle style = Driver::FrameStyleOf(window);
  EXPECT_TRUE(style.caption);
  EXPECT_TRUE(style.close_box);
  EXPECT_FALSE(style.minimize_box);
  EXPECT_FALSE(style.maximize_box);
  EXPECT_FALSE(style.resizable);
  EXPECT_EQ(style.taskbar_entry, GetParam().taskbar_entry);
  for (const int size : {16, 32}) {
    EXPECT_NE(std::find(style.icon_sizes.begin(), style.icon_sizes.end(), size),
              style.icon_sizes.end())
        << size;
  }
}

// The font is chosen by size; every control uses it and every caption still fits.
TEST_P(FramesTest, EveryControlUsesTheWindowFontAndEveryCaptionFits) {
  for (const ControlRow& row : GetParam().controls) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(Driver::DrawnInTheWindowFont(window, row.name));
    if (StartsWith(row.name, "Text") || row.caption.empty()) continue;
    const Driver::Size size = Driver::CaptionSize(window, row.name);
    const Driver::Rect place = Driver::Place(window, row.name);
    const int margin = StartsWith(row.name, "Command") ? 8 : 0;
    EXPECT_LE(size.width + margin, place.width);
    EXPECT_LE(size.height + margin / 2, place.height);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, FramesTest, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<WindowRow>& info) {
                           return std::string(info.param.name);
                         });

using AllWindowsTest = WindowTest;

// No window has a cancel button, and an input method user presses Esc to cancel a conversion:
// with all three windows up, Esc closes nothing and drops nothing, wherever the focus is.
TEST_F(AllWindowsTest, EscInAnyControlOfAnyWindowClosesAndDropsNothing) {
  std::vector<const Window*> shown;
  for (const WindowRow& row : kWindows) shown.push_back(row.show());
  const finput* entry = WindowToolkit::Loaded<finput>();
  const fshow* browse = WindowToolkit::Loaded<fshow>();
  const std::pair<const char*, std::string> typed[] = {
      {"Text1", "山田"}, {"Text2", "100-0001"}, {"Text3", "03"}, {"Text4", "東京都\n千代田区"}};
  for (const auto& [box, text] : typed) Driver::Type(entry, box, text);
  Driver::Type(browse, "Text1", "鈴木");
  for (size_t i = 0; i < shown.size(); ++i) {
    for (const ControlRow& row : kWindows[i].controls) {
      if (StartsWith(row.name, "Label")) continue;
      SCOPED_TRACE(kWindows[i].caption + " " + row.name);
      Driver::SetFocus(shown[i], row.name);
      Driver::PressEscape(shown[i]);
      ASSERT_EQ(WindowToolkit::LoadedWindows(), 3);
      EXPECT_TRUE(Driver::IsVisible(shown[i]));
      EXPECT_EQ(Driver::Focused(shown[i]), row.name);
      for (const auto& [box, text] : typed) EXPECT_EQ(Driver::Text(entry, box), text) << box;
      EXPECT_EQ(Driver::Text(browse, "Text1"), "鈴木");
    }
  }
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
}

}  // namespace
