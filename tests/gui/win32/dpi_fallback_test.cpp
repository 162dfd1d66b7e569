#include <gtest/gtest.h>

#include "fmenu.h"
#include "win32_toolkit.h"

// The Win32 backend on a Windows whose user32 lacks the per-monitor DPI functions (Windows 10
// before version 1607): the program must still start, with every window at the system's DPI.
namespace {

using WindowToolkit::DpiFunctions;

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Looked up by name, so a misspelt one would go unnoticed: the program would run on the
// fallback everywhere and never follow a window to a monitor of another DPI.
TEST(DpiFunctions, AllFoundInUser32) {
  const DpiFunctions found = WindowToolkit::SystemDpiFunctions();
  EXPECT_NE(found.for_window, nullptr);
  EXPECT_NE(found.for_system, nullptr);
  EXPECT_NE(found.metrics, nullptr);
  EXPECT_NE(found.adjust, nullptr);
}

class DpiFallback : public ::testing::Test {
 protected:
  void SetUp() override { system_ = WindowToolkit::UseDpiFunctions({}); }
  void TearDown() override {
    WindowToolkit::Unload<fmenu>();
    WindowToolkit::DeliverWaiting();
    WindowToolkit::UseDpiFunctions(system_);
  }

  DpiFunctions system_;
};

TEST_F(DpiFallback, EveryWindowHasTheScreensDpi) {
  const UINT screen = static_cast<UINT>(ScreenDpi());
  EXPECT_EQ(WindowToolkit::DpiForSystem(), screen);
  EXPECT_EQ(WindowToolkit::DpiForWindow(nullptr), screen);
  EXPECT_EQ(WindowToolkit::DpiForWindow(GetDesktopWindow()), screen);
}

// The stand-ins give what the system's own functions give: icon sizes to a pixel at the DPIs
// a monitor may have, and at the system's DPI, where every window then is, exactly.
TEST_F(DpiFallback, MetricsAndFramesAsTheSystemGivesThem) {
  const UINT screen = static_cast<UINT>(ScreenDpi());
  for (UINT dpi : {screen, 120u, 144u, 192u}) {
    SCOPED_TRACE(dpi);
    const int slack = dpi == screen ? 0 : 1;
    for (int metric : {SM_CXICON, SM_CXSMICON}) {
      EXPECT_NEAR(WindowToolkit::SystemMetricForDpi(metric, dpi), system_.metrics(metric, dpi),
                  slack);
    }
  }
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT fallback{100, 200, 400, 500};
  RECT system = fallback;
  ASSERT_TRUE(WindowToolkit::AdjustWindowRectForDpi(&fallback, style, 0, screen));
  ASSERT_TRUE(system_.adjust(&system, style, FALSE, 0, screen));
  EXPECT_TRUE(EqualRect(&fallback, &system));
}

TEST_F(DpiFallback, TheMenuOpensAtItsPlace) {
  WindowToolkit::Show<fmenu>();
  HWND frame = WindowToolkit::FrameHandle(WindowToolkit::Loaded<fmenu>());
  ASSERT_NE(frame, nullptr);
  const int dpi = ScreenDpi();
  RECT client{};
  GetClientRect(frame, &client);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  EXPECT_EQ(origin.x, MulDiv(6015, dpi, 1440));
  EXPECT_EQ(origin.y, MulDiv(4440, dpi, 1440));
  EXPECT_EQ(client.right, MulDiv(1620, dpi, 1440));
  EXPECT_EQ(client.bottom, MulDiv(2130, dpi, 1440));
}

}  // namespace
