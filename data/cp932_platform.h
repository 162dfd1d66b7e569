#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The porting seam of the code page 932 conversion, one implementation a platform
// (cp932_iconv.cpp, cp932_win32.cpp), which only cp932.cpp calls: one character at a time,
// strictly (no best-fit guesses).
namespace Cp932::Platform {

// Appends the code-page-932 bytes of c, or returns false when there are none.
bool EncodeChar(char32_t c, std::string& out);

// Decodes the one- or two-byte sequence at bytes, or returns false when it is not a character.
bool DecodeChar(std::string_view bytes, char32_t& c);

// Of each two-byte sequence (lead << 8 | trail) in codes, the two-byte sequence the encoder
// writes for its character, into again (as long as codes): what DecodeChar then EncodeChar give
// for each, in fewer calls. Returns false, again then anyhow, where the platform has no cheaper
// way than those two calls a code.
bool EncodedAgainAtOnce(const std::vector<std::uint16_t>& codes, std::vector<std::uint16_t>& again);

}  // namespace Cp932::Platform
