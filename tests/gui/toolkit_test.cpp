#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "address_file.h"
#include "window_test.h"

namespace {

// A window with one control of each kind the adapter makes, and a Click that runs `action`.
class Probe : public WindowToolkit::Window {
 public:
  Probe() : Window({"Probe", 0, 0, 4500, 3000, true}) {
    button = AddButton("Command1", "押す", {0, 0, 900, 450}, 0);
    box = AddMultiLineTextBox("Text1", AddLabel("Label2", "住所", {1200, 0, 900, 450}),
                              {0, 600, 3000, 1000}, 1);
    label = AddLabel("Label1", "", {0, 1800, 3000, 900});
    OnClick(button, &Probe::Click);
  }

  using Window::SetCaption;
  using Window::SetText;
  using Window::Text;

  std::function<void()> action = [] {};
  WindowToolkit::Button* button;
  WindowToolkit::MultiLineTextBox* box;
  WindowToolkit::Label* label;

 private:
  void Click() { action(); }
};

using ToolkitTest = ShownWindowTest<Probe>;

TEST_F(ToolkitTest, AFailureLeavingAHandlerIsShownAndTheProgramGoesOn) {
  const std::string address_file_message =
      "data.csvに書き込めません（ディスクの空き容量がありません）。";
  const struct {
    const char* what;
    std::function<void()> thrower;
    std::string message;
  } cases[] = {
      {"address file", [&] { throw AddressFileError(address_file_message); }, address_file_message},
      {"out of memory", [] { throw std::bad_alloc(); },
       "メモリーが足りないため、処理を続けられませんでした。"},
      {"other std::exception, whose English is not shown",
       [] { throw std::runtime_error("bad thing"); },
       "予期しないエラーのため、処理を続けられませんでした。"},
      {"not an exception", [] { throw 42; },
       "予期しないエラーのため、処理を続けられませんでした。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->SetText(window->box, "typed");
    window->action = c.thrower;
    const std::optional<Driver::Message> message = ClickAndDismiss(window, "Command1");
    ExpectProgramMessage(message, window);
    EXPECT_EQ(message->text, c.message);
    EXPECT_EQ(WindowToolkit::Loaded<Probe>(), window);
    EXPECT_TRUE(Driver::IsVisible(window));
    EXPECT_EQ(window->Text(window->box), "typed");
  }
  EXPECT_EQ(Driver::RunProgram([] {}), Driver::kStillRunning);
}

TEST_F(ToolkitTest, AHandlerThatSucceedsShowsNoMessage) {
  bool ran = false;
  window->action = [&] { ran = true; };
  EXPECT_FALSE(ClickAndDismiss(window, "Command1"));
  EXPECT_TRUE(ran);
}

TEST_F(ToolkitTest, AHandlerThatUnloadsItsWindowReturnsBeforeTheWindowGoes) {
  WindowToolkit::Show<fmenu>();  // keeps the program up
  bool ran_to_its_end = false;
  window->action = [&] {
    WindowToolkit::Unload<Probe>();
    ran_to_its_end = window->Text(window->box).empty();
  };
  const std::function<bool()> exists = Driver::Existence(window);
  EXPECT_FALSE(ClickAndDismiss(window, "Command1"));
  EXPECT_TRUE(ran_to_its_end);
  EXPECT_EQ(WindowToolkit::Loaded<Probe>(), nullptr);
  Driver::Settle();
  EXPECT_FALSE(exists());
}

TEST_F(ToolkitTest, AMultiLineBoxReadsLineBreaksAsCrLf) {
  const struct {
    const char* what;
    std::string typed;
    std::string expected;
  } cases[] = {
      {"Enter between lines", "東京都\n千代田区", "東京都\r\n千代田区"},
      {"Enter at the end", "a\n", "a\r\n"},
      {"no-break space kept", "\u00A0 x", "\u00A0 x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->SetText(window->box, "");
    Driver::Type(window, "Text1", c.typed);
    EXPECT_EQ(window->Text(window->box), c.expected);
  }
}

TEST_F(ToolkitTest, AMultiLineBoxShowsCrLfAsLinesAndReadsItBack) {
  window->SetText(window->box, "1行目\r\n2行目\r\n");
  EXPECT_EQ(Driver::ShownLines(window, "Text1"), 3);
  EXPECT_EQ(Driver::Text(window, "Text1"), "1行目\n2行目\n");
  EXPECT_EQ(window->Text(window->box), "1行目\r\n2行目\r\n");
}

TEST_F(ToolkitTest, AMultiLineBoxHasNoScrollBarsHoweverLongItsText) {
  window->SetText(window->box, std::string(40, '\n'));
  EXPECT_FALSE(Driver::HasScrollBars(window, "Text1"));
}

TEST_F(ToolkitTest, ALabelShowsItsCaptionAsGivenOnItsLines) {
  const struct {
    std::string caption;
    std::string shown;
  } cases[] = {
      {"<b>x</b>", "<b>x</b>"},
      {"&amp; &x", "&amp; &x"},
      {"大阪府\r\n北区", "大阪府\n北区"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    window->SetCaption(window->label, c.caption);
    EXPECT_EQ(Driver::Text(window, "Label1"), c.shown);
  }
  EXPECT_FALSE(Driver::TakesFocus(window, "Label1"));
}

TEST_F(ToolkitTest, AValueLabelIsNamedByWhatItShows) {
  window->SetCaption(window->label, "大阪府\r\n北区");
  EXPECT_EQ(Driver::AccessibleName(window, "Label1"), "大阪府\n北区");
}

}  // namespace
