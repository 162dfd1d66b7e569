#include "cp932.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cp932_platform.h"

namespace Cp932 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsKana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// Lead bytes of the characters that have a second byte form: only these start forms that are
// not the encoder's own.
constexpr std::array<unsigned char, 6> kAlternateLeads = {0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC};

bool LeadsSeveralForms(unsigned char b) {
  return std::find(kAlternateLeads.begin(), kAlternateLeads.end(), b) != kAlternateLeads.end();
}

// Keyboards and input methods outside Windows type these for characters of code page 932;
// saving them as those characters is what a Japanese Windows user expects.
char32_t WindowsEquivalent(char32_t c) {
  switch (c) {
    case 0x301C:
      return 0xFF5E;  // 〜 as ～
    case 0x2212:
      return 0xFF0D;  // − as －
    case 0x2016:
      return 0x2225;  // ‖ as ∥
    case 0x2014:
      return 0x2015;  // — as ―
    case 0x00A2:
      return 0xFFE0;  // ¢ as ￠
    case 0x00A3:
      return 0xFFE1;  // £ as ￡
    case 0x00AC:
      return 0xFFE2;  // ¬ as ￢
    case 0x00A5:
      return 0x005C;  // ¥ as the yen sign of the Japanese code page
    case 0x203E:
      return 0x007E;  // ‾ likewise
    default:
      return c;
  }
}

// Decodes the character at the start of bytes and returns its length, or 0 when the bytes
// start no character. Only the platform's table decides, within the code page's byte ranges.
size_t DecodeOne(std::string_view bytes, char32_t& c) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  size_t len = 0;
  if (b < 0x80 || IsKana(b)) {
    len = 1;
  } else if (IsLead(b) && bytes.size() >= 2 && IsTrail(static_cast<unsigned char>(bytes[1]))) {
    len = 2;
  }
  if (len == 0 || !Platform::DecodeChar(bytes.substr(0, len), c)) return 0;
  return len;
}

// Of each two-byte sequence, the two-byte sequence the encoder writes for its character, or the
// sequence itself when it is not a character or the encoder writes none or one byte.
std::vector<uint16_t> EncodedAgain(const std::vector<uint16_t>& codes) {
  std::vector<uint16_t> again(codes);
  if (Platform::EncodedAgainAtOnce(codes, again)) return again;
  for (size_t k = 0; k < codes.size(); ++k) {
    const char pair[2] = {static_cast<char>(codes[k] >> 8), static_cast<char>(codes[k] & 0xFF)};
    char32_t c;
    std::string bytes;
    again[k] = codes[k];
    if (Platform::DecodeChar({pair, 2}, c) && Platform::EncodeChar(c, bytes) && bytes.size() == 2) {
      again[k] = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                       static_cast<unsigned char>(bytes[1]));
    }
  }
  return again;
}

// Where a character has several byte forms, the one the encoder writes.

class CanonicalForms {
 public:
  CanonicalForms() {
    std::vector<uint16_t> codes;
    for (const unsigned char lead : kAlternateLeads) {
      for (unsigned t = 0; t < 256; ++t) {
        if (IsTrail(static_cast<unsigned char>(t)))
          codes.push_back(static_cast<uint16_t>(lead << 8 | t));
      }
    }
    const std::vector<uint16_t> canonical = EncodedAgain(codes);
    for (size_t l = 0; l < kAlternateLeads.size(); ++l) {
      for (unsigned t = 0; t < 256; ++t) {
        table_[l * 256 + t] = static_cast<uint16_t>(kAlternateLeads[l] << 8 | t);
      }
    }
    for (size_t k = 0; k < codes.size(); ++k) {
      const auto* it = std::find(kAlternateLeads.begin(), kAlternateLeads.end(), codes[k] >> 8);
      table_[static_cast<size_t>(it - kAlternateLeads.begin()) * 256 + (codes[k] & 0xFF)] =
          canonical[k];
    }
  }

  uint16_t Of(unsigned char lead, unsigned char trail) const {
    const auto* it = std::find(kAlternateLeads.begin(), kAlternateLeads.end(), lead);
    const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
    if (it == kAlternateLeads.end()) return code;
    return table_[static_cast<size_t>(it - kAlternateLeads.begin()) * 256 + trail];
  }

 private:
  std::array<uint16_t, kAlternateLeads.size() * 256> table_{};
};

const CanonicalForms& Canonical() {
  static const CanonicalForms forms;
  return forms;
}

// Every byte that a stored text equal to key can start with; none for an empty key. At most 8.
std::string FirstBytesOfEqual(std::string_view key) {
  std::string firsts;
  if (key.empty()) return firsts;
  const auto k0 = static_cast<unsigned char>(key[0]);
  firsts += static_cast<char>(k0);
  // Only a lead byte pair compares by its canonical form; see SameTextInFull.
  if (key.size() < 2 || !IsLead(k0)) return firsts;
  const CanonicalForms& canonical = Canonical();
  const uint16_t target = canonical.Of(k0, static_cast<unsigned char>(key[1]));
  const auto add = [&firsts](unsigned char b) {
    if (firsts.find(static_cast<char>(b)) == std::string::npos) firsts += static_cast<char>(b);
  };
  add(static_cast<unsigned char>(target >> 8));
  for (unsigned char lead : kAlternateLeads) {
    for (unsigned t = 0; t < 256; ++t) {
      if (canonical.Of(lead, static_cast<unsigned char>(t)) == target) {
        add(lead);
        break;
      }
    }
  }
  return firsts;
}

// Whether stored holds the characters of key, of the same size, comparing each character by
// the form the encoder writes.
bool SameTextInFull(std::string_view stored, std::string_view key) {
  const CanonicalForms& canonical = Canonical();
  size_t i = 0;
  while (i < key.size()) {
    const auto s0 = static_cast<unsigned char>(stored[i]);
    const auto k0 = static_cast<unsigned char>(key[i]);
    if (!IsLead(s0) || !IsLead(k0)) {
      if (s0 != k0) return false;
      ++i;
      continue;
    }
    if (i + 1 >= key.size()) return false;
    const auto s1 = static_cast<unsigned char>(stored[i + 1]);
    const auto k1 = static_cast<unsigned char>(key[i + 1]);
    if (canonical.Of(s0, s1) != canonical.Of(k0, k1)) return false;
    i += 2;
  }
  return true;
}

}  // namespace

bool NextUtf8(std::string_view s, size_t& i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, c = b0 & 0x07;
  } else {
    return false;
  }
  if (s.size() - i < len) return false;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += len;
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Encoded Encode(std::string_view utf8) {
  Encoded result;
  std::vector<bool> seen;  // by code point, made at the first missing character
  result.bytes.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    if (!NextUtf8(utf8, i, c)) {
      result.valid_utf8 = false;
      ++i;
      continue;
    }
    if (c < 0x80) {
      result.bytes += static_cast<char>(c);
      continue;
    }
    const char32_t target = WindowsEquivalent(c);
    const size_t before = result.bytes.size();
    char32_t back;
    // The round trip keeps out forms that one platform has and another lacks.
    const bool ok = Platform::EncodeChar(target, result.bytes) &&
                    DecodeOne(std::string_view(result.bytes).substr(before), back) ==
                        result.bytes.size() - before &&
                    back == target;
    if (!ok) {
      result.bytes.resize(before);
      if (seen.empty()) seen.resize(0x110000);
      if (!seen[c]) {
        seen[c] = true;
        result.missing.push_back(c);
      }
    }
  }
  return result;
}

std::string Decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  DecodePiece(bytes, false, out);
  return out;
}

size_t DecodePiece(std::string_view bytes, bool more, std::string& out) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (more && i + 1 == bytes.size() && IsLead(b)) break;
    char32_t c;
    const size_t len = DecodeOne(bytes.substr(i), c);
    AppendUtf8(out, len != 0 ? c : kReplacement);
    i += len != 0 ? len : 1;
  }
  return i;
}

Key::Key(const char* key_bytes, std::size_t key_size)
    : bytes(key_bytes), size(key_size), first{}, first_count(0), second(-1), same_bytes(true) {
  if (size == 0) return;
  const std::string_view key(bytes, size);
  const std::string firsts = FirstBytesOfEqual(key);
  first_count = std::min(firsts.size(), std::size(first));
  std::copy_n(firsts.begin(), first_count, first);
  // The second byte is the key's own in every equal text when it has no other form: as a
  // character of its own, or as the trail of a first byte that leads only one form.
  if (first_count == 1 && size >= 2 && !LeadsSeveralForms(static_cast<unsigned char>(key[0])) &&
      FirstBytesOfEqual(key.substr(1)).size() == 1) {
    second = static_cast<unsigned char>(key[1]);
  }
  for (std::size_t i = 0; i < size && same_bytes; ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    same_bytes = !LeadsSeveralForms(b) && FirstBytesOfEqual(key.substr(i)).size() == 1;
    if (IsLead(b)) ++i;
  }
}

bool Key::Matches(const char* stored, std::size_t stored_size) const {
  if (stored_size != size) return false;
  std::size_t i = 0;
  while (i < size && stored[i] == bytes[i]) ++i;
  if (i == size) return true;
  // Another form makes up for a differing byte only in a character led by a lead of several
  // forms: a differing lead is the character's own, a differing trail follows the same lead.
  const auto at = [](const char* text, std::size_t j) {
    return static_cast<unsigned char>(text[j]);
  };
  if (!LeadsSeveralForms(at(stored, i)) && !LeadsSeveralForms(at(bytes, i)) &&
      !(i > 0 && LeadsSeveralForms(at(bytes, i - 1)))) {
    return false;
  }
  return SameTextInFull({stored, size}, {bytes, size});
}

}  // namespace Cp932
