// Writes a book with QIRO's own save, and checks that a copy a spreadsheet saved again still
// gives every entry, and takes a save after it. Used by the CI stage that runs LibreOffice:
//   spreadsheet_book write DIR           writes DIR/data.csv
//   spreadsheet_book check DIR SAVED     every entry of DIR is found in SAVED, then saves there
//   spreadsheet_book refused DIR         DIR's book is open in LibreOffice: a save is refused
//                                        and leaves the file as it was
//   spreadsheet_book saved DIR           a save in DIR goes after the book as it was, and is found
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "address_file.h"

namespace {

// Entries as the windows save them: leading zeros, commas, blank lines inside the address,
// blanks around a name, half-width katakana, characters with two byte forms, text that looks
// like a number or a formula.
const std::vector<AddressRecord> kEntries = {
    {"山田太郎", "100-0001", "03-1234-5678", "東京都千代田区\r\n丸の内1-1, 2階"},
    {"佐藤", "060-0000", "090-0000-0000", ""},
    {" 鈴木 ", "", "", "一行目\r\n\r\n三行目"},
    {"ｶﾀｶﾅ ﾔﾏﾀﾞ", "〒", "", "ｵｵｻｶ"},
    {"髙橋", "", "0120-000-000", "纊Ⅰ∵ ≒ ￢"},
    {"山田,花子", "001", "", "a,b,c"},
    {"0120", "1e3", "=1+1", "1/2"},
    {"〜波", "", "", "－∥―￠￡"},
};

const AddressRecord kLater = {"後で保存", "999-9999", "", "最後\r\nの行"};

// A spreadsheet writes a line break inside a cell as LF.
std::string WithLf(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

bool SameEntry(const AddressRecord& saved, const AddressRecord& read) {
  return saved.Name == read.Name && saved.PostalCode == read.PostalCode &&
         saved.Phone == read.Phone &&
         (saved.Address == read.Address || WithLf(saved.Address) == read.Address);
}

int Check(const std::filesystem::path& original, const std::filesystem::path& saved) {
  std::filesystem::current_path(original);
  std::vector<std::optional<AddressRecord>> expected;
  for (const AddressRecord& entry : kEntries)
    expected.push_back(AddressFile::FindByName(entry.Name));

  std::filesystem::current_path(saved);
  int failures = 0;
  const auto expect = [&failures](const std::optional<AddressRecord>& want, const char* name) {
    const std::optional<AddressRecord> got = AddressFile::FindByName(name);
    if (!want || !got || !SameEntry(*want, *got)) {
      std::fprintf(stderr, "not found as saved: \"%s\"%s\n", name, got ? " (differs)" : "");
      ++failures;
    }
  };
  for (size_t i = 0; i < kEntries.size(); ++i) expect(expected[i], kEntries[i].Name.c_str());
  AddressFile::AppendRecord(kLater);
  expect(kLater, kLater.Name.c_str());
  for (size_t i = 0; i < kEntries.size(); ++i) expect(expected[i], kEntries[i].Name.c_str());
  std::printf("%s: %zu entries, a later save, then the entries again: %d not found\n",
              saved.string().c_str(), kEntries.size(), failures);
  return failures == 0 ? 0 : 1;
}

std::string Book() {
  std::ifstream in(AddressFile::kFileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Refused() {
  const std::string before = Book();
  try {
    AddressFile::AppendRecord(kLater);
  } catch (const AddressFileError& e) {
    std::printf("refused: %s\n", e.what());
    const bool unchanged = Book() == before;
    if (!unchanged) std::fprintf(stderr, "the refused save changed data.csv\n");
    return unchanged &&
                   std::string(e.what()).find("LibreOfficeで開かれています") != std::string::npos
               ? 0
               : 1;
  }
  std::fprintf(stderr, "a save went through while LibreOffice had the book open\n");
  return 1;
}

int Saved() {
  const std::string before = Book();
  AddressFile::AppendRecord(kLater);
  const bool kept = Book().compare(0, before.size(), before) == 0;
  const bool found = AddressFile::FindByName(kLater.Name) == kLater;
  std::printf("a save after LibreOffice closed the book: %s, %s\n",
              kept ? "the book before it kept" : "the book before it CHANGED",
              found ? "found" : "NOT FOUND");
  return kept && found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 3) {
      std::filesystem::current_path(argv[2]);
      for (const AddressRecord& entry : kEntries) AddressFile::AppendRecord(entry);
      return 0;
    }
    if ((mode == "refused" || mode == "saved") && argc == 3) {
      std::filesystem::current_path(argv[2]);
      return mode == "refused" ? Refused() : Saved();
    }
    if (mode == "check" && argc == 4) {
      return Check(std::filesystem::absolute(argv[2]), std::filesystem::absolute(argv[3]));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s write DIR | check DIR SAVED | refused DIR | saved DIR\n",
               argv[0]);
  return 2;
}
