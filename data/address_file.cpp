#include "address_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cp932.h"
#include "file_io.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QIRO_SSE2 1
#endif

namespace AddressFile {
namespace {

// The labels the user knows the fields by, for messages.
constexpr std::array<const char*, 4> kFieldLabels = {"名前", "郵便番号", "電話番号", "住所"};

std::array<const std::string*, 4> Fields(const AddressRecord& r) {
  return {&r.Name, &r.PostalCode, &r.Phone, &r.Address};
}

std::string EncodeField(const std::string& text, const char* label) {
  cp932::Encoded encoded = cp932::Encode(text);
  if (!encoded.valid_utf8) {
    throw AddressFileError(std::string("「") + label +
                           "」の文字列が正しくないため保存できません。");
  }
  if (text.find('"') != std::string::npos) {
    throw AddressFileError(std::string("「") + label +
                           "」に二重引用符 (\") があります。二重引用符は保存できません。");
  }
  if (!encoded.missing.empty()) {
    // A few name the problem; a million would only make the message unreadable.
    constexpr size_t kShown = 10;
    std::string shown;
    for (size_t i = 0; i < encoded.missing.size() && i < kShown; ++i) {
      shown += "「";
      cp932::AppendUtf8(shown, encoded.missing[i]);
      shown += "」";
    }
    if (encoded.missing.size() > kShown) {
      shown += " ほか " + std::to_string(encoded.missing.size() - kShown) + " 文字";
    }
    throw AddressFileError(std::string("「") + label + "」の文字 " + shown +
                           " は data.csv に保存できません（シフトJISにない文字です）。");
  }
  return std::move(encoded.bytes);
}

// Reads data.csv front to back through one fixed buffer, whatever the file's size.
class Scanner {
 public:
  enum class Status { kOk, kEnd, kBad };

  explicit Scanner(file_io::Reader& file)
      : file_(file),
        storage_(new char[kBufferSize + kPage]),
        buffer_(Aligned(storage_.get())),
        quotes_(new std::uint64_t[kBufferSize / kBlock + 2]) {}

  std::uint64_t Offset() const { return base_ + pos_; }
  std::uint64_t OffsetOf(const char* p) const { return base_ + static_cast<size_t>(p - buffer_); }

  bool AtEnd() { return pos_ == end_ && !Fill(); }

  // Consumes c, or says why not.
  Status Expect(char c) {
    if (AtEnd()) return Status::kEnd;
    if (buffer_[pos_] != c) return Status::kBad;
    ++pos_;
    return Status::kOk;
  }

  // Reads one quoted field. Its text goes to *value: a view into the buffer when the field
  // lies in it, else the first `keep` bytes gathered in *spill. keep = 0 only skips the field.
  Status Field(std::string_view* value, std::string* spill, size_t keep) {
    if (const Status s = Expect('"'); s != Status::kOk) return s;
    spill->clear();
    bool spilled = false;
    for (;;) {
      const char* from = buffer_ + pos_;
      const size_t left = end_ - pos_;
      const auto* quote = static_cast<const char*>(std::memchr(from, '"', left));
      const size_t len = quote != nullptr ? static_cast<size_t>(quote - from) : left;
      if (quote != nullptr && !spilled) {
        *value = std::string_view(from, keep == 0 ? 0 : len);
        pos_ += len + 1;
        return Status::kOk;
      }
      if (spill->size() < keep) spill->append(from, std::min(len, keep - spill->size()));
      spilled = true;
      pos_ += len;
      if (quote != nullptr) {
        ++pos_;
        *value = *spill;
        return Status::kOk;
      }
      if (!Fill()) return Status::kEnd;
    }
  }

  // Takes every whole, well-formed record that lies in the buffer from the current position,
  // walking the buffer's quotes in order, and hands each whose name is wanted to on_match as
  // views into the buffer. Stops, at the start of the record, at anything else.
  template <class OnMatch>
  void WholeRecords(std::string_view wanted, OnMatch on_match) {
    size_t b = pos_ / kBlock;
    std::uint64_t bits = quotes_[b] & (~std::uint64_t{0} << (pos_ % kBlock));
    const size_t blocks = (end_ + kBlock - 1) / kBlock;
    const auto next = [&]() -> size_t {
      while (bits == 0) {
        if (++b >= blocks) return end_;
        bits = quotes_[b];
      }
      const size_t at = b * kBlock + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      return at;
    };
    // A field closes with a quote and, in the same buffer, its separator and the next quote.
    const auto closes = [&](size_t quote, char separator, size_t gap) {
      return quote + gap < end_ && buffer_[quote + 1] == separator && next() == quote + gap;
    };
    for (;;) {
      const size_t q0 = next();
      if (q0 != pos_) return;
      const size_t q1 = next();
      if (!closes(q1, ',', 2)) return;
      const size_t q3 = next();
      if (!closes(q3, ',', 2)) return;
      const size_t q5 = next();
      if (!closes(q5, ',', 2)) return;
      const size_t q7 = next();
      if (q7 + 2 >= end_ || buffer_[q7 + 1] != '\r' || buffer_[q7 + 2] != '\n') return;
      const std::string_view name(buffer_ + q0 + 1, q1 - q0 - 1);
      if (name.size() == wanted.size() && cp932::SameText(name, wanted)) {
        on_match(std::array<std::string_view, 4>{name,
                                                 std::string_view(buffer_ + q1 + 3, q3 - q1 - 3),
                                                 std::string_view(buffer_ + q3 + 3, q5 - q3 - 3),
                                                 std::string_view(buffer_ + q5 + 3, q7 - q5 - 3)});
      }
      pos_ = q7 + 3;
    }
  }

  // Moves to the first record start after `from`: a double quote right after a CR LF.
  bool Resync(std::uint64_t from) {
    Seek(from);
    char before[2] = {0, 0};
    for (;;) {
      if (AtEnd()) return false;
      const char c = buffer_[pos_];
      if (c == '"' && before[0] == '\r' && before[1] == '\n') return true;
      before[0] = before[1];
      before[1] = c;
      ++pos_;
    }
  }

 private:
  static constexpr size_t kBufferSize = 256 * 1024;
  static constexpr size_t kBlock = 64;
  static constexpr size_t kPage = 4096;

  // The system copies into a buffer so aligned several times faster than into one off by 16.
  static char* Aligned(char* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return p + (kPage - address % kPage) % kPage;
  }

  bool Fill() {
    base_ += end_;
    pos_ = end_ = 0;
    end_ = file_.Read(buffer_, kBufferSize);
    MarkQuotes();
    return end_ != 0;
  }

  // One pass at vector speed finds every quote in the buffer; a field then costs a bit scan.
  void MarkQuotes() {
    const size_t blocks = (end_ + kBlock - 1) / kBlock;
    std::memset(buffer_ + end_, 0, blocks * kBlock - end_);
    for (size_t b = 0; b < blocks; ++b) {
      const char* p = buffer_ + b * kBlock;
      std::uint64_t bits = 0;
#ifdef QIRO_SSE2
      const __m128i quote = _mm_set1_epi8('"');
      for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto lanes =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        bits |= static_cast<std::uint64_t>(lanes) << (16 * i);
      }
#else
      for (size_t i = 0; i < kBlock; ++i) bits |= static_cast<std::uint64_t>(p[i] == '"') << i;
#endif
      quotes_[b] = bits;
    }
    quotes_[blocks] = quotes_[blocks + 1] = 0;
  }

  void Seek(std::uint64_t offset) {
    if (offset >= base_ && offset <= base_ + end_) {
      pos_ = static_cast<size_t>(offset - base_);
      return;
    }
    file_.Seek(offset);
    base_ = offset;
    pos_ = end_ = 0;
  }

  file_io::Reader& file_;
  std::unique_ptr<char[]> storage_;
  char* buffer_;                             // in storage_, on a page boundary
  std::unique_ptr<std::uint64_t[]> quotes_;  // bit i of word b: buffer_[64 * b + i] is '"'
  std::uint64_t base_ = 0;                   // file offset of buffer_[0]
  size_t pos_ = 0;
  size_t end_ = 0;
};

// The raw bytes of the latest match, decoded only once the scan is over, and where they lie.
struct RawRecord {
  std::array<std::string, 4> fields;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // up to and with its CR LF, or to the end of the file
};

// The last complete record whose name is wanted, as stored. Records that do not parse are
// skipped up to the next record start; a cut-off tail is ignored.
std::optional<RawRecord> Scan(file_io::Reader& file, std::string_view wanted) {
  Scanner scan(file);

  using Status = Scanner::Status;
  std::optional<RawRecord> found;
  RawRecord pending;
  std::string spill;
  for (;;) {
    const std::uint64_t start = scan.Offset();
    if (scan.AtEnd()) break;

    scan.WholeRecords(wanted, [&found, &scan](const std::array<std::string_view, 4>& whole) {
      if (!found) found.emplace();
      for (size_t i = 0; i < 4; ++i) found->fields[i].assign(whole[i]);
      const char* first = whole[0].data() - 1;
      found->offset = scan.OffsetOf(first);
      found->length = static_cast<std::uint64_t>(whole[3].data() + whole[3].size() + 3 - first);
    });
    if (scan.Offset() != start) continue;
    std::string_view value;
    Status s = scan.Field(&value, &spill, wanted.size() + 1);
    const bool match = s == Status::kOk && cp932::SameText(value, wanted);
    if (match) pending.fields[0].assign(value);
    for (size_t i = 1; i < 4 && s == Status::kOk; ++i) {
      s = scan.Expect(',');
      if (s == Status::kOk) s = scan.Field(&value, &spill, match ? SIZE_MAX : 0);
      // A field gathered in spill is taken over, not copied: it may be as long as the file.
      if (s == Status::kOk && match && value.data() == spill.data()) {
        pending.fields[i].swap(spill);
      } else if (s == Status::kOk && match) {
        pending.fields[i].assign(value);
      }
    }
    // A last record that lost its CR LF at the very end of the file is still whole.
    if (s == Status::kOk) {
      s = scan.Expect('\r');
      if (s == Status::kOk) s = scan.Expect('\n');
      if (s == Status::kEnd) s = Status::kOk;
    }
    if (s == Status::kOk) {
      if (match) {
        pending.offset = start;
        pending.length = scan.Offset() - start;
        found = std::move(pending);
      }
    } else if (s == Status::kEnd || !scan.Resync(start)) {
      break;
    }
  }
  return found;
}

// Whether the file holds found's bytes at its offset while no save is under way: a scan that
// read a save later rolled back may have joined its start to the end of the save after it.
// Compared a piece at a time, so that a long record costs no second copy.
bool StillInFile(file_io::Reader& file, const RawRecord& found) {
  const auto& f = found.fields;
  const std::string_view pieces[] = {"\"", f[0],    "\",\"", f[1],    "\",\"",
                                     f[2], "\",\"", f[3],    "\"\r\n"};
  std::uint64_t whole = 0;
  for (std::string_view piece : pieces) whole += piece.size();
  if (found.length > whole || found.length + 2 < whole) return false;
  std::string chunk(std::min<std::uint64_t>(found.length, 64 * 1024), '\0');
  std::uint64_t at = found.offset;
  std::uint64_t left = found.length;
  bool same = true;
  file.LockShared();
  for (std::string_view piece : pieces) {
    piece = piece.substr(0, static_cast<size_t>(std::min<std::uint64_t>(piece.size(), left)));
    left -= piece.size();
    while (same && !piece.empty()) {
      const size_t n = std::min(piece.size(), chunk.size());
      same = file.ReadAt(at, chunk.data(), n) == n && piece.starts_with({chunk.data(), n});
      at += n;
      piece.remove_prefix(n);
    }
  }
  file.Unlock();
  return same;
}

// Scans without holding saves off, which would starve them; only a scan whose match has
// changed is repeated, and the last try holds saves off throughout.
std::optional<RawRecord> ScanForLast(std::string_view wanted) {
  constexpr int kTries = 3;
  file_io::Reader file;
  if (!file.Open(kFileName)) return std::nullopt;
  for (int attempt = 1;; ++attempt) {
    const bool last = attempt == kTries;
    if (last) file.LockShared();
    file.Seek(0);
    std::optional<RawRecord> found = Scan(file, wanted);
    if (last || !found || StillInFile(file, *found)) return found;
  }
}

}  // namespace

void AppendRecord(const AddressRecord& record) {
  std::string line;
  const auto fields = Fields(record);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += ',';
    line += '"';
    line += EncodeField(*fields[i], kFieldLabels[i]);
    line += '"';
  }
  line += "\r\n";
  file_io::Append(kFileName, line);
}

std::optional<AddressRecord> FindByName(std::string_view key) {
  const cp932::Encoded encoded_key = cp932::Encode(key);
  // No stored name can hold what the file cannot.
  if (!encoded_key.valid_utf8 || !encoded_key.missing.empty()) return std::nullopt;

  std::optional<RawRecord> found = ScanForLast(encoded_key.bytes);
  if (!found) return std::nullopt;
  return AddressRecord{cp932::Decode(found->fields[0]), cp932::Decode(found->fields[1]),
                       cp932::Decode(found->fields[2]), cp932::Decode(found->fields[3])};
}

}  // namespace AddressFile
