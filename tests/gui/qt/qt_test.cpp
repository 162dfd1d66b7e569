#include <QAccessible>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

#include "qt_toolkit.h"
#include "window_test.h"

// What only the Qt backend has to get right: Qt's accessibility names, its rich-text labels,
// Shift+Enter and its choice of a Japanese face.
namespace {

using QtTest = WindowTest;

template <class T>
T* control(const WindowToolkit::Window* window, const char* name) {
  return WindowToolkit::widget(window)->findChild<T*>(QString::fromLatin1(name));
}

TEST_F(QtTest, ValueLabelsAreNamedByTheirRowAndTheirTextStaysReadable) {
  WriteFile(
      "\"\x8E\x52\x93\x63\",\"100-0001\",\"03\","
      "\"\x91\xE5\x8D\xE3\x95\x7B\r\n\x96\x6B\x8B\xE6\"\r\n");
  WindowToolkit::show<fshow>();
  fshow* window = WindowToolkit::loaded<fshow>();
  Driver::type(window, "Text1", "山田");
  Driver::click(window, "Command1");
  const struct {
    const char* label;
    QString name, description;
  } cases[] = {{"Label5", QStringLiteral("名前"), QStringLiteral("山田")},
               {"Label6", QStringLiteral("郵便番号"), QStringLiteral("100-0001")},
               {"Label7", QStringLiteral("電話番号"), QStringLiteral("03")},
               {"Label8", QStringLiteral("住所"), QStringLiteral("大阪府\n北区")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QAccessibleInterface* label =
        QAccessible::queryAccessibleInterface(control<QLabel>(window, c.label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(QAccessible::Name), c.name);
    EXPECT_EQ(label->text(QAccessible::Description), c.description);
  }
}

TEST_F(QtTest, LabelsAreTransparentPlainText) {
  WindowToolkit::show<fshow>();
  for (QLabel* label :
       WindowToolkit::widget(WindowToolkit::loaded<fshow>())->findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->autoFillBackground());
  }
}

TEST_F(QtTest, ShiftEnterInTheAddressIsALineBreakToo) {
  WindowToolkit::show<finput>();
  auto* box = control<QPlainTextEdit>(WindowToolkit::loaded<finput>(), "Text4");
  QTest::keyClicks(box, QStringLiteral("a"));
  QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(box, QStringLiteral("b"));
  WriteFile("");
  Driver::type(WindowToolkit::loaded<finput>(), "Text1", "n");
  Driver::click(WindowToolkit::loaded<finput>(), "Command1");
  EXPECT_EQ(ReadFile(), "\"n\",\"\",\"\",\"a\r\nb\"\r\n");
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
