#include <QAccessible>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <stdexcept>
#include <string>

#include "address_file.h"
#include "gui_test.h"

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

class ToolkitTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    WindowToolkit::show<Probe>();
    probe = WindowToolkit::loaded<Probe>();
  }
  void TearDown() override {
    WindowToolkit::unload<Probe>();
    GuiTest::TearDown();
  }
  Probe* probe = nullptr;
};

struct FailureCase {
  const char* what;
  std::function<void()> thrower;
  QString begins;    // the message starts so
  QString contains;  // and holds this, when set
  bool whole;        // or is exactly `begins`
};

TEST_F(ToolkitTest, AFailureLeavingAHandlerIsShownAndTheProgramGoesOn) {
  const QString addressFileMessage =
      QStringLiteral("data.csv に書き込めません（ディスクの空き容量がありません）。");
  const FailureCase cases[] = {
      {"address file",
       [&] { throw AddressFileError(addressFileMessage.toStdString()); },
       addressFileMessage,
       {},
       true},
      {"other std::exception", [] { throw std::runtime_error("bad thing"); },
       QStringLiteral("処理を続けられませんでした"), QStringLiteral("bad thing"), false},
      {"not an exception",
       [] { throw 42; },
       QStringLiteral("処理を続けられませんでした"),
       {},
       false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    probe->setText(probe->box, "typed");
    probe->action = c.thrower;
    const std::optional<Message> message = clickAndDismiss(probe->button);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, "QIRO");
    EXPECT_EQ(message->icon, QMessageBox::NoIcon);
    EXPECT_EQ(message->buttons, QMessageBox::Ok);
    if (c.whole) {
      EXPECT_EQ(message->text, c.begins);
    } else {
      EXPECT_TRUE(message->text.startsWith(c.begins)) << message->text.toStdString();
      EXPECT_TRUE(message->text.contains(c.contains)) << message->text.toStdString();
    }
    EXPECT_EQ(WindowToolkit::loaded<Probe>(), probe);
    EXPECT_TRUE(WindowToolkit::widget(probe)->isVisible());
    EXPECT_EQ(probe->text(probe->box), "typed");
  }
  EXPECT_EQ(runProgram([] {}), kStillRunning);
}

TEST_F(ToolkitTest, AHandlerThatSucceedsShowsNoMessage) {
  bool ran = false;
  probe->action = [&] { ran = true; };
  EXPECT_FALSE(clickAndDismiss(probe->button));
  EXPECT_TRUE(ran);
}

TEST_F(ToolkitTest, AMultiLineBoxReadsLineBreaksAsCrLf) {
  struct Case {
    const char* what;
    std::function<void(QPlainTextEdit*)> type;
    std::string expected;
  };
  const Case cases[] = {
      {"Enter between lines",
       [](QPlainTextEdit* box) {
         type(box, QStringLiteral("東京都"));
         QTest::keyClick(box, Qt::Key_Return);
         type(box, QStringLiteral("千代田区"));
       },
       "東京都\r\n千代田区"},
      {"Enter at the end",
       [](QPlainTextEdit* box) {
         QTest::keyClicks(box, QStringLiteral("a"));
         QTest::keyClick(box, Qt::Key_Return);
       },
       "a\r\n"},
      {"Shift+Enter",
       [](QPlainTextEdit* box) {
         QTest::keyClicks(box, QStringLiteral("a"));
         QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
         QTest::keyClicks(box, QStringLiteral("b"));
       },
       "a\r\nb"},
      {"no-break space kept",
       [](QPlainTextEdit* box) { type(box, QString(QChar(0x00A0)) + QStringLiteral(" x")); },
       "\u00A0 x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probe->box->clear();
    c.type(probe->box);
    EXPECT_EQ(probe->text(probe->box), c.expected);
  }
}

TEST_F(ToolkitTest, AMultiLineBoxShowsCrLfAsLinesAndReadsItBack) {
  probe->setText(probe->box, "1行目\r\n2行目\r\n");
  EXPECT_EQ(probe->box->document()->blockCount(), 3);
  EXPECT_EQ(probe->box->toPlainText(), "1行目\n2行目\n");
  EXPECT_EQ(probe->text(probe->box), "1行目\r\n2行目\r\n");
}

TEST_F(ToolkitTest, AMultiLineBoxHasNoScrollBarsAndTabLeavesIt) {
  EXPECT_EQ(probe->box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(probe->box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  probe->setText(probe->box, std::string(40, '\n'));
  EXPECT_FALSE(probe->box->verticalScrollBar()->isVisible());
  EXPECT_TRUE(probe->box->tabChangesFocus());
}

TEST_F(ToolkitTest, ALabelShowsItsCaptionAsPlainTextOnItsLines) {
  const struct {
    std::string caption;
    QString shown;
  } cases[] = {
      {"<b>x</b>", QStringLiteral("<b>x</b>")},
      {"&amp; &x", QStringLiteral("&amp; &x")},
      {"大阪府\r\n北区", QStringLiteral("大阪府\n北区")},
      {"", QString()},
  };
  for (const auto& c : cases) {
    probe->setCaption(probe->label, c.caption);
    EXPECT_EQ(probe->label->text(), c.shown);
    EXPECT_EQ(probe->label->textFormat(), Qt::PlainText);
  }
  EXPECT_FALSE(probe->label->autoFillBackground());
  EXPECT_EQ(probe->label->focusPolicy(), Qt::NoFocus);
}

TEST_F(ToolkitTest, AValueLabelIsNamedByItsRowAndItsTextStaysReadable) {
  probe->setCaption(probe->label, "大阪府\r\n北区");
  QAccessibleInterface* label = QAccessible::queryAccessibleInterface(probe->label);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(QAccessible::Name), "住所");
  EXPECT_EQ(label->text(QAccessible::Description), "大阪府\n北区");
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(probe->box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(QAccessible::Name), "住所");
}

TEST(WindowFont, IsAJapaneseFaceThatHoldsEveryCaptionCharacter) {
  const QFont font = WindowToolkit::windowFont();
  EXPECT_TRUE(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Japanese))
      << font.family().toStdString();
  EXPECT_EQ(QFontInfo(font).family(), font.family());
  EXPECT_EQ(font.weight(), QFont::Normal);
  const QFontMetrics metrics(font);
  for (const QString& text : {QStringLiteral("QIRO入力閲覧終了検索名前郵便番号電話番号住所"),
                              QStringLiteral("名前を入力されていません。")}) {
    for (const char32_t c : text.toUcs4()) {
      EXPECT_TRUE(metrics.inFontUcs4(c)) << std::hex << static_cast<unsigned>(c);
    }
  }
}

}  // namespace
