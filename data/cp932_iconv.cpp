#include <iconv.h>

#include <cerrno>

#include "cp932.h"
#include "cp932_platform.h"

namespace Cp932::Platform {
namespace {

// One converter for each direction, opened on first use and kept for the thread's life.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in into out; false unless every input byte was taken.
  bool Run(const char* in, size_t in_size, char* out, size_t& out_size) {
    if (!Ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t dst_left = out_size;
    const size_t r = iconv(cd_, &src, &in_size, &dst, &dst_left);
    out_size -= dst_left;
    return r != static_cast<size_t>(-1) && in_size == 0;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool EncodeChar(char32_t c, std::string& out) {
  thread_local Converter to_cp932("CP932", "UTF-8");
  std::string utf8;
  AppendUtf8(utf8, c);
  char buf[8];
  size_t n = sizeof buf;
  if (!to_cp932.Run(utf8.data(), utf8.size(), buf, n) || n == 0 || n > 2) return false;
  out.append(buf, n);
  return true;
}

bool DecodeChar(std::string_view bytes, char32_t& c) {
  thread_local Converter from_cp932("UTF-32LE", "CP932");
  unsigned char buf[8];
  size_t n = sizeof buf;
  if (!from_cp932.Run(bytes.data(), bytes.size(), reinterpret_cast<char*>(buf), n) || n != 4) {
    return false;
  }
  c = static_cast<char32_t>(buf[0] | buf[1] << 8 | buf[2] << 16 |
                            static_cast<char32_t>(buf[3]) << 24);
  return true;
}

}  // namespace Cp932::Platform
