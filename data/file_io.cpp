#include "file_io.h"

namespace file_io {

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
