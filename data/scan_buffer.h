#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "file_io.h"
#include "scan/kernels.h"

// The file read front to back through one buffer, for a search.
namespace RecordScanner {

// The buffer a search reads through, and the position in it. The kernels read whole 64-byte
// blocks and a little around them: kBefore bytes before the buffer (zeros, or the file's bytes
// before it, which a search of line starts puts there) and kAfter past its data, always zeros,
// never stale bytes.
class ScanBuffer {
 public:
  static constexpr std::size_t kBefore = Scan::kMostBefore;
  static constexpr std::size_t kAfter = 64;

  ScanBuffer(FileIo::Reader& file, std::size_t size);

  // The file offset of the position.
  std::uint64_t Offset() const { return base_ + pos_; }
  // The file offset of Data()[0].
  std::uint64_t Base() const { return base_; }

  // What the buffer holds: End() bytes of data, in whole blocks of Scan::kBlock.
  const char* Data() const { return buffer_; }
  std::size_t Pos() const { return pos_; }
  std::size_t End() const { return end_; }
  std::size_t Blocks() const { return (end_ + Scan::kBlock - 1) / Scan::kBlock; }
  // The kBefore bytes before Data(), for a search of line starts to fill; zeros otherwise.
  char* Before() { return buffer_ - kBefore; }

  // Moves within the buffer; Pos() <= End().
  void MoveTo(std::size_t pos) { pos_ = pos; }
  void Advance(std::size_t n) { pos_ += n; }

  // Whether the file ends at the position. Fills the buffer with what comes next when the
  // position is at its end, unless held: then it stops there and RanOut() says so.
  bool AtEnd() {
    if (pos_ != end_) return false;
    if (!hold_) return !Fill();
    ran_out_ = true;
    return true;
  }
  void Hold(bool hold) {
    hold_ = hold;
    ran_out_ = false;
  }
  bool RanOut() const { return ran_out_; }

  // The next byte, not taken; -1 at the end of the file.
  int Peek() {
    if (AtEnd()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }

  // The file's first bytes as far as the buffer holds them, up to kUtf8Mark.size(); only at the
  // start.
  std::string_view Head();

  // Reads from offset afresh, not from what the buffer holds.
  void Restart(std::uint64_t offset);
  // Moves to offset, in the buffer if it holds it.
  void Seek(std::uint64_t offset);

 private:
  bool Fill();

  FileIo::Reader& file_;
  bool hold_ = false;
  bool ran_out_ = false;
  std::size_t size_;
  std::unique_ptr<char[]> storage_;
  char* buffer_;            // in storage_, on a page boundary, kBefore bytes before it
  std::uint64_t base_ = 0;  // file offset of buffer_[0]
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

}  // namespace RecordScanner
