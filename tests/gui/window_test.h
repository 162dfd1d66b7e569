#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "driver.h"
#include "finput.h"
#include "fmenu.h"
#include "fshow.h"
#include "test_dir.h"
#include "window_toolkit.h"

// One row of a window's control table, in pixels.
struct ControlRow {
  const char* name;
  std::string caption;
  Driver::Rect place;
};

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
    ASSERT_EQ(WindowToolkit::loadedWindows(), 0);
  }

  void TearDown() override {
    WindowToolkit::unload<finput>();
    WindowToolkit::unload<fshow>();
    WindowToolkit::unload<fmenu>();
    // Running the loop once destroys the unloaded windows and clears any request to end.
    Driver::runProgram([] {});
    InTempDir::TearDown();
  }

  static std::optional<Driver::Message> clickAndDismiss(const Window* window, const char* name) {
    return Driver::dismissingMessage([&] { Driver::click(window, name); });
  }

  // The message a failed or refused action must show: in the program's own box, over the
  // window whose button was pressed.
  static void expectProgramMessage(const std::optional<Driver::Message>& message,
                                   const Window* window) {
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, "QIRO");
    EXPECT_FALSE(message->icon);
    EXPECT_EQ(message->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(message->ownerCaption, Driver::caption(window));
    EXPECT_TRUE(message->otherWindowsBlocked);
  }

  // Every control of the table is there at its place with its caption; labels never take the
  // focus, and no button is a default button.
  static void expectControls(const Window* window, std::initializer_list<ControlRow> rows) {
    for (const ControlRow& row : rows) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(Driver::place(window, row.name), row.place);
      const std::string name = row.name;
      if (name.rfind("Label", 0) == 0 || name.rfind("Command", 0) == 0) {
        EXPECT_EQ(Driver::text(window, row.name), row.caption);
      }
      if (name.rfind("Label", 0) == 0) {
        EXPECT_FALSE(Driver::takesFocus(window, row.name));
      }
      if (name.rfind("Command", 0) == 0) {
        EXPECT_FALSE(Driver::isDefaultButton(window, row.name));
      }
    }
  }

  // Tabs from the control with the focus through the window; expects the focus on each of
  // names in turn.
  static void expectTabOrder(const Window* window, std::initializer_list<const char*> names) {
    for (const char* next : names) {
      Driver::pressTab(window);
      EXPECT_EQ(Driver::focused(window), next);
    }
  }
};
