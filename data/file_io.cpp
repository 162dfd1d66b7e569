#include "file_io.h"

#include "address_file_error.h"

namespace FileIo {

std::string_view LineEndBefore(std::string_view tail) {
  if (tail.empty() || tail.back() == '\n') return {};
  if (tail.back() == '\r') return "\n";
  return "\r\n";
}

void RefuseUtf8(std::string_view head, const char* name) {
  if (head != kUtf8Mark) return;
  throw AddressFileError(std::string(name) +
                         " は UTF-8 で保存されているため使えません。"
                         "シフトJIS の CSV として保存し直してください。");
}

std::string Message(const char* name, Action action, std::string_view reason) {
  std::string text(name);
  switch (action) {
    case Action::kOpen:
      text += " を開けません";
      break;
    case Action::kRead:
      text += " を読み込めません";
      break;
    case Action::kWrite:
      text += " に書き込めません";
      break;
    case Action::kUndo:
      text += " の書きかけの記録を取り消せません";
      break;
  }
  text += "（";
  text += reason;
  text += "）。";
  return text;
}

}  // namespace FileIo
