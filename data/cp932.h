#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Conversion between UTF-8 and code page 932 as Windows writes it. The platform converts each
// character (cp932_iconv.cpp, cp932_win32.cpp); this layer adds what must be the same everywhere.
namespace cp932 {

struct Encoded {
  std::string bytes;
  std::vector<char32_t> missing;  // characters code page 932 cannot hold, each once
  bool valid_utf8 = true;
};

// Converts UTF-8 text. Characters that have no code-page-932 form are left out and listed.
Encoded Encode(std::string_view utf8);

// Converts code-page-932 bytes; a byte that starts no valid character reads as U+FFFD.
std::string Decode(std::string_view bytes);

// Whether stored bytes hold the same characters as the encoder's output key, counting the
// several byte forms that some characters have as equal.
bool SameText(std::string_view stored, std::string_view key);

// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace cp932

// What each platform provides: one character at a time, strictly (no best-fit guesses).
namespace cp932::platform {

// Appends the code-page-932 bytes of c, or returns false when there are none.
bool EncodeChar(char32_t c, std::string& out);

// Decodes the one- or two-byte sequence at bytes, or returns false when it is not a character.
bool DecodeChar(std::string_view bytes, char32_t& c);

}  // namespace cp932::platform
