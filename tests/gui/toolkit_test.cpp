#include <functional>
#include <stdexcept>
#include <string>

#include "address_file.h"
#include "window_test.h"

namespace {

// A window with one control of each kind the adapter makes, and a Click that runs `action`.
class Probe : public WindowToolkit::Window {
 public:
  Probe() : Window({"Probe", 0, 0, 4500, 3000, true}) {
    button = addButton("Command1", "押す", {0, 0, 900, 450}, 0);
    box = addMultiLineTextBox("Text1", "住所", {0, 600, 3000, 1000}, 1);
    label = addLabel("Label1", "", {0, 1800, 3000, 900}, "住所");
    onClick(button, &Probe::click);
  }

  using Window::setCaption;
  using Window::setText;
  using Window::text;

  std::function<void()> action = [] {};
  WindowToolkit::Button* button;
  WindowToolkit::MultiLineTextBox* box;
  WindowToolkit::Label* label;

 private:
  void click() { action(); }
};

class ToolkitTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WindowToolkit::show<Probe>();
    probe = WindowToolkit::loaded<Probe>();
  }
  void TearDown() override {
    WindowToolkit::unload<Probe>();
    WindowTest::TearDown();
  }
  Probe* probe = nullptr;
};

TEST_F(ToolkitTest, AFailureLeavingAHandlerIsShownAndTheProgramGoesOn) {
  const std::string addressFileMessage =
      "data.csv に書き込めません（ディスクの空き容量がありません）。";
  const struct {
    const char* what;
    std::function<void()> thrower;
    std::string begins;    // the message starts so
    std::string contains;  // and holds this, when set
    bool whole;            // or is exactly `begins`
  } cases[] = {
      {"address file",
       [&] { throw AddressFileError(addressFileMessage); },
       addressFileMessage,
       {},
       true},
      {"other std::exception", [] { throw std::runtime_error("bad thing"); },
       "処理を続けられませんでした", "bad thing", false},
      {"not an exception", [] { throw 42; }, "処理を続けられませんでした", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    probe->setText(probe->box, "typed");
    probe->action = c.thrower;
    const std::optional<Driver::Message> message = clickAndDismiss(probe, "Command1");
    expectProgramMessage(message, probe);
    if (c.whole) {
      EXPECT_EQ(message->text, c.begins);
    } else {
      EXPECT_EQ(message->text.rfind(c.begins, 0), 0u) << message->text;
      EXPECT_NE(message->text.find(c.contains), std::string::npos) << message->text;
    }
    EXPECT_EQ(WindowToolkit::loaded<Probe>(), probe);
    EXPECT_TRUE(Driver::isVisible(probe));
    EXPECT_EQ(probe->text(probe->box), "typed");
  }
  EXPECT_EQ(Driver::runProgram([] {}), Driver::kStillRunning);
}

TEST_F(ToolkitTest, AHandlerThatSucceedsShowsNoMessage) {
  bool ran = false;
  probe->action = [&] { ran = true; };
  EXPECT_FALSE(clickAndDismiss(probe, "Command1"));
  EXPECT_TRUE(ran);
}

TEST_F(ToolkitTest, AHandlerThatUnloadsItsWindowReturnsBeforeTheWindowGoes) {
  WindowToolkit::show<fmenu>();  // keeps the program up
  bool ranToItsEnd = false;
  probe->action = [&] {
    WindowToolkit::unload<Probe>();
    ranToItsEnd = probe->text(probe->box).empty();
  };
  const std::function<bool()> exists = Driver::existence(probe);
  EXPECT_FALSE(clickAndDismiss(probe, "Command1"));
  EXPECT_TRUE(ranToItsEnd);
  EXPECT_EQ(WindowToolkit::loaded<Probe>(), nullptr);
  Driver::settle();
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
    probe->setText(probe->box, "");
    Driver::type(probe, "Text1", c.typed);
    EXPECT_EQ(probe->text(probe->box), c.expected);
  }
}

TEST_F(ToolkitTest, AMultiLineBoxShowsCrLfAsLinesAndReadsItBack) {
  probe->setText(probe->box, "1行目\r\n2行目\r\n");
  EXPECT_EQ(Driver::shownLines(probe, "Text1"), 3);
  EXPECT_EQ(Driver::text(probe, "Text1"), "1行目\n2行目\n");
  EXPECT_EQ(probe->text(probe->box), "1行目\r\n2行目\r\n");
}

TEST_F(ToolkitTest, AMultiLineBoxHasNoScrollBarsHoweverLongItsText) {
  probe->setText(probe->box, std::string(40, '\n'));
  EXPECT_FALSE(Driver::hasScrollBars(probe, "Text1"));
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
    probe->setCaption(probe->label, c.caption);
    EXPECT_EQ(Driver::text(probe, "Label1"), c.shown);
  }
  EXPECT_FALSE(Driver::takesFocus(probe, "Label1"));
}

}  // namespace
