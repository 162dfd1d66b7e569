#include "scan_buffer.h"

#include <algorithm>
#include <cstring>

namespace RecordScanner {
namespace {

constexpr std::size_t kPage = 4096;

std::size_t Blocked(std::size_t bytes) {
  return (bytes + Scan::kBlock - 1) / Scan::kBlock * Scan::kBlock;
}

// The system copies into a buffer so aligned several times faster than into one off by 16.
char* Aligned(char* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  return p + (kPage - address % kPage) % kPage;
}

}  // namespace

ScanBuffer::ScanBuffer(FileIo::Reader& file, std::size_t size)
    : file_(file),
      size_(std::max<std::size_t>(size, 1)),
      storage_(new char[kBefore + kPage + Blocked(size_) + kAfter]),
      buffer_(Aligned(storage_.get() + kBefore)) {
  std::memset(Before(), 0, kBefore);
}

std::string_view ScanBuffer::Head() {
  if (AtEnd()) return {};
  return std::string_view(buffer_, std::min(end_, FileIo::kUtf8Mark.size()));
}

void ScanBuffer::Restart(std::uint64_t offset) {
  file_.Seek(offset);
  base_ = offset;
  pos_ = end_ = 0;
}

void ScanBuffer::Seek(std::uint64_t offset) {
  if (offset >= base_ && offset <= base_ + end_) {
    pos_ = static_cast<std::size_t>(offset - base_);
    return;
  }
  Restart(offset);
}

bool ScanBuffer::Fill() {
  base_ += end_;
  pos_ = end_ = 0;
  end_ = file_.Read(buffer_, size_);
  std::memset(buffer_ + end_, 0, Blocked(end_) - end_ + kAfter);
  return end_ != 0;
}

}  // namespace RecordScanner
