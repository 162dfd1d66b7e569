#include "file_io.h"

namespace file_io {

std::string_view LineEndBefore(std::string_view tail) {
  if (tail.empty() || tail.back() == '\n') return {};
  if (tail.back() == '\r') return "\n";
  return "\r\n";
}

std::string Message(const char* name, std::string_view action, std::string_view reason) {
  std::string text(name);
  text += ' ';
  text += action;
  text += "（";
  text += reason;
  text += "）。";
  return text;
}

}  // namespace file_io
