#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <string>

#include "gui_test.h"

namespace {

// Code page 932 bytes of the texts the tests type.
const std::string kYamada = "\x8E\x52\x93\x63";                   // 山田
const std::string kTokyo = "\x93\x8C\x8B\x9E\x93\x73";            // 東京都
const std::string kChiyoda = "\x90\xE7\x91\xE3\x93\x63\x8B\xE6";  // 千代田区

class EntryTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    open();
  }

  void open() {
    WindowToolkit::show<finput>();
    window = WindowToolkit::loaded<finput>();
    ASSERT_NE(window, nullptr);
    text1 = control<QLineEdit>(window, "Text1");
    text2 = control<QLineEdit>(window, "Text2");
    text3 = control<QLineEdit>(window, "Text3");
    text4 = control<QPlainTextEdit>(window, "Text4");
    save = control<QPushButton>(window, "Command1");
    close = control<QPushButton>(window, "Command2");
  }

  void fill(const QString& name, const QString& postalCode, const QString& phone,
            const QString& address) {
    type(text1, name);
    type(text2, postalCode);
    type(text3, phone);
    type(text4, address);
  }

  void expectBoxes(const QString& name, const QString& postalCode, const QString& phone,
                   const QString& address) {
    EXPECT_EQ(text1->text(), name);
    EXPECT_EQ(text2->text(), postalCode);
    EXPECT_EQ(text3->text(), phone);
    EXPECT_EQ(text4->toPlainText(), address);
  }

  finput* window = nullptr;
  QLineEdit* text1 = nullptr;
  QLineEdit* text2 = nullptr;
  QLineEdit* text3 = nullptr;
  QPlainTextEdit* text4 = nullptr;
  QPushButton* save = nullptr;
  QPushButton* close = nullptr;
};

TEST_F(EntryTest, HasItsFrameAndControlsInPixels) {
  EXPECT_EQ(WindowToolkit::widget(window)->windowTitle(), "入力");
  EXPECT_EQ(WindowToolkit::widget(window)->geometry(), QRect(207, 244, 355, 288));
  expectControls(window, {{"Label1", QStringLiteral("名前"), QRect(40, 8, 33, 17)},
                          {"Text1", {}, QRect(96, 8, 209, 24)},
                          {"Label2", QStringLiteral("郵便番号"), QRect(8, 40, 65, 17)},
                          {"Text2", {}, QRect(96, 40, 89, 24)},
                          {"Label3", QStringLiteral("電話番号"), QRect(8, 72, 65, 17)},
                          {"Text3", {}, QRect(96, 72, 121, 24)},
                          {"Label4", QStringLiteral("住所"), QRect(40, 104, 33, 17)},
                          {"Text4", {}, QRect(96, 104, 249, 129)},
                          {"Command1", QStringLiteral("入力"), QRect(288, 248, 57, 32)},
                          {"Command2", QStringLiteral("終了"), QRect(8, 248, 57, 33)}});
}

TEST_F(EntryTest, OpensEmptyWithTheFocusInTheNameAndTabsInRowOrder) {
  expectBoxes({}, {}, {}, {});
  QApplication::setActiveWindow(WindowToolkit::widget(window));
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), text1);
  for (QWidget* next : std::initializer_list<QWidget*>{text2, text3, text4, save, close, text1}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

TEST_F(EntryTest, EachBoxIsNamedByItsRow) {
  const std::pair<QWidget*, QString> boxes[] = {{text1, QStringLiteral("名前")},
                                                {text2, QStringLiteral("郵便番号")},
                                                {text3, QStringLiteral("電話番号")},
                                                {text4, QStringLiteral("住所")}};
  for (const auto& [box, name] : boxes) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), name);
  }
}

TEST_F(EntryTest, SaveAppendsTheFourTextsAsTypedAndEmptiesTheBoxes) {
  fill(QStringLiteral("山田"), QStringLiteral("100-0001"), QStringLiteral("03-1234-5678"),
       QStringLiteral("東京都"));
  QTest::keyClick(text4, Qt::Key_Return);
  type(text4, QStringLiteral("千代田区"));
  EXPECT_FALSE(clickAndDismiss(save)) << "no confirmation";
  EXPECT_EQ(ReadFile(), "\"" + kYamada + "\",\"100-0001\",\"03-1234-5678\",\"" + kTokyo + "\r\n" +
                            kChiyoda + "\"\r\n");
  expectBoxes({}, {}, {}, {});
  EXPECT_TRUE(WindowToolkit::widget(window)->isVisible());
}

TEST_F(EntryTest, SaveWritesWhatIsTypedExactly) {
  const struct {
    const char* what;
    QString name, postalCode, phone, address;
    std::string record;
  } cases[] = {
      {"a name of blanks, other boxes empty",
       QStringLiteral("  "),
       {},
       {},
       {},
       "\"  \",\"\",\"\",\"\"\r\n"},
      {"blanks kept around texts", QStringLiteral(" a "), QStringLiteral(" 1"),
       QStringLiteral("2 "), QStringLiteral(" x, y "), "\" a \",\" 1\",\"2 \",\" x, y \"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data.csv");
    fill(c.name, c.postalCode, c.phone, c.address);
    EXPECT_FALSE(clickAndDismiss(save));
    EXPECT_EQ(ReadFile(), c.record);
    expectBoxes({}, {}, {}, {});
  }
}

TEST_F(EntryTest, SavingTheSameTextsTwiceAppendsTwoRecords) {
  for (int i = 0; i < 2; ++i) {
    fill(QStringLiteral("山田"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_FALSE(clickAndDismiss(save));
  }
  const std::string record = "\"" + kYamada + "\",\"1\",\"2\",\"3\"\r\n";
  EXPECT_EQ(ReadFile(), record + record);
}

TEST_F(EntryTest, AnEmptyNameShowsTheMessageAndChangesNothing) {
  fill({}, QStringLiteral("100-0001"), QStringLiteral("03"), QStringLiteral("東京都"));
  const std::optional<Message> message = clickAndDismiss(save);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, "入力されていません。");
  EXPECT_EQ(message->title, "QIRO");
  EXPECT_EQ(message->icon, QMessageBox::NoIcon);
  EXPECT_EQ(message->buttons, QMessageBox::Ok);
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
  expectBoxes({}, QStringLiteral("100-0001"), QStringLiteral("03"), QStringLiteral("東京都"));
}

TEST_F(EntryTest, ARefusedSaveShowsWhyWritesNothingAndKeepsTheBoxes) {
  const struct {
    const char* what;
    QString name;
    QString address;
    bool dataIsAFolder;
    QString inMessage;
  } cases[] = {
      {"a double quote", QStringLiteral("山\"田"), QStringLiteral("東京都"), false,
       QStringLiteral("二重引用符")},
      {"a character code page 932 lacks", QStringLiteral("山田"), QStringLiteral("서울"), false,
       QStringLiteral("서")},
      {"a file that cannot be written", QStringLiteral("山田"), QStringLiteral("東京都"), true,
       QStringLiteral("data.csv")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dataIsAFolder) std::filesystem::create_directory("data.csv");
    fill(c.name, QStringLiteral("100-0001"), QStringLiteral("03"), c.address);
    const std::optional<Message> message = clickAndDismiss(save);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, "QIRO");
    EXPECT_TRUE(message->text.contains(c.inMessage)) << message->text.toStdString();
    EXPECT_EQ(std::filesystem::exists("data.csv"), c.dataIsAFolder);
    if (c.dataIsAFolder) {
      EXPECT_TRUE(std::filesystem::is_directory("data.csv"));
    }
    expectBoxes(c.name, QStringLiteral("100-0001"), QStringLiteral("03"), c.address);
    EXPECT_EQ(WindowToolkit::loaded<finput>(), window);
    std::filesystem::remove("data.csv");
    text1->clear();
    text2->clear();
    text3->clear();
    text4->clear();
  }
}

TEST_F(EntryTest, AfterARefusedSaveTheCorrectedEntrySaves) {
  fill(QStringLiteral("山\"田"), {}, {}, {});
  ASSERT_TRUE(clickAndDismiss(save));
  QTest::keyClick(text1, Qt::Key_End);
  QTest::keyClick(text1, Qt::Key_Left);
  QTest::keyClick(text1, Qt::Key_Backspace);
  EXPECT_FALSE(clickAndDismiss(save));
  EXPECT_EQ(ReadFile(), "\"" + kYamada + "\",\"\",\"\",\"\"\r\n");
}

TEST_F(EntryTest, ThePostalCodeTakesEightCharacters) {
  const struct {
    QString typed;
    QString kept;
  } cases[] = {
      {QStringLiteral("1234567890"), QStringLiteral("12345678")},
      {QStringLiteral("１２３４５６７８９"), QStringLiteral("１２３４５６７８")},
      {QStringLiteral("〒100-00012"), QStringLiteral("〒100-000")},
  };
  for (const auto& c : cases) {
    text2->clear();
    type(text2, c.typed);
    EXPECT_EQ(text2->text(), c.kept);
  }
}

TEST_F(EntryTest, SavingLeavesTheFocusWhereItWas) {
  fill(QStringLiteral("山田"), {}, {}, {});
  text3->setFocus();
  EXPECT_FALSE(dismissingMessage([&] { save->click(); }));
  EXPECT_EQ(WindowToolkit::widget(window)->focusWidget(), text3);
  EXPECT_TRUE(dismissingMessage([&] { save->click(); })) << "the name is empty now";
  EXPECT_EQ(WindowToolkit::widget(window)->focusWidget(), text3);
}

TEST_F(EntryTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "終了");
    fill(QStringLiteral("山田"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
    WindowToolkit::show<fmenu>();  // keeps the program up
    if (closeBox) {
      WindowToolkit::widget(window)->close();
    } else {
      QTest::mouseClick(close, Qt::LeftButton);
    }
    EXPECT_EQ(WindowToolkit::loaded<finput>(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("data.csv"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    expectBoxes({}, {}, {}, {});
  }
}

}  // namespace
