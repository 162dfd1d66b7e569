#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "address_file.h"
#include "cp932.h"
#include "test_dir.h"

namespace {

using MissingCharacters = InTempDir;

// distinct characters the code page lacks, from U+20000 on, each typed twice.
std::string Missing(int distinct) {
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < distinct; ++i) Cp932::AppendUtf8(text, 0x20000 + static_cast<char32_t>(i));
  }
  return text;
}

std::string Shown(int count) {
  std::string shown;
  for (int i = 0; i < count; ++i) {
    shown += "「";
    Cp932::AppendUtf8(shown, 0x20000 + static_cast<char32_t>(i));
    shown += "」";
  }
  return shown;
}

// The message names the first ten and counts the rest, however many there are.
TEST_F(MissingCharacters, MessageNamesTheFirstTenAndCountsTheRest) {
  struct Case {
    int distinct;
    std::string listed;
  };
  const std::vector<Case> cases = {
      {1, Shown(1)},
      {10, Shown(10)},
      {11, Shown(10) + "ほか1文字"},
      {200000, Shown(10) + "ほか199990文字"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distinct);
    try {
      AddressFile::AppendRecord({"a", "", "", Missing(c.distinct)});
      ADD_FAILURE() << "saved";
    } catch (const AddressFileError& e) {
      EXPECT_EQ(e.what(), "「住所」の文字" + c.listed +
                              "はdata.csvに保存できません（シフトJISにない文字です）。");
    }
    EXPECT_FALSE(std::filesystem::exists("data.csv"));
  }
}

}  // namespace
