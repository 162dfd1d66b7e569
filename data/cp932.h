#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Lead bytes of the characters that have a second byte form: only these start forms that are
// not the encoder's own.
inline constexpr std::array<unsigned char, 6> kAlternateLeads = {0x87, 0xED, 0xEE,
                                                                 0xFA, 0xFB, 0xFC};

// SameText once the first bytes have not told them apart.
bool SameTextInFull(std::string_view stored, std::string_view key);

// Whether stored bytes hold the same characters as the encoder's output key, counting the
// several byte forms that some characters have as equal. Inline: a search asks it of every name.
inline bool SameText(std::string_view stored, std::string_view key) {
  if (stored.size() != key.size()) return false;
  if (key.empty()) return true;
  const auto s = static_cast<unsigned char>(stored[0]);
  const auto k = static_cast<unsigned char>(key[0]);
  const auto alternate = [](unsigned char b) {
    for (unsigned char lead : kAlternateLeads) {
      if (b == lead) return true;
    }
    return false;
  };
  // Most names differ in their first byte, which settles it unless a second form may start there.
  if (s != k && !alternate(s) && !alternate(k)) return false;
  return SameTextInFull(stored, key);
}

// Every byte that a stored text SameText finds equal to key can start with; empty for an empty
// key. At most 8 bytes.
std::string FirstBytesOfEqual(std::string_view key);

// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace Cp932
