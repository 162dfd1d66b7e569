#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "finput.h"
#include "fmenu.h"
#include "fshow.h"
#include "test_dir.h"
#include "window_toolkit.h"

// Code page 932 bytes of the Japanese texts the tests type, save and find.
inline const std::string kYamada = "\x8E\x52\x93\x63";                   // 山田
inline const std::string kSuzuki = "\x97\xE9\x96\xD8";                   // 鈴木
inline const std::string kTokyo = "\x93\x8C\x8B\x9E\x93\x73";            // 東京都
inline const std::string kChiyoda = "\x90\xE7\x91\xE3\x93\x63\x8B\xE6";  // 千代田区
inline const std::string kOsaka = "\x91\xE5\x8D\xE3\x95\x7B";            // 大阪府
inline const std::string kKita = "\x96\x6B\x8B\xE6";                     // 北区

// One row of a window's control table, in pixels.
struct ControlRow {
  const char* name;
  std::string caption;
  Driver::Rect place;
};

// A place in pixels at 96 dpi as it is at 144 dpi: half as large again, rounded half up as the
// system rounds.
inline Driver::Rect At144Dpi(const Driver::Rect& place) {
  const auto scaled = [](int pixels) { return (3 * pixels + 1) / 2; };
  return {scaled(place.left), scaled(place.top), scaled(place.width), scaled(place.height)};
}

inline std::vector<ControlRow> At144Dpi(std::vector<ControlRow> rows) {
  for (ControlRow& row : rows) row.place = At144Dpi(row.place);
  return rows;
}

namespace Driver {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}
}  // namespace Driver

// Each test starts with no window loaded, in an empty working directory of its own.
class WindowTest : public InTempDir {
 protected:
  using Window = WindowToolkit::Window;

  void SetUp() override {
    InTempDir::SetUp();
    ASSERT_EQ(WindowToolkit::LoadedWindows(), 0);
  }

  void TearDown() override {
    WindowToolkit::Unload<finput>();
    WindowToolkit::Unload<fshow>();
    WindowToolkit::Unload<fmenu>();
    // Running the loop once destroys the unloaded windows and clears any request to end.
    Driver::RunProgram([] {});
    InTempDir::TearDown();
  }

  static std::optional<Driver::Message> ClickAndDismiss(const Window* window, const char* name) {
    return Driver::DismissingMessage([&] { Driver::Click(window, name); });
  }

  // The message a failed or refused action must show: in the program's own box, over the
  // window whose button was pressed.
  static void ExpectProgramMessage(const std::optional<Driver::Message>& message,
                                   const Window* window) {
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, "QIRO");
    EXPECT_FALSE(message->icon);
    EXPECT_EQ(message->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(message->owner_caption, Driver::Caption(window));
    EXPECT_TRUE(message->other_windows_blocked);
  }

  // Every control of the table is there at its place with its caption; labels never take the
  // focus, and no button is a default button.
  static void ExpectControls(const Window* window, const std::vector<ControlRow>& rows) {
    for (const ControlRow& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(Driver::Place(window, row.name), row.place);
      const std::string name = row.name;
      if (name.rfind("Label", 0) == 0 || name.rfind("Command", 0) == 0) {
        EXPECT_EQ(Driver::Text(window, row.name), row.caption);
      }
      if (name.rfind("Label", 0) == 0) {
        EXPECT_FALSE(Driver::TakesFocus(window, row.name));
      }
      if (name.rfind("Command", 0) == 0) {
        EXPECT_FALSE(Driver::IsDefaultButton(window, row.name));
      }
    }
  }

  // The window's client area is as large as area; where it is is the system's choice.
  static void ExpectClientSize(const Window* window, const Driver::Rect& area) {
    EXPECT_EQ(Driver::ClientArea(window).width, area.width);
    EXPECT_EQ(Driver::ClientArea(window).height, area.height);
  }

  // Tabs from the control with the focus through the window; expects the focus on each of
  // names in turn.
  static void ExpectTabOrder(const Window* window, std::initializer_list<const char*> names) {
    for (const char* next : names) {
      Driver::PressTab(window);
      EXPECT_EQ(Driver::Focused(window), next);
    }
  }
};

// Each test starts with window W shown, and nothing else.
template <class W>
class ShownWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open();
  }

  void TearDown() override {
    WindowToolkit::Unload<W>();
    WindowTest::TearDown();
  }

  // Shows W, loaded afresh if it was unloaded.
  void Open() {
    WindowToolkit::Show<W>();
    window = WindowToolkit::Loaded<W>();
    ASSERT_NE(window, nullptr);
  }

  W* window = nullptr;
};
