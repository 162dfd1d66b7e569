#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

#include <vector>

#include "qt_window_test.h"

// What only the Qt backend has to get right: its rich-text labels, Shift+Enter and its choice
// of a Japanese face.
namespace {

using QtTest = WindowTest;

TEST_F(QtTest, LabelsAreTransparentPlainText) {
  WindowToolkit::Show<fshow>();
  for (QLabel* label :
       WindowToolkit::Widget(WindowToolkit::Loaded<fshow>())->findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(label->autoFillBackground());
  }
}

TEST_F(QtTest, ShiftEnterInTheAddressIsALineBreakToo) {
  WindowToolkit::Show<finput>();
  auto* box = Control<QPlainTextEdit>(WindowToolkit::Loaded<finput>(), "Text4");
  QTest::keyClicks(box, QStringLiteral("a"));
  QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(box, QStringLiteral("b"));
  WriteFile("");
  Driver::Type(WindowToolkit::Loaded<finput>(), "Text1", "n");
  Driver::Click(WindowToolkit::Loaded<finput>(), "Command1");
  EXPECT_EQ(ReadFile(), "\"n\",\"\",\"\",\"a\r\nb\"\r\n");
}

TEST(WindowFont, IsAJapaneseFaceThatHoldsEveryCaptionCharacter) {
  const QFont font = WindowToolkit::WindowFont();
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

// X (Xwayland too) wherever there is a display, unless the user named a platform.
TEST(ChoosePlatform, TakesTheXDisplayUnlessTheUserChoseOne) {
  using WindowToolkit::Platform;
  const struct {
    const char* what;
    std::vector<const char*> argv;
    const char* qpa_platform;
    const char* display;
    const char* wayland_display;
    Platform chosen;
  } cases[] = {
      {"X alone", {"qiro"}, nullptr, ":0", nullptr, Platform::kXcb},
      {"a Wayland session with Xwayland", {"qiro"}, nullptr, ":0", "wayland-0", Platform::kXcb},
      {"the user's variable", {"qiro"}, "wayland", ":0", "wayland-0", Platform::kUsers},
      {"an empty variable chooses nothing", {"qiro"}, "", ":0", "wayland-0", Platform::kXcb},
      {"the user's option",
       {"qiro", "-platform", "wayland"},
       nullptr,
       ":0",
       nullptr,
       Platform::kUsers},
      {"the option with two dashes",
       {"qiro", "--platform", "wayland"},
       nullptr,
       ":0",
       nullptr,
       Platform::kUsers},
      {"an argument that only names a platform",
       {"qiro", "wayland"},
       nullptr,
       ":0",
       nullptr,
       Platform::kXcb},
      {"Wayland without Xwayland", {"qiro"}, nullptr, nullptr, "wayland-0", Platform::kWayland},
      {"an empty DISPLAY", {"qiro"}, nullptr, "", "wayland-0", Platform::kWayland},
      {"no display at all", {"qiro"}, nullptr, nullptr, nullptr, Platform::kNone},
      {"empty displays", {"qiro"}, nullptr, "", "", Platform::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowToolkit::ChoosePlatform(static_cast<int>(c.argv.size()), c.argv.data(),
                                            c.qpa_platform, c.display, c.wayland_display),
              c.chosen)
        << c.what;
  }
}

}  // namespace
