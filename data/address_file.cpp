#include "address_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cp932.h"
#include "file_io.h"
#include "record_scanner.h"

namespace AddressFile {
namespace {

// The labels the user knows the fields by, for messages.
constexpr std::array<const char*, 4> kFieldLabels = {"名前", "郵便番号", "電話番号", "住所"};

// Only the address may span lines: a line break elsewhere could let a save after a cut-off
// field be read as part of it.
std::string EncodeField(const std::string& text, const char* label, bool one_line) {
  Cp932::Encoded encoded = Cp932::Encode(text);
  if (!encoded.valid_utf8) {
    throw AddressFileError(std::string("「") + label +
                           "」の文字列が正しくないため保存できません。");
  }
  if (text.find('"') != std::string::npos) {
    throw AddressFileError(std::string("「") + label +
                           "」に二重引用符（\"）があります。二重引用符は保存できません。");
  }
  if (one_line && text.find_first_of("\r\n") != std::string::npos) {
    throw AddressFileError(std::string("「") + label +
                           "」に改行があります。改行は「住所」にだけ保存できます。");
  }
  if (!encoded.missing.empty()) {
    // A few name the problem; a million would only make the message unreadable.
    constexpr size_t kShown = 10;
    std::string shown;
    for (size_t i = 0; i < encoded.missing.size() && i < kShown; ++i) {
      shown += "「";
      Cp932::AppendUtf8(shown, encoded.missing[i]);
      shown += "」";
    }
    if (encoded.missing.size() > kShown) {
      shown += "ほか" + std::to_string(encoded.missing.size() - kShown) + "文字";
    }
    throw AddressFileError(std::string("「") + label + "」の文字" + shown + "は" + kFileName +
                           "に保存できません（シフトJISにない文字です）。");
  }
  return std::move(encoded.bytes);
}

// A search that reads no record still refuses a book in UTF-8.
void RefuseUtf8Book() {
  FileIo::Reader file;
  if (!file.Open(kFileName)) return;
  char head[FileIo::kUtf8Mark.size()];
  FileIo::RefuseUtf8({head, file.ReadAt(0, head, sizeof head)}, kFileName);
}

}  // namespace

void AppendRecord(const AddressRecord& record) {
  const std::string name = EncodeField(record.Name, kFieldLabels[0], true);
  const std::string postal_code = EncodeField(record.PostalCode, kFieldLabels[1], true);
  const std::string phone = EncodeField(record.Phone, kFieldLabels[2], true);
  const std::string address = EncodeField(record.Address, kFieldLabels[3], false);
  FileIo::Append(kFileName, StoredRecord(name, postal_code, phone, address));
}

std::optional<AddressRecord> FindByName(std::string_view key) {
  const Cp932::Encoded encoded_key = Cp932::Encode(key);
  // No stored name can hold what the file cannot.
  if (!encoded_key.valid_utf8 || !encoded_key.missing.empty()) {
    RefuseUtf8Book();
    return std::nullopt;
  }

  FileIo::Reader file;
  if (!file.Open(kFileName)) return std::nullopt;
  return RecordScanner::FindLast(file, encoded_key.bytes, {RecordScanner::CurrentTier()});
}

}  // namespace AddressFile
