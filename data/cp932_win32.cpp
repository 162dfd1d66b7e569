#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "cp932.h"
#include "cp932_platform.h"

namespace Cp932::Platform {

constexpr UINT kCodePage = 932;

bool EncodeChar(char32_t c, std::string& out) {
  wchar_t wide[2];
  int wide_len = 1;
  if (c >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    wide_len = 2;
  } else {
    wide[0] = static_cast<wchar_t>(c);
  }
  char buf[8];
  BOOL used_default = FALSE;
  const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, wide_len, buf,
                                    sizeof buf, nullptr, &used_default);
  if (n <= 0 || n > 2 || used_default) return false;
  out.append(buf, static_cast<size_t>(n));
  return true;
}

bool DecodeChar(std::string_view bytes, char32_t& c) {
  wchar_t wide[4];
  const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), wide, 4);
  if (n != 1) return false;
  c = static_cast<char32_t>(wide[0]);
  return true;
}

std::vector<std::uint16_t> EncodedAgain(const std::vector<std::uint16_t>& codes) {
  std::vector<std::uint16_t> again(codes);
  for (std::uint16_t& code : again) {
    const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char32_t c;
    std::string bytes;
    if (DecodeChar({pair, 2}, c) && EncodeChar(c, bytes) && bytes.size() == 2) {
      code = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                        static_cast<unsigned char>(bytes[1]));
    }
  }
  return again;
}

}  // namespace Cp932::Platform
