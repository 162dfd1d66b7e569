#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The file services the address file needs, one implementation a platform
// (file_posix.cpp, file_win32.cpp). Failures throw AddressFileError with the system's reason.
namespace file_io {

class Reader {
 public:
  Reader() = default;
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Opens name for reading. Returns false when there is no such file.
  bool Open(const char* name);
  // Reads up to size bytes; 0 at the end of the file.
  size_t Read(char* buffer, size_t size);
  // Moves to an offset from the start of the file.
  void Seek(std::uint64_t offset);

 private:
  std::intptr_t handle_ = -1;
};

// How many of the file's last bytes Append reads to decide what goes before a record.
inline constexpr size_t kTailBytes = 1;

// What must be written before a record so that it starts a line: nothing after LF (or in an
// empty file), LF after CR, else CR LF. The reader never takes a record that starts a line as
// part of what comes before it, whatever that is. tail: the file's last bytes, at most
// kTailBytes; empty for an empty file.
std::string_view LineEndBefore(std::string_view tail);

// Appends record to name with one write under an exclusive lock, first writing what
// LineEndBefore asks for. A failed or short write is rolled back to the old length.
void Append(const char* name, std::string_view record);

// Builds the user's message "<file> <action>（<reason>）。".
std::string Message(const char* name, std::string_view action, std::string_view reason);

}  // namespace file_io
