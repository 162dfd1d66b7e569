#include "address_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "test_dir.h"

namespace {

using AddressFile::AppendRecord;
using AddressFile::FindByName;

using AddressBook = InTempDir;

// Table rows print as what they check.
template <typename Case>
requires requires(const Case& c) { c.what; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Table rows are named after what they check: "a cut-off tail" runs as ACutOffTail.
const auto CaseName = [](const auto& info) {
  std::string name;
  bool upper = true;
  for (const char* p = info.param.what; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) {
      name += static_cast<char>(upper ? std::toupper(c) : c);
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
};

std::string Record(std::string_view name, std::string_view postal, std::string_view phone,
                   std::string_view address) {
  std::string r;
  r.append("\"").append(name).append("\",\"").append(postal).append("\",\"");
  r.append(phone).append("\",\"").append(address).append("\"\r\n");
  return r;
}

// Records and the exact bytes Windows writes for them; the same table runs on every platform.
struct WrittenCase {
  const char* what;
  AddressRecord record;
  std::string bytes;
};

const std::vector<WrittenCase>& WrittenCases() {
  static const std::vector<WrittenCase> cases = {
      {"kanji and ASCII",
       {"山田太郎", "123-4567", "03-1234-5678", "東京都千代田区"},
       Record("\x8e\x52\x93\x63\x91\xbe\x98\x59", "123-4567", "03-1234-5678",
              "\x93\x8c\x8b\x9e\x93\x73\x90\xe7\x91\xe3\x93\x63\x8b\xe6")},
      {"empty fields are two quotes", {"a", "", "", ""}, "\"a\",\"\",\"\",\"\"\r\n"},
      {"a record of four empty fields is 11 bytes and CR LF", {}, "\"\",\"\",\"\",\"\"\r\n"},
      {"line break and comma in the address are written as they are",
       {"佐藤", "", "", "大阪市\r\n北区1,2"},
       Record("\x8d\xb2\x93\xa1", "", "",
              "\x91\xe5\x8d\xe3\x8e\x73\r\n\x96\x6b\x8b\xe6"
              "1,2")},
      {"half-width katakana take one byte",
       {"ｱｲｳ", "", "", ""},
       Record("\xb1\xb2\xb3", "", "", "")},
      {"full-width forms and the ideographic space",
       {"Ａ　ー", "", "", ""},
       Record("\x82\x60\x81\x40\x81\x5b", "", "", "")},
      {"characters typed outside Windows are saved as their code page forms",
       {"〜−‖—", "¢£¬", "¥‾", ""},
       Record("\x81\x60\x81\x7c\x81\x61\x81\x5c", "\x81\x91\x81\x92\x81\xca", "\x5c\x7e", "")},
      {"Windows' choice among several byte forms",
       {"纊Ⅰ∵￢", "", "", "ⅰ≒"},
       Record("\xfa\x5c\x87\x54\x81\xe6\x81\xca", "", "", "\xfa\x40\x81\xe0")},
  };
  return cases;
}

TEST_F(AddressBook, WritesTheExactBytes) {
  std::string expected;
  for (const WrittenCase& c : WrittenCases()) {
    AppendRecord(c.record);
    expected += c.bytes;
    EXPECT_EQ(ReadFile(), expected) << c.what;
  }
}

TEST_F(AddressBook, ReadsBackWhatItWrote) {
  std::vector<AddressRecord> saved = {
      {"山田太郎", "123-4567", "03-1234-5678", "東京都千代田区\r\n丸の内1-1, 2階"},
      {" 空白つき ", "", "", ""},
      {"複数行", "1", "2", "一行目\r\n\r\n三行目\r\n"},
      {"ｶﾀｶﾅ", "〒", "℡", "纊Ⅰ∵"},
  };
  for (const AddressRecord& r : saved) AppendRecord(r);
  for (const AddressRecord& r : saved) {
    const auto found = FindByName(r.Name);
    ASSERT_TRUE(found) << r.Name;
    EXPECT_EQ(*found, r);
  }
}

TEST_F(AddressBook, AppendCreatesTheFileWithOneRecord) {
  ASSERT_FALSE(std::filesystem::exists("data.csv"));
  AppendRecord({"a", "b", "c", "d"});
  EXPECT_EQ(ReadFile(), "\"a\",\"b\",\"c\",\"d\"\r\n");
}

TEST_F(AddressBook, SavingTheSameTextsTwiceAppendsTwoRecords) {
  AppendRecord({"a", "b", "c", "d"});
  AppendRecord({"a", "b", "c", "d"});
  EXPECT_EQ(ReadFile(), "\"a\",\"b\",\"c\",\"d\"\r\n\"a\",\"b\",\"c\",\"d\"\r\n");
}

TEST_F(AddressBook, MissingFileFindsNothingAndCreatesNothing) {
  EXPECT_FALSE(FindByName("山田"));
  EXPECT_FALSE(FindByName(""));
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
}

// A file as found on disk, a key, and the record the search must give.
struct FindCase {
  const char* what;
  std::string file;
  std::string key;
  std::optional<AddressRecord> expected;
};

class FindByNameCases : public AddressBook, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindByNameCases, GivesTheLastEqualName) {
  WriteFile(GetParam().file);
  EXPECT_EQ(FindByName(GetParam().key), GetParam().expected);
}

const std::string kTwoYamadas = Record("\x8e\x52\x93\x63", "1", "", "") +
                                Record("abc", "", "", "") + Record("\x8e\x52\x93\x63", "2", "", "");

INSTANTIATE_TEST_SUITE_P(
    Files, FindByNameCases,
    ::testing::Values(
        FindCase{"empty file", "", "a", std::nullopt},
        FindCase{"the later of two equal names", kTwoYamadas, "山田",
                 AddressRecord{"山田", "2", "", ""}},
        FindCase{"letter case counts", kTwoYamadas, "ABC", std::nullopt},
        FindCase{"full-width against half-width counts", kTwoYamadas, "ａｂｃ", std::nullopt},
        FindCase{"a trailing blank counts", kTwoYamadas, "abc ", std::nullopt},
        FindCase{"a leading blank counts", kTwoYamadas, " abc", std::nullopt},
        FindCase{"a prefix is not equal", kTwoYamadas, "山", std::nullopt},
        FindCase{"empty key, no empty name", kTwoYamadas, "", std::nullopt},
        FindCase{"empty key finds the empty name", kTwoYamadas + Record("", "x", "", ""), "",
                 AddressRecord{"", "x", "", ""}},
        FindCase{"commas and line breaks inside fields",
                 Record("a", "1,2", "3", "x,\r\n\"y\"\r\n") + Record("b", "", "", ""), "b",
                 AddressRecord{"b", "", "", ""}},
        FindCase{"an address ending in a line break",
                 Record("a", "", "", "x\r\n") + Record("b", "", "", "y"), "a",
                 AddressRecord{"a", "", "", "x\r\n"}},
        FindCase{"a cut-off last record is ignored", Record("a", "1", "", "") + "\"a\",\"2\",\"",
                 "a", AddressRecord{"a", "1", "", ""}},
        FindCase{"a cut-off record inside the name", Record("a", "1", "", "") + "\"a", "a",
                 AddressRecord{"a", "1", "", ""}},
        FindCase{"a last record without its CR LF is whole",
                 Record("a", "1", "", "") + "\"a\",\"2\",\"\",\"\"", "a",
                 AddressRecord{"a", "2", "", ""}},
        FindCase{"a last record without its LF is whole",
                 Record("a", "1", "", "") + "\"a\",\"2\",\"\",\"\"\r", "a",
                 AddressRecord{"a", "2", "", ""}},
        FindCase{"a cut-off record followed by later saves",
                 "\"a\",\"1\",\""
                 "\r\n" +
                     Record("a", "2", "", "") + "\"b\",\"" + "\r\n" + Record("c", "3", "", ""),
                 "a", AddressRecord{"a", "2", "", ""}},
        FindCase{"a record cut inside its address, then a later save",
                 "\"a\",\"1\",\"\",\"half\r\n" + Record("b", "2", "", ""), "b",
                 AddressRecord{"b", "2", "", ""}},
        FindCase{"a field without quotes is skipped to the next record",
                 "\"a\",1,\"\",\"\"\r\n" + Record("a", "2", "", ""), "a",
                 AddressRecord{"a", "2", "", ""}},
        FindCase{"a record of five fields is skipped",
                 "\"a\",\"1\",\"\",\"\",\"\"\r\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"blanks around a field make the record unreadable",
                 "\"a\", \"1\",\"\",\"\"\r\n" + Record("b", "2", "", ""), "b",
                 AddressRecord{"b", "2", "", ""}},
        FindCase{"a stray quote in the middle of the file",
                 Record("a", "1", "", "x\"y") + Record("a", "2", "", ""), "a",
                 AddressRecord{"a", "2", "", ""}},
        FindCase{"an empty line before a record", "\r\n" + Record("a", "1", "", ""), "a",
                 AddressRecord{"a", "1", "", ""}},
        FindCase{"an empty line between records",
                 Record("a", "1", "", "") + "\r\n" + Record("a", "2", "", ""), "a",
                 AddressRecord{"a", "2", "", ""}},
        FindCase{"garbage before the first record", "garbage\r\n" + Record("a", "1", "", ""), "a",
                 AddressRecord{"a", "1", "", ""}},
        FindCase{"bytes that are no character read as U+FFFD",
                 Record("a", "\x80\xa0\xfd\xff", "\x81\x20", "\x82"), "a",
                 AddressRecord{"a", "\uFFFD\uFFFD\uFFFD\uFFFD", "\uFFFD ", "\uFFFD"}},
        FindCase{"a name with bytes that are no character never matches",
                 Record("\x81", "1", "", ""), "\uFFFD", std::nullopt},
        FindCase{"IBM and NEC-selected forms of one character are equal",
                 Record("\xed\x40", "1", "", ""), "纊", AddressRecord{"纊", "1", "", ""}},
        FindCase{"NEC row 13 and IBM forms of one character are equal",
                 Record("\xfa\x4a", "1", "", ""), "Ⅰ", AddressRecord{"Ⅰ", "1", "", ""}},
        FindCase{"JIS and IBM forms of one character are equal", Record("\xfa\x54", "1", "", ""),
                 "¬", AddressRecord{"￢", "1", "", ""}},
        FindCase{"the key is converted like a saved name", Record("\x81\x60", "1", "", ""), "〜",
                 AddressRecord{"～", "1", "", ""}},
        FindCase{"a key the file cannot hold finds nothing", Record("a", "", "", ""), "𠮷",
                 std::nullopt},
        FindCase{"a key that is not UTF-8 finds nothing", Record("a", "", "", ""), "\xff",
                 std::nullopt}),
    CaseName);

TEST_F(AddressBook, RecordsAcrossTheReadBufferEdges) {
  // Records and fields of many lengths, some longer than 64 and 128 bytes, put field edges at
  // every offset of a block and of the read buffer; the longest fields span several buffers.
  const auto nth = [](int i) {
    return AddressRecord{"n" + std::to_string(i % 997),
                         std::string(static_cast<size_t>(i % 131), '1'), std::to_string(i),
                         std::string(static_cast<size_t>(i % 29), 'x') + "\r\n亜"};
  };
  std::string file;
  for (int i = 0; i < 30000; ++i) {
    const AddressRecord r = nth(i);
    file += Record(r.Name, r.PostalCode, r.Phone,
                   std::string(r.Address, 0, r.Address.size() - 3) + "\x88\x9f");
  }
  const std::string long_name(300 * 1024, 'L');
  const std::string long_address = std::string(600 * 1024, 'A') + "\r\nend";
  file += Record(long_name, "", "", long_address);
  file += Record("n5", "last", "", "");
  WriteFile(file);

  EXPECT_EQ(FindByName("n5"), (AddressRecord{"n5", "last", "", ""}));
  EXPECT_EQ(FindByName("n996"), nth(996 + 997 * 29));
  EXPECT_EQ(FindByName("n0"), nth(997 * 30));
  EXPECT_EQ(FindByName(long_name), (AddressRecord{long_name, "", "", long_address}));
  EXPECT_FALSE(FindByName(long_name + "L"));
  EXPECT_FALSE(FindByName(long_name.substr(1)));
}

// Text the file cannot hold as it is, and what the message must say.
struct RefusedCase {
  const char* what;
  AddressRecord record;
  std::string message_part;
};

class RefusedRecords : public AddressBook, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRecords, WriteNothingAndSayWhy) {
  const std::string before = Record("前", "", "", "");
  WriteFile(before);
  try {
    AppendRecord(GetParam().record);
    FAIL() << "saved: " << GetParam().what;
  } catch (const AddressFileError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message_part), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedRecords,
    ::testing::Values(
        RefusedCase{"a double quote in the name", {"a\"b", "", "", ""}, "「名前」に二重引用符"},
        RefusedCase{"a double quote in the postal code", {"a", "\"", "", ""}, "「郵便番号」"},
        RefusedCase{"a double quote in the phone", {"a", "", "\"", ""}, "「電話番号」"},
        RefusedCase{"a double quote in the address", {"a", "", "", "x\r\n\""}, "「住所」"},
        RefusedCase{"a character outside the code page", {"𠮷野家", "", "", ""}, "「𠮷」"},
        RefusedCase{"every missing character is named once",
                    {"a", "", "", "剝😀剝"},
                    "「剝」「😀」 は data.csv に保存できません"},
        RefusedCase{"a character with only a best-fit look-alike", {"é", "", "", ""}, "「é」"},
        RefusedCase{"invalid UTF-8", {"a", "\xc3", "", ""}, "「郵便番号」の文字列が正しくない"},
        RefusedCase{"an encoded surrogate", {"\xed\xa0\x80", "", "", ""}, "「名前」"},
        RefusedCase{"an overlong form", {"\xc0\xa2", "", "", ""}, "「名前」"}),
    CaseName);

TEST_F(AddressBook, RefusedRecordCreatesNoFile) {
  EXPECT_THROW(AppendRecord({"\"", "", "", ""}), AddressFileError);
  EXPECT_FALSE(std::filesystem::exists("data.csv"));
}

// What a save adds after a file whose last line lost its ending.
struct TailCase {
  const char* what;
  std::string before;
  std::string added;
};

class TailRule : public AddressBook, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailRule, EndsTheLastLineFirst) {
  WriteFile(GetParam().before);
  AppendRecord({"b", "1", "", ""});
  EXPECT_EQ(ReadFile(), GetParam().before + GetParam().added + Record("b", "1", "", ""));
  EXPECT_EQ(FindByName("b"), (AddressRecord{"b", "1", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TailRule,
    ::testing::Values(TailCase{"a whole file", Record("a", "", "", ""), ""},
                      TailCase{"a cut-off record", "\"a\",\"1", "\r\n"},
                      TailCase{"a last record without CR LF", "\"a\",\"\",\"\",\"\"", "\r\n"},
                      TailCase{"a last record without LF", "\"a\",\"\",\"\",\"\"\r", "\n"},
                      TailCase{"one byte", "x", "\r\n"}),
    CaseName);

TEST_F(AddressBook, RecordsBeforeACutOffTailSurviveLaterSaves) {
  WriteFile(Record("a", "1", "", "") + "\"a\",\"2\",\"\",\"cut");
  AppendRecord({"c", "3", "", ""});
  AppendRecord({"d", "4", "", ""});
  EXPECT_EQ(FindByName("a"), (AddressRecord{"a", "1", "", ""}));
  EXPECT_EQ(FindByName("c"), (AddressRecord{"c", "3", "", ""}));
  EXPECT_EQ(FindByName("d"), (AddressRecord{"d", "4", "", ""}));
}

}  // namespace
