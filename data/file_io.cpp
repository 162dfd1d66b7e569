#include "file_io.h"

namespace FileIo {

std::string_view LineEndBefore(std::string_view tail) {
  if (tail.empty() || tail.back() == '\n') return {};
  if (tail.back() == '\r') return "\n";
  return "\r\n";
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
