#pragma once

#include <string>
#include <string_view>

// The porting seam of the code page 932 conversion, one implementation a platform
// (cp932_iconv.cpp, cp932_win32.cpp), which only cp932.cpp calls: one character at a time,
// strictly (no best-fit guesses).
namespace Cp932::Platform {

// Appends the code-page-932 bytes of c, or returns false when there are none.
bool EncodeChar(char32_t c, std::string& out);

// Decodes the one- or two-byte sequence at bytes, or returns false when it is not a character.
bool DecodeChar(std::string_view bytes, char32_t& c);

}  // namespace Cp932::Platform
