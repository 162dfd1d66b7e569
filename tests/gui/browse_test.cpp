#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <string>

#include "gui_test.h"

namespace {

const std::string kYamada = "\x8E\x52\x93\x63";         // 山田
const std::string kOsaka = "\x91\xE5\x8D\xE3\x95\x7B";  // 大阪府
const std::string kKita = "\x96\x6B\x8B\xE6";           // 北区
const std::string kSuzuki = "\x97\xE9\x96\xD8";         // 鈴木
const std::string kTokyo = "\x93\x8C\x8B\x9E\x93\x73";  // 東京都

std::string record(const std::string& name, const std::string& postalCode, const std::string& phone,
                   const std::string& address) {
  return "\"" + name + "\",\"" + postalCode + "\",\"" + phone + "\",\"" + address + "\"\r\n";
}

class BrowseTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    open();
  }

  void open() {
    WindowToolkit::show<fshow>();
    window = WindowToolkit::loaded<fshow>();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 4; ++i) {
      values[i] = control<QLabel>(window, ("Label" + std::to_string(5 + i)).c_str());
    }
    key = control<QLineEdit>(window, "Text1");
    search = control<QPushButton>(window, "Command1");
    close = control<QPushButton>(window, "Command2");
  }

  // Types key and presses 検索; returns the message it showed, if any.
  std::optional<Message> find(const QString& typed) {
    type(key, typed);
    return clickAndDismiss(search);
  }

  void expectShown(const QString& name, const QString& postalCode, const QString& phone,
                   const QString& address) {
    EXPECT_EQ(values[0]->text(), name);
    EXPECT_EQ(values[1]->text(), postalCode);
    EXPECT_EQ(values[2]->text(), phone);
    EXPECT_EQ(values[3]->text(), address);
  }

  fshow* window = nullptr;
  QLabel* values[4] = {};
  QLineEdit* key = nullptr;
  QPushButton* search = nullptr;
  QPushButton* close = nullptr;
};

TEST_F(BrowseTest, HasItsFrameAndControlsInPixels) {
  EXPECT_EQ(WindowToolkit::widget(window)->windowTitle(), "閲覧");
  EXPECT_EQ(WindowToolkit::widget(window)->geometry(), QRect(207, 243, 355, 288));
  expectControls(window, {{"Label1", QStringLiteral("名前"), QRect(40, 8, 33, 17)},
                          {"Label5", {}, QRect(88, 8, 257, 25)},
                          {"Label2", QStringLiteral("郵便番号"), QRect(8, 40, 65, 17)},
                          {"Label6", {}, QRect(88, 40, 217, 17)},
                          {"Label3", QStringLiteral("電話番号"), QRect(8, 72, 65, 17)},
                          {"Label7", {}, QRect(88, 72, 217, 17)},
                          {"Label4", QStringLiteral("住所"), QRect(40, 104, 33, 17)},
                          {"Label8", {}, QRect(88, 104, 257, 129)},
                          {"Label9", QStringLiteral("名前を入力"), QRect(88, 256, 81, 17)},
                          {"Text1", {}, QRect(176, 248, 105, 30)},
                          {"Command1", QStringLiteral("検索"), QRect(288, 248, 57, 33)},
                          {"Command2", QStringLiteral("終了"), QRect(8, 248, 57, 33)}});
}

TEST_F(BrowseTest, OpensEmptyWithTheFocusInTheKeyAndTabsToTheButtons) {
  expectShown({}, {}, {}, {});
  EXPECT_TRUE(key->text().isEmpty());
  QApplication::setActiveWindow(WindowToolkit::widget(window));
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), key);
  for (QWidget* next : std::initializer_list<QWidget*>{search, close, key}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

TEST_F(BrowseTest, AFoundEntryShowsItsFieldsWithTheAddressOnItsLines) {
  WriteFile(record(kYamada, "100-0001", "03-1234-5678", kOsaka + "\r\n" + kKita));
  EXPECT_FALSE(find(QStringLiteral("山田")));
  expectShown(QStringLiteral("山田"), QStringLiteral("100-0001"), QStringLiteral("03-1234-5678"),
              QStringLiteral("大阪府\n北区"));
  EXPECT_TRUE(key->text().isEmpty());
  EXPECT_GE(values[3]->sizeHint().height(), 2 * values[3]->fontMetrics().height()) << "two lines";
}

TEST_F(BrowseTest, TheLaterOfTwoEntriesWithOneNameIsShown) {
  WriteFile(record(kYamada, "1", "2", "old") + record(kSuzuki, "", "", "") +
            record(kYamada, "3", "4", "new"));
  EXPECT_FALSE(find(QStringLiteral("山田")));
  expectShown(QStringLiteral("山田"), QStringLiteral("3"), QStringLiteral("4"),
              QStringLiteral("new"));
}

TEST_F(BrowseTest, AMissKeepsWhatIsShownEmptiesTheKeyAndSaysNothing) {
  WriteFile(record("yama", "1", "2", kTokyo));
  ASSERT_FALSE(find(QStringLiteral("yama")));
  for (const QString& miss :
       {QStringLiteral("Yama"), QStringLiteral("ｙａｍａ"), QStringLiteral("yama "),
        QStringLiteral(" yama"), QStringLiteral("yam"), QStringLiteral("山田")}) {
    SCOPED_TRACE(miss.toStdString());
    EXPECT_FALSE(find(miss));
    expectShown(QStringLiteral("yama"), QStringLiteral("1"), QStringLiteral("2"),
                QStringLiteral("東京都"));
    EXPECT_TRUE(key->text().isEmpty());
  }
}

TEST_F(BrowseTest, AnEmptyKeyIsSearchedLikeAnyOther) {
  WriteFile(record("a", "1", "", "") + record("", "x", "y", "z"));
  EXPECT_FALSE(find({}));
  expectShown({}, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
}

TEST_F(BrowseTest, ASearchBeforeAnySaveFindsNothingAndTheProgramGoesOn) {
  EXPECT_FALSE(find(QStringLiteral("山田")));
  expectShown({}, {}, {}, {});
  EXPECT_TRUE(key->text().isEmpty());
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), window);
}

TEST_F(BrowseTest, AFileThatCannotBeReadIsReportedAndTheWindowKeepsItsState) {
  WriteFile(record(kYamada, "1", "2", "3"));
  ASSERT_FALSE(find(QStringLiteral("山田")));
  std::filesystem::remove("data.csv");
  std::filesystem::create_directory("data.csv");
  type(key, QStringLiteral("山田"));
  const std::optional<Message> message = clickAndDismiss(search);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->title, "QIRO");
  EXPECT_TRUE(message->text.contains(QStringLiteral("data.csv"))) << message->text.toStdString();
  expectShown(QStringLiteral("山田"), QStringLiteral("1"), QStringLiteral("2"),
              QStringLiteral("3"));
  EXPECT_EQ(key->text(), "山田");
  EXPECT_EQ(WindowToolkit::loaded<fshow>(), window);
}

TEST_F(BrowseTest, StoredTextIsShownAsPlainText) {
  WriteFile(record("<b>x</b>", "&amp;", "<i>", "<br>"));
  EXPECT_FALSE(find(QStringLiteral("<b>x</b>")));
  expectShown(QStringLiteral("<b>x</b>"), QStringLiteral("&amp;"), QStringLiteral("<i>"),
              QStringLiteral("<br>"));
  for (QLabel* value : values) EXPECT_EQ(value->textFormat(), Qt::PlainText);
}

TEST_F(BrowseTest, SearchingLeavesTheFocusWhereItWas) {
  WriteFile(record(kYamada, "1", "2", "3"));
  type(key, QStringLiteral("山田"));
  close->setFocus();
  EXPECT_FALSE(dismissingMessage([&] { search->click(); }));
  EXPECT_EQ(values[0]->text(), "山田");
  EXPECT_EQ(WindowToolkit::widget(window)->focusWidget(), close);
}

TEST_F(BrowseTest, TheBoxAndEachValueAreNamedByTheirRowAndValuesStayReadable) {
  WriteFile(record(kYamada, "100-0001", "03", kOsaka + "\r\n" + kKita));
  ASSERT_FALSE(find(QStringLiteral("山田")));
  const std::pair<QWidget*, QString> named[] = {{values[0], QStringLiteral("名前")},
                                                {values[1], QStringLiteral("郵便番号")},
                                                {values[2], QStringLiteral("電話番号")},
                                                {values[3], QStringLiteral("住所")},
                                                {key, QStringLiteral("名前を入力")}};
  for (const auto& [widget, name] : named) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), name);
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(values[0])->text(QAccessible::Description),
            "山田");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(values[3])->text(QAccessible::Description),
            "大阪府\n北区");
}

TEST_F(BrowseTest, CloseAndTheCloseBoxUnloadAndTheNextOpeningIsEmpty) {
  WriteFile(record(kYamada, "1", "2", "3"));
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "終了");
    ASSERT_FALSE(find(QStringLiteral("山田")));
    type(key, QStringLiteral("鈴"));
    WindowToolkit::show<fmenu>();  // keeps the program up
    if (closeBox) {
      WindowToolkit::widget(window)->close();
    } else {
      QTest::mouseClick(close, Qt::LeftButton);
    }
    EXPECT_EQ(WindowToolkit::loaded<fshow>(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    expectShown({}, {}, {}, {});
    EXPECT_TRUE(key->text().isEmpty());
  }
}

// The whole road: typed and saved in the entry window, found in the browse window.
TEST_F(BrowseTest, AnEntrySavedInTheEntryWindowIsFoundHere) {
  WindowToolkit::show<finput>();
  finput* entry = WindowToolkit::loaded<finput>();
  type(control(entry, "Text1"), QStringLiteral("山田"));
  type(control(entry, "Text2"), QStringLiteral("530-0001"));
  type(control(entry, "Text3"), QStringLiteral("06-1234-5678"));
  QWidget* address = control(entry, "Text4");
  type(address, QStringLiteral("大阪府"));
  QTest::keyClick(address, Qt::Key_Return);
  type(address, QStringLiteral("北区"));
  ASSERT_FALSE(clickAndDismiss(control<QPushButton>(entry, "Command1")));
  EXPECT_FALSE(find(QStringLiteral("山田")));
  expectShown(QStringLiteral("山田"), QStringLiteral("530-0001"), QStringLiteral("06-1234-5678"),
              QStringLiteral("大阪府\n北区"));
}

}  // namespace
