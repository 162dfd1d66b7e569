#include "address_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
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
        FindCase{"a field without quotes is read as it stands",
                 "\"a\",1,\"\",\"\"\r\n" + Record("b", "2", "", ""), "a",
                 AddressRecord{"a", "1", "", ""}},
        FindCase{"a quoted empty field after the fourth is ignored",
                 "\"a\",\"1\",\"\",\"\",\"\"\r\n" + Record("b", "2", "", ""), "a",
                 AddressRecord{"a", "1", "", ""}},
        FindCase{"a field after the fourth that is not empty is ignored",
                 "a,1,2,3,x\n" + Record("b", "2", "", ""), "a", AddressRecord{"a", "1", "2", "3"}},
        FindCase{"text after the closing quote of a fifth field makes the record unreadable",
                 "\"a\",\"1\",\"\",\"\",\"x\"y\r\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"a line in a fifth field that begins with a quote and a comma is damage",
                 "\"a\",\"1\",\"\",\"\",\"x\n\",\"\"\r\n" + Record("b", "2", "", ""), "a",
                 std::nullopt},
        FindCase{"a fifth field cut off at the end does not hide the lines after its start",
                 "\"a\",\"1\",\"\",\"\",\"x\nb,2,,", "b", AddressRecord{"b", "2", "", ""}},
        FindCase{"a quote inside an unquoted field makes the record unreadable",
                 "a,1\"2,,\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"text after a closing quote makes the record unreadable",
                 "\"a\"x,1,,\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"a CR that ends no line makes the record unreadable",
                 "a,1\r2,,\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"a line inside a field that begins with a quote and a comma is damage",
                 "\"a\",\"x\n\",\"\",\"\"\r\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"a line inside a field that begins with two quotes and a comma is damage",
                 "\"a\",\"\",\"\",\"x\n\"\",\"\r\n" + Record("b", "2", "", ""), "a", std::nullopt},
        FindCase{"a line inside a field may begin with a quote that ends the record",
                 "\"a\",\"\",\"\",\"x\n\"\n" + Record("b", "2", "", ""), "a",
                 AddressRecord{"a", "", "", "x\n"}},
        FindCase{"a line inside a field may begin with a quoted quote",
                 "\"a\",\"\",\"\",\"x\n\"\"y\"\n", "a", AddressRecord{"a", "", "", "x\n\"y"}},
        FindCase{"the record after an unreadable one is read from the next line",
                 "\"a\"x,\"\nb,2,,\n", "b", AddressRecord{"b", "2", "", ""}},
        FindCase{"a record cut off at the end does not hide the lines after its start",
                 "\"a\",\"1\",\"\",\"x\nb,2,,", "b", AddressRecord{"b", "2", "", ""}},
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

// Books as spreadsheets save them, in code page 932, and every entry each must give.
struct SpreadsheetCase {
  const char* what;
  std::string file;
  std::vector<AddressRecord> entries;
};

class SpreadsheetBooks : public AddressBook,
                         public ::testing::WithParamInterface<SpreadsheetCase> {};

TEST_P(SpreadsheetBooks, FindEveryEntry) {
  WriteFile(GetParam().file);
  for (const AddressRecord& entry : GetParam().entries) {
    EXPECT_EQ(FindByName(entry.Name), entry) << entry.Name;
  }
}

// 名前,郵便番号,電話番号,住所 / 山田 / 佐藤 / 大阪市 / 北区
const std::string kTitles =
    "\x96\xbc\x91\x4f,\x97\x58\x95\xd6\x94\xd4\x8d\x86,\x93\x64\x98\x62\x94\xd4\x8d\x86,"
    "\x8f\x5a\x8f\x8a";
const std::string kYamada = "\x8e\x52\x93\x63", kSato = "\x8d\xb2\x93\xa1";
const std::string kOsaka = "\x91\xe5\x8d\xe3\x8e\x73", kKita = "\x96\x6b\x8b\xe6";
const AddressRecord kTitlesEntry{"名前", "郵便番号", "電話番号", "住所"};
const AddressRecord kYamadaEntry{"山田", "530-0001", "06-1111-2222", "大阪市\n北区1,2"};
const AddressRecord kSatoEntry{"佐藤", "", "", ""};

INSTANTIATE_TEST_SUITE_P(
    Shapes, SpreadsheetBooks,
    ::testing::Values(
        SpreadsheetCase{"quoted only where needed rows ending in LF",
                        kTitles + "\n" + kYamada + ",530-0001,06-1111-2222,\"" + kOsaka + "\n" +
                            kKita + "1,2\"\n" + kSato + ",,,\n",
                        {kTitlesEntry, kYamadaEntry, kSatoEntry}},
        SpreadsheetCase{"quoted only where needed rows ending in CR LF",
                        kTitles + "\r\n" + kYamada + ",530-0001,06-1111-2222,\"" + kOsaka + "\n" +
                            kKita + "1,2\"\r\n" + kSato + ",,,\r\n",
                        {kTitlesEntry, kYamadaEntry, kSatoEntry}},
        SpreadsheetCase{"every text quoted and empty cells bare",
                        "\"" + kYamada + "\",\"530-0001\",\"06-1111-2222\",\"" + kOsaka + "\n" +
                            kKita + "1,2\"\n\"" + kSato + "\",,,\n",
                        {kYamadaEntry, kSatoEntry}},
        SpreadsheetCase{"a quote written twice inside a quoted field",
                        "\"\"\"q\"\"\",,\"\"\"\",\"a \"\"b\"\"\nc\"\n",
                        {{"\"q\"", "", "\"", "a \"b\"\nc"}}},
        SpreadsheetCase{"a last row without a line end",
                        "a,1,2,3\n" + kSato + ",,,x",
                        {{"a", "1", "2", "3"}, {"佐藤", "", "", "x"}}},
        SpreadsheetCase{"a last row without a line end ending in an empty cell",
                        "a,1,2,3\r\nb,,,",
                        {{"a", "1", "2", "3"}, {"b", "", "", ""}}},
        SpreadsheetCase{"blanks in unquoted fields are kept",
                        " a ,1 , 2,x y \n",
                        {{" a ", "1 ", " 2", "x y "}}},
        SpreadsheetCase{"empty lines between rows are skipped",
                        "\n\r\na,1,,\n\n\r\n\nb,2,,\r\n\n",
                        {{"a", "1", "", ""}, {"b", "2", "", ""}}},
        SpreadsheetCase{"rows without the empty last columns",
                        "a,1,2\nb,1\nc\n",
                        {{"a", "1", "2", ""}, {"b", "1", "", ""}, {"c", "", "", ""}}},
        SpreadsheetCase{"rows with empty columns after the fourth",
                        "a,1,2,3,,\r\nb,,,,\n",
                        {{"a", "1", "2", "3"}, {"b", "", "", ""}}},
        SpreadsheetCase{
            "every field quoted, the empty columns after the fourth too",
            "\"a\",\"1\",\"2\",\"3\",\"\"\r\n\"b\",\"\",\"\",\"\",\"\",\"\"\n"
            "\"c\",\"\",\"\",\"x\",,\"\"\r\n\"d\",\"\",\"\",\"\",\"\"",
            {{"a", "1", "2", "3"}, {"b", "", "", ""}, {"c", "", "", "x"}, {"d", "", "", ""}}},
        SpreadsheetCase{"a memo column after the fourth",
                        kTitles + ",memo\r\n\"" + kYamada + "\",\"530-0001\",\"06-1111-2222\",\"" +
                            kOsaka + "\n" + kKita +
                            "1,2\",\"call \"\"after 6\"\",\nweekdays\"\r\n" + kSato +
                            ",,,,memo,more\n",
                        {kTitlesEntry, kYamadaEntry, kSatoEntry}},
        SpreadsheetCase{"a line break in a name cell", "\"a\nb\",1,,\n", {{"a\nb", "1", "", ""}}},
        SpreadsheetCase{"the spreadsheet's rows and QIRO's saves after them",
                        kSato + ",,,\n" + Record("a", "1", "", "x\r\ny") + "b,2,,\n" +
                            Record(kSato, "3", "", ""),
                        {{"a", "1", "", "x\r\ny"}, {"b", "2", "", ""}, {"佐藤", "3", "", ""}}}),
    CaseName);

TEST_F(AddressBook, AFileInUtf8IsRefusedAndLeftAsItIs) {
  const std::string book = "\xef\xbb\xbf名前,郵便番号,電話番号,住所\r\n山田,1,2,3\r\n";
  WriteFile(book);
  const auto refusal = [](const std::function<void()>& action) -> std::string {
    try {
      action();
    } catch (const AddressFileError& e) {
      return e.what();
    }
    return "(no failure)";
  };
  for (const std::string& message :
       {refusal([] { FindByName("山田"); }), refusal([] { FindByName("𠮷"); }), refusal([] {
          AppendRecord({"a", "", "", ""});
        })}) {
    EXPECT_NE(message.find("UTF-8で保存されている"), std::string::npos) << message;
    EXPECT_NE(message.find("シフトJISのCSVとして保存し直してください"), std::string::npos)
        << message;
  }
  EXPECT_EQ(ReadFile(), book);
}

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

TEST_F(AddressBook, SpreadsheetRowsSplitAtEveryByteByTheReadBuffer) {
  // The reader refills a buffer of this size; each row is put across its edge at every byte.
  constexpr size_t kReadBuffer = 256 * 1024;
  const struct {
    std::string row;
    std::optional<AddressRecord> expected;
  } rows[] = {
      {"a,1,2,3\r\n", AddressRecord{"a", "1", "2", "3"}},
      {"\"a\",,\"x\"\"y\",\"c\"\"\"\n", AddressRecord{"a", "", "x\"y", "c\""}},
      {"\"a\",\"\",\"\",\"x\n\"\"y\r\n\"\r\n", AddressRecord{"a", "", "", "x\n\"y\r\n"}},
      {"\"a\",\"\",\"\",\"x\n\"\",\"\n", std::nullopt},
      {"\"a\",\"x\n\",\"\",\"\"\r\n", std::nullopt},
  };
  const std::string head = "\"\",\"\",\"\",\"", tail = "\"\r\n";
  for (const auto& [row, expected] : rows) {
    for (size_t split = 0; split <= row.size(); ++split) {
      const size_t padding = kReadBuffer - split - head.size() - tail.size();
      WriteFile(head + std::string(padding, 'x') + tail + row + Record("end", "", "", ""));
      EXPECT_EQ(FindByName("a"), expected) << ::testing::PrintToString(row) << " split " << split;
      EXPECT_TRUE(FindByName("end")) << ::testing::PrintToString(row) << " split " << split;
    }
  }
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
        RefusedCase{
            "a line break in the name", {"\r\nKey", "", "", ""}, "「名前」に改行があります"},
        RefusedCase{"an LF in the postal code", {"a", "1\n", "", ""}, "「郵便番号」に改行"},
        RefusedCase{"a CR in the phone", {"a", "", "0\r1", ""}, "「電話番号」に改行"},
        RefusedCase{"a character outside the code page", {"𠮷野家", "", "", ""}, "「𠮷」"},
        RefusedCase{"every missing character is named once",
                    {"a", "", "", "剝😀剝"},
                    "「剝」「😀」はdata.csvに保存できません"},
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
                      TailCase{"a last row ending in LF", "a,1,,\n", ""},
                      TailCase{"a cut-off field ending in LF", "\"a\",\"1\",\"\",\"x\n", ""},
                      TailCase{"one byte", "x", "\r\n"}),
    CaseName);

// What a crash, a cut or a spreadsheet may leave at the end of the file, and a save after it.
struct DamageCase {
  const char* what;
  std::string damage;
  AddressRecord saved;
};

class SaveAfterDamage : public AddressBook, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SaveAfterDamage, IsFound) {
  WriteFile(GetParam().damage);
  AppendRecord(GetParam().saved);
  EXPECT_EQ(FindByName(GetParam().saved.Name), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, SaveAfterDamage,
    ::testing::Values(
        DamageCase{"an address cut off", "\"a\",\"b\",\"c\",\"cut", {"Key", "1", "", ""}},
        DamageCase{
            "a name cut off then commas in every field", "\"y", {",", ",", ",", "\r\nStreet 1"}},
        DamageCase{"an address cut after a line break then empty fields",
                   "\"a\",\"b\",\"c\",\"x\r\n",
                   {"", "", "", "\r\nx"}},
        DamageCase{"an address cut after LF then a name that starts with a comma",
                   "\"a\",\"\",\"\",\"x\n",
                   {",a", "", "", ""}},
        DamageCase{"a field cut after a quoted quote", "\"a\",\"\"\"", {"b", "", "", ""}},
        DamageCase{"a field cut after a CR", "\"a\",\"x\r", {",", "", ",", ""}},
        DamageCase{"an unquoted row cut after a quote", "a,b\"", {"a", "", "", ""}},
        DamageCase{"a spreadsheet row without its line end", "a,1,2,3", {"a", "4", "", ""}},
        DamageCase{"a memo column cut off after a line break then a name that starts with a comma",
                   "\"a\",\"\",\"\",\"\",\"memo\n",
                   {",a", "", "", ""}},
        DamageCase{"a memo column cut off after a line break then an empty name",
                   "\"a\",\"\",\"\",\"\",\"memo\r\n",
                   {"", "", "", ""}}),
    CaseName);

TEST_F(AddressBook, ASaveAfterAnyShortDamageIsFound) {
  // Every tail of up to three of the bytes that steer the reader, at a line's start and in the
  // fourth and fifth columns of a row, before saves that start with what a cut-off field would
  // read on with.
  const std::string bytes = "\",\r\nx";
  std::vector<std::string> tails = {""};
  for (size_t i = 0; tails[i].size() < 3; ++i) {
    for (const char c : bytes) tails.push_back(tails[i] + c);
  }
  const std::vector<AddressRecord> saves = {
      {",", ",", ",", "\r\nx"}, {"", "", "", "\r\n"}, {",x", "", "", "\n"}};
  for (const std::string lead : {"", "x,,,", "x,,,,"}) {
    for (const std::string& tail : tails) {
      const std::string damage = lead + tail;
      for (const AddressRecord& saved : saves) {
        WriteFile(damage);
        AppendRecord(saved);
        EXPECT_EQ(FindByName(saved.Name), saved) << ::testing::PrintToString(damage);
      }
    }
  }
}

TEST_F(AddressBook, RecordsBeforeACutOffTailSurviveLaterSaves) {
  WriteFile(Record("a", "1", "", "") + "\"a\",\"2\",\"\",\"cut");
  AppendRecord({"c", "3", "", ""});
  AppendRecord({"d", "4", "", ""});
  EXPECT_EQ(FindByName("a"), (AddressRecord{"a", "1", "", ""}));
  EXPECT_EQ(FindByName("c"), (AddressRecord{"c", "3", "", ""}));
  EXPECT_EQ(FindByName("d"), (AddressRecord{"d", "4", "", ""}));
}

}  // namespace
