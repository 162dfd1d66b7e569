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

  // Converts what it can of in, from its start, into out: what was taken and what written.
  // Stops before the first input it cannot convert.
  void RunUntilStuck(const char*& in, size_t& in_size, char*& out, size_t& out_left) {
    iconv(cd_, const_cast<char**>(&in), &in_size, &out, &out_left);
  }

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

// Code page 932 to wchar_t, which on these systems holds a whole character: glibc converts to
// it without loading a module of its own, as it would for UTF-32.
Converter& FromCp932() {
  thread_local Converter from_cp932("WCHAR_T", "CP932");
  return from_cp932;
}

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
  wchar_t buf[2];
  size_t n = sizeof buf;
  if (!FromCp932().Run(bytes.data(), bytes.size(), reinterpret_cast<char*>(buf), n) ||
      n != sizeof(wchar_t)) {
    return false;
  }
  c = static_cast<char32_t>(buf[0]);
  return true;
}

// Two passes over all the codes, each an iconv call until it sticks at a code it cannot take,
// instead of two calls a code: the table these build is built at every start, and that way it
// took about 0.15 ms.
bool EncodedAgainAtOnce(const std::vector<std::uint16_t>& codes,
                        std::vector<std::uint16_t>& again) {
  Converter& decoder = FromCp932();
  Converter encoder("CP932", "WCHAR_T");
  if (!decoder.Ok() || !encoder.Ok()) return false;
  std::string pairs;
  for (const std::uint16_t code : codes) {
    pairs += static_cast<char>(code >> 8);
    pairs += static_cast<char>(code & 0xFF);
  }
  // One character a code; 0 for a code that is none.
  std::vector<wchar_t> chars(codes.size(), 0);
  for (size_t i = 0; i < codes.size();) {
    const char* in = pairs.data() + 2 * i;
    size_t in_left = pairs.size() - 2 * i;
    char* out = reinterpret_cast<char*>(chars.data() + i);
    char* const out_start = out;
    size_t out_left = (codes.size() - i) * sizeof(wchar_t);
    decoder.RunUntilStuck(in, in_left, out, out_left);
    const size_t taken = (pairs.size() - 2 * i - in_left) / 2;
    if ((pairs.size() - in_left) % 2 != 0 ||
        static_cast<size_t>(out - out_start) != taken * sizeof(wchar_t)) {
      return false;
    }
    i += taken;
    if (i < codes.size()) chars[i++] = 0;  // stuck there: not a character
  }
  // Then each run of characters, each giving one byte or two, a lead first.
  std::string bytes(codes.size() * 2, '\0');
  for (size_t i = 0; i < codes.size();) {
    if (chars[i] == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < codes.size() && chars[end] != 0) ++end;
    const char* in = reinterpret_cast<const char*>(chars.data() + i);
    size_t in_left = (end - i) * sizeof(wchar_t);
    char* out = bytes.data();
    size_t out_left = bytes.size();
    encoder.RunUntilStuck(in, in_left, out, out_left);
    const size_t taken = (end - i) - in_left / sizeof(wchar_t);
    size_t b = 0;
    for (size_t k = i; k < i + taken; ++k) {
      const auto lead = static_cast<unsigned char>(bytes[b]);
      const bool two = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
      if (two) {
        again[k] = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[b + 1]));
      }
      b += two ? 2 : 1;
    }
    if (b != static_cast<size_t>(out - bytes.data())) return false;
    i += taken;
    if (i < end) ++i;  // stuck there: the character keeps its code
  }
  return true;
}

}  // namespace Cp932::Platform
