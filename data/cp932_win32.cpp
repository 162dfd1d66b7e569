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

// Two calls a code cost little here.
bool EncodedAgainAtOnce(const std::vector<std::uint16_t>&, std::vector<std::uint16_t>&) {
  return false;
}

}  // namespace Cp932::Platform
