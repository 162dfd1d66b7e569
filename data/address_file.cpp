#include "address_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Only the address may span lines: a line break elsewhere could let a save after a cut-off
// field be read as part of it.
std::string EncodeField(const std::string& text, const char* label, bool one_line) {
  cp932::Encoded encoded = cp932::Encode(text);
  if (!encoded.valid_utf8) {
    throw AddressFileError(std::string("「") + label +
                           "」の文字列が正しくないため保存できません。");
  }
  if (text.find('"') != std::string::npos) {
    throw AddressFileError(std::string("「") + label +
                           "」に二重引用符 (\") があります。二重引用符は保存できません。");
  }
  if (one_line && text.find_first_of("\r\n") != std::string::npos) {
    throw AddressFileError(std::string("「") + label +
                           "」に改行があります。改行は「住所」にだけ保存できます。");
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

// What Excel's "CSV UTF-8" puts first; read as code page 932 it would find nothing.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

[[noreturn]] void FailUtf8() {
  throw AddressFileError(std::string(kFileName) +
                         " は UTF-8 で保存されているため使えません。"
                         "シフトJIS の CSV として保存し直してください。");
}

// Reads data.csv front to back through one fixed buffer, whatever the file's size. Every record
// starts at the start of a line.
class Scanner {
 public:
  enum class Status { kOk, kBad };

  explicit Scanner(file_io::Reader& file)
      : file_(file),
        storage_(new char[kBufferSize + kPage]),
        buffer_(Aligned(storage_.get())),
        quotes_(new std::uint64_t[kBufferSize / kBlock + 2]) {}

  std::uint64_t Offset() const { return base_ + pos_; }

  bool AtEnd() { return pos_ == end_ && !Fill(); }

  // Whether the file starts with kUtf8Mark; only at the start.
  bool AtUtf8Mark() {
    return !AtEnd() && end_ >= kUtf8Mark.size() &&
           std::string_view(buffer_, kUtf8Mark.size()) == kUtf8Mark;
  }

  // Takes every whole record in QIRO's own layout that lies in the buffer from the current
  // position, walking the buffer's quotes in order, and hands each whose name is wanted to
  // on_match as views into the buffer, with its offset and size. Stops, at the start of the
  // record, at anything else: Record() reads that.
  template <class OnMatch>
  void WholeRecords(std::string_view wanted, OnMatch on_match) {
    // Locals, not members: stores to pos_ and the call of on_match then force no reloads.
    const char* const buffer = buffer_;
    const size_t end = end_;
    size_t b = pos_ / kBlock;
    std::uint64_t bits = quotes_[b] & (~std::uint64_t{0} << (pos_ % kBlock));
    const size_t blocks = (end + kBlock - 1) / kBlock;
    const auto next = [&]() -> size_t {
      while (bits == 0) {
        if (++b >= blocks) return end;
        bits = quotes_[b];
      }
      const size_t at = b * kBlock + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      return at;
    };
    // A field closes with a quote and, in the same buffer, its separator and the next quote; a
    // quote and a comma that begin a line are damage (see Quoted()).
    const auto closes = [&](size_t quote) {
      return quote + 2 < end && buffer[quote + 1] == ',' && buffer[quote - 1] != '\n' &&
             next() == quote + 2;
    };
    for (size_t pos = pos_;; pos_ = pos) {
      const size_t q0 = next();
      if (q0 != pos) return;
      const size_t q1 = next();
      if (!closes(q1)) return;
      const size_t q3 = next();
      if (!closes(q3)) return;
      const size_t q5 = next();
      if (!closes(q5)) return;
      const size_t q7 = next();
      if (q7 + 2 >= end || buffer[q7 + 1] != '\r' || buffer[q7 + 2] != '\n') return;
      pos = q7 + 3;
      const std::string_view name(buffer + q0 + 1, q1 - q0 - 1);
      if (name.size() == wanted.size() && cp932::SameText(name, wanted)) {
        on_match(
            std::array<std::string_view, 4>{name, std::string_view(buffer + q1 + 3, q3 - q1 - 3),
                                            std::string_view(buffer + q3 + 3, q5 - q3 - 3),
                                            std::string_view(buffer + q5 + 3, q7 - q5 - 3)},
            base_ + q0, pos - q0);
      }
    }
  }

  // Reads one record in any layout a spreadsheet writes, or one empty line (*fields is then 0).
  // The name is gathered only as far as it can equal wanted, the other fields only if it does.
  Status Record(std::string_view wanted, std::array<std::string, 4>* values, size_t* fields) {
    *fields = 0;
    for (std::string& value : *values) value.clear();
    int c = Peek();
    if (c == '\n' || c == '\r') return LineEnd();
    bool wanted_name = false;
    for (size_t i = 0;; ++i) {
      c = Peek();
      const size_t keep = i == 0 ? wanted.size() + 1 : wanted_name ? SIZE_MAX : 0;
      std::string* value = i < 4 ? &(*values)[i] : nullptr;
      Status s;
      if (c == '"') {
        ++pos_;
        if (value == nullptr) return Status::kBad;  // fields past the fourth must be empty
        s = Quoted(value, keep);
        if (s == Status::kOk) s = AfterQuote();
      } else if (value == nullptr) {
        s = c == ',' || c == '\n' || c == '\r' || c == -1 ? Status::kOk : Status::kBad;
      } else {
        s = Bare(value, keep);
      }
      if (s != Status::kOk) return s;
      if (i == 0) wanted_name = cp932::SameText(*value, wanted);
      *fields = i + 1;
      c = Peek();
      if (c == -1) return Status::kOk;
      if (c != ',') return LineEnd();
      ++pos_;
    }
  }

  // Moves to the start of the first line after `from`.
  bool NextLine(std::uint64_t from) {
    Seek(from);
    for (;;) {
      if (AtEnd()) return false;
      const auto* lf = static_cast<const char*>(std::memchr(buffer_ + pos_, '\n', end_ - pos_));
      if (lf != nullptr) {
        pos_ = static_cast<size_t>(lf - buffer_) + 1;
        return true;
      }
      pos_ = end_;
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

  // The next byte, not taken; -1 at the end of the file.
  int Peek() {
    if (AtEnd()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }

  static void Gather(std::string* value, size_t keep, const char* from, size_t len) {
    if (value->size() < keep) value->append(from, std::min(len, keep - value->size()));
  }

  // A quoted field after its opening quote: "" stands for one quote. Inside it, a line that
  // begins with `",` or `"",` marks the record as damaged: a save after a field cut off at the
  // end of a line always starts that way, and so can never be read as a continuation.
  Status Quoted(std::string* value, size_t keep) {
    char before = '"';
    bool line_began_with_pair = false;
    for (;;) {
      if (AtEnd()) return Status::kBad;  // cut off
      const char* from = buffer_ + pos_;
      const size_t left = end_ - pos_;
      const auto* quote = static_cast<const char*>(std::memchr(from, '"', left));
      const size_t len = quote != nullptr ? static_cast<size_t>(quote - from) : left;
      if (line_began_with_pair && len > 0 && from[0] == ',') return Status::kBad;
      line_began_with_pair = false;
      Gather(value, keep, from, len);
      if (len > 0) before = from[len - 1];
      pos_ += len;
      if (quote == nullptr) continue;
      ++pos_;
      const int after = Peek();
      if (after != '"') return before == '\n' && after == ',' ? Status::kBad : Status::kOk;
      ++pos_;
      Gather(value, keep, "\"", 1);
      line_began_with_pair = before == '\n';
      before = '"';
    }
  }

  // An unquoted field runs, as it stands, to the next comma or line end.
  Status Bare(std::string* value, size_t keep) {
    for (;;) {
      if (AtEnd()) return Status::kOk;
      size_t i = pos_;
      while (i < end_ && buffer_[i] != ',' && buffer_[i] != '\n' && buffer_[i] != '\r' &&
             buffer_[i] != '"') {
        ++i;
      }
      Gather(value, keep, buffer_ + pos_, i - pos_);
      const bool stopped = i < end_;
      pos_ = i;
      if (stopped) return buffer_[i] == '"' ? Status::kBad : Status::kOk;
    }
  }

  // After a closing quote: the separator, the line end or the end of the file.
  Status AfterQuote() {
    const int c = Peek();
    return c == ',' || c == '\n' || c == '\r' || c == -1 ? Status::kOk : Status::kBad;
  }

  // LF or CR LF; a CR at the very end of the file too.
  Status LineEnd() {
    const int c = Peek();
    if (c == '\n') {
      ++pos_;
      return Status::kOk;
    }
    if (c != '\r') return Status::kBad;
    ++pos_;
    const int lf = Peek();
    if (lf == -1) return Status::kOk;
    if (lf != '\n') return Status::kBad;
    ++pos_;
    return Status::kOk;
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

// The raw bytes of the latest match, decoded only once the scan is over, and where it lies.
struct RawRecord {
  std::array<std::string, 4> fields;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The last record whose name is wanted, as stored. A record that does not read, or is cut off
// at the end of the file, is skipped to the start of its next line, where reading starts again.
std::optional<RawRecord> Scan(file_io::Reader& file, std::string_view wanted) {
  Scanner scan(file);
  if (scan.AtUtf8Mark()) FailUtf8();

  using Status = Scanner::Status;
  std::optional<RawRecord> found;
  RawRecord pending;
  for (;;) {
    const std::uint64_t start = scan.Offset();
    if (scan.AtEnd()) break;

    scan.WholeRecords(wanted, [&found](const std::array<std::string_view, 4>& whole,
                                       std::uint64_t offset, std::uint64_t size) {
      if (!found) found.emplace();
      for (size_t i = 0; i < 4; ++i) found->fields[i].assign(whole[i]);
      found->offset = offset;
      found->size = size;
    });
    if (scan.Offset() != start) continue;
    size_t fields = 0;
    const Status s = scan.Record(wanted, &pending.fields, &fields);
    if (s == Status::kOk) {
      if (fields > 0 && cp932::SameText(pending.fields[0], wanted)) {
        pending.offset = start;
        pending.size = scan.Offset() - start;
        found = std::move(pending);
      }
    } else if (!scan.NextLine(start)) {
      break;
    }
  }
  return found;
}

// Whether the file still reads as found at its offset while no save is under way: a scan that
// read a save later rolled back may have joined its start to the end of the save after it.
bool StillInFile(file_io::Reader& file, const RawRecord& found, std::string_view wanted) {
  file.LockShared();
  file.Seek(found.offset);
  Scanner scan(file);
  std::array<std::string, 4> again;
  size_t fields = 0;
  const bool same =
      scan.Record(wanted, &again, &fields) == Scanner::Status::kOk && again == found.fields;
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
    if (last || !found || StillInFile(file, *found, wanted)) return found;
  }
}

bool StartsWithUtf8Mark() {
  file_io::Reader file;
  if (!file.Open(kFileName)) return false;
  char head[kUtf8Mark.size()];
  size_t got = 0;
  while (got < sizeof head) {
    const size_t n = file.Read(head + got, sizeof head - got);
    if (n == 0) return false;
    got += n;
  }
  return std::string_view(head, sizeof head) == kUtf8Mark;
}

}  // namespace

void AppendRecord(const AddressRecord& record) {
  std::string line;
  const auto fields = Fields(record);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) line += ',';
    line += '"';
    line += EncodeField(*fields[i], kFieldLabels[i], i != 3);
    line += '"';
  }
  line += "\r\n";
  if (StartsWithUtf8Mark()) FailUtf8();
  file_io::Append(kFileName, line);
}

std::optional<AddressRecord> FindByName(std::string_view key) {
  const cp932::Encoded encoded_key = cp932::Encode(key);
  // No stored name can hold what the file cannot.
  if (!encoded_key.valid_utf8 || !encoded_key.missing.empty()) {
    if (StartsWithUtf8Mark()) FailUtf8();
    return std::nullopt;
  }

  std::optional<RawRecord> found = ScanForLast(encoded_key.bytes);
  if (!found) return std::nullopt;
  return AddressRecord{cp932::Decode(found->fields[0]), cp932::Decode(found->fields[1]),
                       cp932::Decode(found->fields[2]), cp932::Decode(found->fields[3])};
}

}  // namespace AddressFile
