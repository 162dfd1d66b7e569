#include "cp932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Checks the platform's conversion against Microsoft's published code page 932 tables.
namespace {

struct Tables {
  std::map<std::string, char32_t> decode;        // CP932.TXT: bytes to character
  std::map<char32_t, std::string> windows_form;  // bestfit932.txt WCTABLE: character to bytes
};

std::string Bytes(unsigned code) {
  std::string b;
  if (code > 0xFF) b += static_cast<char>(code >> 8);
  b += static_cast<char>(code & 0xFF);
  return b;
}

std::string Utf8(char32_t c) {
  std::string s;
  Cp932::AppendUtf8(s, c);
  return s;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    out += buf;
  }
  return out;
}

// The answers of a search key, named for the questions they answer.
bool SameText(std::string_view stored, std::string_view key) {
  return Cp932::Key(key.data(), key.size()).Matches(stored.data(), stored.size());
}

std::string FirstBytesOfEqual(std::string_view key) {
  const Cp932::Key k(key.data(), key.size());
  return std::string(reinterpret_cast<const char*>(k.first), k.first_count);
}

bool LoadTables(Tables& t) {
  const std::string dir = QIRO_CP932_TABLES;
  std::ifstream table(dir + "/CP932.TXT", std::ios::binary);
  std::ifstream bestfit(dir + "/bestfit932.txt", std::ios::binary);
  if (!table || !bestfit) return false;

  std::string line;
  while (std::getline(table, line)) {
    unsigned code, uni;
    if (line.empty() || line[0] == '#') continue;
    if (std::sscanf(line.c_str(), "0x%x\t0x%x", &code, &uni) == 2) t.decode[Bytes(code)] = uni;
  }
  bool in_wctable = false;
  while (std::getline(bestfit, line)) {
    if (line.rfind("WCTABLE", 0) == 0) {
      in_wctable = true;
    } else if (line.rfind("ENDCODEPAGE", 0) == 0) {
      in_wctable = false;
    } else if (unsigned uni, code;
               in_wctable && std::sscanf(line.c_str(), "0x%x 0x%x", &uni, &code) == 2) {
      t.windows_form[uni] = Bytes(code);
    }
  }
  return t.decode.size() == 7915 && !t.windows_form.empty();
}

class Cp932Tables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = LoadTables(tables_); }
  void SetUp() override {
    if (!loaded_) FAIL() << "code page 932 tables missing or cut short in " << QIRO_CP932_TABLES;
  }
  static bool IsUserDefined(char32_t c) { return c >= 0xE000 && c <= 0xE757; }

  static inline Tables tables_;
  static inline bool loaded_ = false;
};

// Lists at most a few failures, and how many there were.
class Failures {
 public:
  void Add(const std::string& what) {
    if (++count_ <= 20) text_ << "  " << what << "\n";
  }
  ~Failures() { EXPECT_EQ(count_, 0) << text_.str(); }

 private:
  int count_ = 0;
  std::ostringstream text_;
};

TEST_F(Cp932Tables, DecodesEveryCharacterAsTheTableSays) {
  Failures failures;
  for (const auto& [bytes, c] : tables_.decode) {
    const std::string got = Cp932::Decode(bytes);
    if (got != Utf8(c)) failures.Add(Hex(bytes) + " read as " + Hex(got));
  }
}

TEST_F(Cp932Tables, EncodesEveryCharacterAsWindowsWritesIt) {
  std::set<char32_t> characters;
  for (const auto& entry : tables_.decode) characters.insert(entry.second);
  Failures failures;
  for (char32_t c : characters) {
    const Cp932::Encoded got = Cp932::Encode(Utf8(c));
    if (got.bytes != tables_.windows_form.at(c) || !got.missing.empty()) {
      failures.Add("U+" + Hex(Utf8(c)) + " written as " + Hex(got.bytes));
    }
  }
}

TEST_F(Cp932Tables, UserDefinedCharactersRoundTrip) {
  Failures failures;
  for (const auto& [c, bytes] : tables_.windows_form) {
    if (!IsUserDefined(c)) continue;
    const Cp932::Encoded got = Cp932::Encode(Utf8(c));
    if (got.bytes != bytes || Cp932::Decode(bytes) != Utf8(c)) failures.Add(Hex(bytes));
  }
}

TEST_F(Cp932Tables, RefusesBestFitGuesses) {
  // Saved as look-alikes on purpose: what keyboards outside Windows type.
  const std::set<char32_t> typed_elsewhere = {0xA2, 0xA3, 0xA5, 0xAC};
  std::set<char32_t> characters;
  for (const auto& entry : tables_.decode) characters.insert(entry.second);
  Failures failures;
  int guesses = 0;
  for (const auto& [c, bytes] : tables_.windows_form) {
    if (characters.count(c) || IsUserDefined(c) || typed_elsewhere.count(c)) continue;
    ++guesses;
    const Cp932::Encoded got = Cp932::Encode(Utf8(c));
    if (got.missing.size() != 1 || !got.bytes.empty()) failures.Add("U+" + Hex(Utf8(c)) + " saved");
  }
  EXPECT_GT(guesses, 80);
}

TEST_F(Cp932Tables, EveryOtherByteSequenceReadsAsReplacement) {
  Failures failures;
  for (unsigned b : {0x80u, 0xA0u, 0xFDu, 0xFEu, 0xFFu}) {
    if (Cp932::Decode(Bytes(b)) != "\uFFFD") failures.Add(Hex(Bytes(b)));
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string bytes = Bytes(lead << 8 | trail);
      const bool user_defined = lead >= 0xF0 && lead <= 0xF9 && trail != 0x7F;
      if (tables_.decode.count(bytes) || user_defined) continue;
      if (Cp932::Decode(bytes).rfind("\uFFFD", 0) != 0) failures.Add(Hex(bytes));
    }
  }
}

TEST_F(Cp932Tables, AllByteFormsOfOneCharacterAreTheSameText) {
  std::map<char32_t, std::vector<std::string>> forms;
  for (const auto& [bytes, c] : tables_.decode) forms[c].push_back(bytes);
  Failures failures;
  int shared = 0;
  for (const auto& [c, list] : forms) {
    if (list.size() < 2) continue;
    ++shared;
    const std::string key = Cp932::Encode(Utf8(c)).bytes;
    for (const std::string& form : list) {
      if (!SameText(form, key)) failures.Add(Hex(form) + " differs from " + Hex(key));
      if (!SameText("x" + form + "y", "x" + key + "y")) failures.Add(Hex(form) + " inside");
    }
  }
  EXPECT_EQ(shared, 396);
}

// A search looks only at names starting with one of these bytes, so none may be missing.
TEST_F(Cp932Tables, EveryFormStartsWithAByteTheSearchLooksFor) {
  std::map<char32_t, std::vector<std::string>> forms;
  for (const auto& [bytes, c] : tables_.decode) forms[c].push_back(bytes);
  Failures failures;
  for (const auto& [c, list] : forms) {
    if (list.size() < 2) continue;
    for (const std::string& key : list) {
      const std::string firsts = FirstBytesOfEqual(key + "x");
      for (const std::string& form : list) {
        if (firsts.find(form[0]) == std::string::npos) failures.Add(Hex(form) + " for " + Hex(key));
      }
    }
  }
  EXPECT_EQ(FirstBytesOfEqual("ab"), "a");
  EXPECT_EQ(FirstBytesOfEqual("\x88\x9f"), "\x88");  // 亜 has one form
  EXPECT_EQ(FirstBytesOfEqual(""), "");
}

// Decoding in pieces gives what decoding the whole gives, wherever the pieces are cut.
TEST(Cp932Text, DecodingInPiecesIsDecodingTheWhole) {
  const std::string bytes = "a\x88\x9f\xb1\x81\x20\xed\x40\x80\x81";
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    std::string out;
    const size_t used = Cp932::DecodePiece(std::string_view(bytes).substr(0, cut), true, out);
    Cp932::DecodePiece(std::string_view(bytes).substr(used), false, out);
    EXPECT_EQ(out, Cp932::Decode(bytes)) << "cut at " << cut;
  }
}

TEST(Cp932Text, DifferentCharactersAreNotTheSameText) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"\x88\x9f", "\x88\xa0"},                           // 亜 and 唖
      {"\xed\x40", "\xfa\x5d"},                           // 纊 and 褜
      {"\x87\x54", "\x87\x55"},                           // Ⅰ and Ⅱ
      {"a\x87\x54", "a\x87\x55"}, {"\x82\x60", "A\x20"},  // Ａ against two single bytes
      {"\xb1\xb2", "\x83\x41"},                           // ｱｲ against ア
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_FALSE(SameText(a, b)) << Hex(a) << " " << Hex(b);
  }
}

}  // namespace

TEST(Cp932Text, ListsEachMissingCharacterOnceInOrderOfFirstUse) {
  // Every character past the Basic Multilingual Plane is missing from the code page.
  constexpr std::uint32_t kFirst = 0x10000;
  constexpr std::uint32_t kDistinct = 200000;
  std::string text;
  for (std::uint32_t c = kFirst; c < kFirst + kDistinct; ++c) text += Utf8(c) + "a";
  text += Utf8(kFirst + 7) + Utf8(kFirst);
  const Cp932::Encoded got = Cp932::Encode(text);
  EXPECT_EQ(got.bytes, std::string(kDistinct, 'a'));
  ASSERT_EQ(got.missing.size(), kDistinct);
  for (std::uint32_t i = 0; i < kDistinct; ++i) {
    ASSERT_EQ(static_cast<std::uint32_t>(got.missing[i]), kFirst + i) << i;
  }
}
