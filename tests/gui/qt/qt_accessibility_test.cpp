#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <vector>

#include "qt_window_test.h"

// Qt's accessibility names, descriptions and relations, which a screen reader reads.
namespace {

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(found, nullptr);
  return found;
}

std::vector<QObject*> Related(QObject* object, QAccessible::Relation relation) {
  std::vector<QObject*> objects;
  for (const auto& [other, kind] : Accessible(object)->relations(relation)) {
    if (kind & relation) objects.push_back(other->object());
  }
  return objects;
}

class BrowseAccessibilityTest : public ShownWindowTest<fshow> {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    for (int i = 0; i < 4; ++i) {
      captions[i] = Control<QLabel>(window, ("Label" + std::to_string(1 + i)).c_str());
      values[i] = Control<QLabel>(window, ("Label" + std::to_string(5 + i)).c_str());
    }
    key = Control<QLineEdit>(window, "Text1");
  }

  void Find(const std::string& name) {
    Driver::Type(window, "Text1", name);
    ASSERT_FALSE(ClickAndDismiss(window, "Command1"));
  }

  QLabel* captions[4] = {};
  QLabel* values[4] = {};
  QLineEdit* key = nullptr;
};

// An empty value is read by the name of its row.
TEST_F(BrowseAccessibilityTest, EachValueIsNamedByWhatItShowsAsItChanges) {
  WriteFile(Record("a", "1", "2", "x\r\ny") + Record("b", "", "03", "z"));
  const struct {
    std::string name;
    QString shown[4];
  } searches[] = {
      {"a",
       {QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x\ny")}},
      {"b",
       {QStringLiteral("b"), QStringLiteral("郵便番号"), QStringLiteral("03"),
        QStringLiteral("z")}},
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Accessible(values[i])->text(QAccessible::Name), captions[i]->text()) << i;
  }
  for (const auto& search : searches) {
    SCOPED_TRACE(search.name);
    Find(search.name);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Accessible(values[i])->text(QAccessible::Name), search.shown[i]) << i;
      EXPECT_EQ(Accessible(values[i])->text(QAccessible::Description), "") << "not read twice";
    }
  }
}

TEST_F(BrowseAccessibilityTest, EachValueIsLabelledByTheCaptionOfItsRow) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(captions[i]->text().toStdString());
    EXPECT_EQ(Related(values[i], QAccessible::Label), std::vector<QObject*>{captions[i]});
    EXPECT_EQ(Related(captions[i], QAccessible::Labelled), std::vector<QObject*>{values[i]});
    EXPECT_EQ(Accessible(captions[i])->text(QAccessible::Name), captions[i]->text());
  }
  QLabel* key_caption = Control<QLabel>(window, "Label9");
  EXPECT_TRUE(Related(key_caption, QAccessible::Labelled).empty()) << "a caption of no value";
}

TEST_F(BrowseAccessibilityTest, TheKeyBoxStaysNamedByItsRowWhateverIsTyped) {
  Driver::Type(window, "Text1", "山田");
  EXPECT_EQ(Accessible(key)->text(QAccessible::Name), "名前を入力");
  EXPECT_EQ(Accessible(key)->text(QAccessible::Value), "山田");
}

}  // namespace
