#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cp932_key.h"

// Conversion between UTF-8 and code page 932 as Windows writes it. The platform converts each
// character (cp932_platform.h); this layer adds what must be the same everywhere.
namespace Cp932 {

struct Encoded {
  std::string bytes;
  std::vector<char32_t> missing;  // characters code page 932 cannot hold, each once, in order
  bool valid_utf8 = true;
};

// Converts UTF-8 text. Characters that have no code-page-932 form are left out and listed.
Encoded Encode(std::string_view utf8);

// Converts code-page-932 bytes; a byte that starts no valid character reads as U+FFFD.
std::string Decode(std::string_view bytes);

// Decode for one piece of a longer text, appending to out. When more follows, a lead byte that
// ends the piece is left for the next one. Returns how many bytes of the piece it used.
size_t DecodePiece(std::string_view bytes, bool more, std::string& out);

// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Reads the UTF-8 character at s[i] into c and moves i past it, strictly: false, i left, for an
// overlong form, a surrogate, a value past U+10FFFF or bytes that are no character.
bool NextUtf8(std::string_view s, size_t& i, char32_t& c);

}  // namespace Cp932
