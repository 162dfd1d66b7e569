#include "win32_toolkit.h"

#include <commctrl.h>
#include <imm.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "window_test.h"

// What only the Win32 backend has to get right: keys the dialog manager handles, the font it
// picks, and the resources the program carries.
namespace {

using Win32Test = WindowTest;

// Presses a key in the control with the focus, as the keyboard would.
void PressKey(UINT vk) {
  HWND focus = GetFocus();
  MSG down{focus, WM_KEYDOWN, vk, 1, 0, {}};
  WindowToolkit::Deliver(down);
  MSG up{focus, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001), 0, {}};
  WindowToolkit::Deliver(up);
  WindowToolkit::DeliverWaiting();
}

TEST_F(Win32Test, EnterAndSpacePressTheFocusedButtonAndNothingElse) {
  WindowToolkit::Show<fmenu>();
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  const struct {
    const char* focus;
    UINT key;
    bool saves;
  } cases[] = {
      {"Command1", VK_RETURN, true}, {"Command1", VK_SPACE, true}, {"Text1", VK_RETURN, false},
      {"Text3", VK_RETURN, false},   {"Text1", VK_ESCAPE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
    std::filesystem::remove("data.csv");
    Driver::SetText(entry, "Text1", "a");
    Driver::SetFocus(entry, c.focus);
    PressKey(c.key);
    EXPECT_EQ(std::filesystem::exists("data.csv"), c.saves);
    EXPECT_EQ(Driver::Text(entry, "Text1"), c.saves ? "" : "a");
    EXPECT_EQ(WindowToolkit::Loaded<finput>(), entry);
  }
}

// Alt+F4 reaches the frame from any control through the message loop, as the close box does.
TEST_F(Win32Test, AltF4ClosesTheWindowWhereverTheFocusIs) {
  WindowToolkit::Show<fmenu>();
  WindowToolkit::Show<finput>();
  WindowToolkit::Show<fshow>();
  const struct {
    const Window* window;
    const char* focus;
    std::function<const Window*()> loaded;
  } cases[] = {
      {WindowToolkit::Loaded<finput>(), "Text4", [] { return WindowToolkit::Loaded<finput>(); }},
      {WindowToolkit::Loaded<fshow>(), "Text1", [] { return WindowToolkit::Loaded<fshow>(); }},
      {WindowToolkit::Loaded<fmenu>(), "Command2", [] { return WindowToolkit::Loaded<fmenu>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Driver::Caption(c.window));
    Driver::SetFocus(c.window, c.focus);
    HWND focus = GetFocus();
    constexpr LPARAM kAltHeld = 1 << 29;
    PostMessageW(focus, WM_SYSKEYDOWN, VK_F4, kAltHeld | 1);
    PostMessageW(focus, WM_SYSKEYUP, VK_F4, kAltHeld | static_cast<LPARAM>(0xC0000001));
    WindowToolkit::DeliverWaiting();
    EXPECT_EQ(c.loaded(), nullptr);
  }
}

TEST_F(Win32Test, EnterInTheAddressStartsALineAndTabLeavesIt) {
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  Driver::SetFocus(entry, "Text4");
  Driver::Type(entry, "Text4", "a");
  PressKey(VK_RETURN);
  PressKey(VK_TAB);
  EXPECT_EQ(Driver::Text(entry, "Text4"), "a\n");
  EXPECT_EQ(Driver::Focused(entry), "Command1");
}

bool InputMethodOpen(HWND box) {
  HIMC context = ImmGetContext(box);
  const bool open = ImmGetOpenStatus(context) != FALSE;
  ImmReleaseContext(box, context);
  return open;
}

// What the user's key for the input method does in the box with the focus.
void SwitchInputMethod(bool open) {
  HWND box = GetFocus();
  HIMC context = ImmGetContext(box);
  ASSERT_TRUE(ImmSetOpenStatus(context, open));
  ImmReleaseContext(box, context);
}

// Digits come in half-width in the postal code and the telephone number whenever the focus comes
// to them, even after the user switched the input method on there; the name and the address keep
// what the user chose.
TEST_F(Win32Test, TheInputMethodIsOffInThePostalCodeAndPhoneOnly) {
  WindowToolkit::Show<finput>();
  finput* entry = WindowToolkit::Loaded<finput>();
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "switched on in the name" : "left off in the name");
    Driver::SetFocus(entry, "Text1");
    SwitchInputMethod(chosen);
    const struct {
      const char* focus;
      bool open;
      bool then_switched_on;
    } steps[] = {{"Text2", false, true},      {"Text3", false, true},      {"Text4", chosen, false},
                 {"Command1", chosen, false}, {"Command2", chosen, false}, {"Text1", chosen, false},
                 {"Text2", false, false}};
    for (const auto& step : steps) {
      Driver::PressTab(entry);
      ASSERT_EQ(Driver::Focused(entry), step.focus);
      EXPECT_EQ(InputMethodOpen(GetFocus()), step.open) << step.focus;
      if (step.then_switched_on) SwitchInputMethod(true);
    }
  }
}

TEST_F(Win32Test, TheFontIsJapaneseAndFitsTheCellAtEachDpi) {
  const wchar_t captions[] =
      L"QIRO入力閲覧終了検索名前郵便番号電話番号住所名前を入力されていません。";
  for (const UINT dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    HFONT font = WindowToolkit::WindowFont(dpi);
    LOGFONTW described{};
    ASSERT_TRUE(GetObjectW(font, sizeof described, &described));
    EXPECT_EQ(described.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(described.lfWeight, FW_NORMAL);
    EXPECT_LE(-described.lfHeight, MulDiv(270, static_cast<int>(dpi), 1440)) << "13.5 points";
    HDC dc = GetDC(nullptr);
    const HGDIOBJ before = SelectObject(dc, font);
    SIZE wide{};
    GetTextExtentPoint32W(dc, L"国", 1, &wide);
    EXPECT_LE(wide.cx, MulDiv(16, static_cast<int>(dpi), 96));
    WORD glyphs[std::size(captions)] = {};
    GetGlyphIndicesW(dc, captions, static_cast<int>(std::size(captions) - 1), glyphs,
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t i = 0; i + 1 < std::size(captions); ++i) {
      EXPECT_NE(glyphs[i], 0xFFFF) << std::hex << static_cast<unsigned>(captions[i]);
    }
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
  }
}

// Wine keeps a dialog's data outside the window, Windows in the class's extra bytes.
TEST_F(Win32Test, FramesLeaveRoomForTheDialogManager) {
  WindowToolkit::Show<fmenu>();
  EXPECT_GE(
      GetClassLongPtrW(WindowToolkit::FrameHandle(WindowToolkit::Loaded<fmenu>()), GCL_CBWNDEXTRA),
      static_cast<ULONG_PTR>(DLGWINDOWEXTRA));
}

TEST(Resources, TheProgramCarriesItsManifestVersionAndIcon) {
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)), nullptr);
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16)),
            nullptr);
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);
}

TEST_F(Win32Test, TheManifestBringsCommonControls6AndPerMonitorDpi) {
  WindowToolkit::Show<fmenu>();
  // Only version 6 buttons know their ideal size.
  SIZE ideal{};
  EXPECT_TRUE(SendMessageW(WindowToolkit::ControlNamed(WindowToolkit::Loaded<fmenu>(), "Command1"),
                           BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
