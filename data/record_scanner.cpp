// How a search reads data.csv
//
// The file goes through one buffer of Options::buffer_size bytes, front to back.
//
// Most names are found from line starts alone (ScanLineStarts). A record whose line starts with
// a quote and then a byte that may not follow a closing quote there is read from that line's
// start whatever lies before it: a quoted field running on to the line ends unread, and the
// reader comes back line by line, as it does to a save (docs/file-format.md). For a key whose
// first byte is such, one pass, as fast as a byte search (scan/find_lines.h) and looking for
// the two bytes of key the file's start holds least often, finds the lines that open with a
// name that may be key, quoted or bare; the last quoted one that reads is the
// answer, unless a bare one comes later. Only then, or when the key starts otherwise, are the
// records read in turn, from a sure record start (the file's start, or the answer so far); a
// tier's line starts stop at the first bare line that opens with key, a spreadsheet's book, and
// it reads in turn from the last sure one at once. Two paths read in turn:
//
// - The structural pass (StructuredRecords), where the tier has one, takes the buffer 64 bytes
//   at a time and knows from a sure record start which bytes lie inside quotes: a quote flips
//   inside and out, a doubled one twice, so an LF outside quotes ends a record, bare or quoted.
//   That holds while every byte reads as the careful path would read it; each block checks that
//   no quote opens but at a field's start or after another, that a closing quote is followed by
//   a comma, a line end or a quote, that a CR outside quotes comes before an LF, and that no line
//   inside quotes opens with a quote. It stops at the first record that fails (from its start),
//   at a record whose name may be key, and at the buffer's last record, and leaves each to:
// - the careful path (ReadRecord), byte by byte through memchr, refilling the buffer as a
//   record crosses its end, reads any layout a spreadsheet writes: quoted fields with `""` for
//   a quote, bare fields, LF or CR LF, empty lines, columns after the fourth. The name is
//   gathered up to one byte more than the key; the other fields are only skipped.
// - Damage: a record that does not read is skipped by NextLine, which seeks back to its start
//   and on to the start of the next line, into earlier buffers if need be.
//
// The latest match is kept as its offset, its length and a hash of its fields, not its bytes.
// Once the scan is over the record is read again from the file while no save runs, checked
// against those, and decoded straight from the buffer, twice: once to size each text, once to
// fill it. A match the file no longer holds sends the scan round again.
#include "record_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "cp932.h"

namespace RecordScanner {
namespace {

using Scan::kBlock;

// The kernels read up to kCarry bytes before a block and 64 past the last one.
// Before the buffer those are zeros, or, for a search of line starts, the file's bytes before.
constexpr std::size_t kCarry = Scan::kMostBefore;
constexpr std::size_t kAfter = 64;

constexpr std::size_t kPage = 4096;

std::size_t BlocksFor(std::size_t bytes) { return (bytes + kBlock - 1) / kBlock; }

// Bits below the lowest set bit of x; all bits when x is 0.
std::uint64_t BelowLowest(std::uint64_t x) { return (x & (0 - x)) - 1; }

std::size_t HighestBit(std::uint64_t x) {
  return 63 - static_cast<std::size_t>(std::countl_zero(x));
}

// Where a bare field's text in p ends within n bytes (a comma, CR, LF or quote), or n: eight
// bytes at a time, as a spreadsheet's cells are mostly bare.
std::size_t BareEnd(const char* p, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    if ((has_zero(x ^ (kOnes * ',')) | has_zero(x ^ (kOnes * '\n')) | has_zero(x ^ (kOnes * '\r')) |
         has_zero(x ^ (kOnes * '"'))) != 0) {
      break;
    }
  }
  while (i < n && p[i] != ',' && p[i] != '\n' && p[i] != '\r' && p[i] != '"') ++i;
  return i;
}

// What identifies a record's stored bytes without keeping them: its length and a hash of its
// fields' texts, each closed by its length.
struct Match {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // up to and with its CR LF, or to the end of the file
  std::uint64_t hash = 0;
};

class FieldHash {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) Mix(static_cast<unsigned char>(c));
    field_size_ += bytes.size();
  }
  void EndField() {
    for (int i = 0; i < 64; i += 8) Mix(static_cast<unsigned char>(field_size_ >> i));
    field_size_ = 0;
  }
  std::uint64_t Value() const { return hash_; }

 private:
  void Mix(unsigned char c) { hash_ = (hash_ ^ c) * 0x100000001b3; }

  std::uint64_t hash_ = 0xcbf29ce484222325;  // FNV-1a
  std::uint64_t field_size_ = 0;
};

class Scanner {
 public:
  enum class Status { kOk, kBad };

  Scanner(FileIo::Reader& file, std::size_t buffer_size)
      : file_(file),
        size_(std::max<std::size_t>(buffer_size, 1)),
        storage_(new char[kCarry + kPage + BlocksFor(size_) * kBlock + kAfter]),
        buffer_(Aligned(storage_.get() + kCarry)) {
    std::memset(buffer_ - kCarry, 0, kCarry);
  }

  std::uint64_t Offset() const { return base_ + pos_; }

  bool AtEnd() {
    if (pos_ != end_) return false;
    if (!hold_) return !Fill();
    ran_out_ = true;
    return true;
  }

  // The file's first bytes as far as the buffer holds them, up to kUtf8Mark.size(); only at the
  // start.
  std::string_view Head() {
    if (AtEnd()) return {};
    return std::string_view(buffer_, std::min(end_, FileIo::kUtf8Mark.size()));
  }

  // The careful path: reads one record in any layout a spreadsheet writes, or one empty line
  // (*fields is then 0). on_piece(field, text, last) gets the text of each of the first four
  // fields in pieces, then an empty one with last set. Fields past the fourth (a column a user
  // added) are not given, but read by the same rules, so damage in them is damage still.
  template <class OnPiece>
  Status ReadRecord(OnPiece on_piece, std::size_t* fields) {
    *fields = 0;
    int c = Peek();
    if (c == '\n' || c == '\r') return LineEnd();
    const auto ignore = [](int, std::string_view, bool) {};
    for (std::size_t i = 0;; ++i) {
      const int field = static_cast<int>(i);
      Status s;
      if (Peek() == '"') {
        ++pos_;
        s = i < 4 ? Quoted(field, on_piece) : Quoted(field, ignore);
        if (s == Status::kOk) s = AfterQuote();
      } else {
        s = i < 4 ? Bare(field, on_piece) : Bare(field, ignore);
      }
      if (s != Status::kOk) return s;
      *fields = i + 1;
      c = Peek();
      if (c == -1) return Status::kOk;
      if (c != ',') return LineEnd();
      ++pos_;
    }
  }

  // Reads the record at the position, a sure record start, and sets *found to it when it reads
  // and is named key.
  Status ReadNamed(const Cp932::Key& key, std::string& name, std::optional<Match>* found) {
    const std::uint64_t start = Offset();
    name.clear();
    FieldHash hash;
    bool named = false;
    std::size_t fields = 0;
    const Status s = ReadRecord(
        [&](int field, std::string_view piece, bool last) {
          // The name is gathered up to one byte more than the key; only a match's fields are
          // hashed, its name from what was gathered, which then is all of it.
          if (field == 0) {
            if (name.size() <= key.size) name.append(piece.substr(0, key.size + 1 - name.size()));
            if (!last) return;
            named = key.Matches(name.data(), name.size());
            if (named) hash.Add(name);
          } else if (named) {
            hash.Add(piece);
          }
          if (last && named) hash.EndField();
        },
        &fields);
    if (s == Status::kOk && fields > 0 && named) {
      *found = Match{start, Offset() - start, hash.Value()};
    }
    return s;
  }

  // The structural pass: from the position, a sure record start, on to the start of the next
  // record the careful path must read: one whose name may be key, one holding a byte that may
  // read otherwise than the quotes' structure says, or the buffer's last, which it cannot see
  // end. Every record passed reads whole from its start, as the careful path would read it.
  void StructuredRecords(Scan::StructureFn structure, const Cp932::Key& key) {
    const std::size_t start = pos_;
    if (MayOpenKey(buffer_ + start, key)) return;
    Scan::StructureState state;
    state.first = start % kBlock;
    std::size_t next = start;
    const std::size_t blocks = BlocksFor(end_);
    for (std::size_t block = start / kBlock; block < blocks;) {
      state.limit = end_ - block * kBlock;
      state.last_block = SIZE_MAX;
      const std::size_t stop =
          block + structure(buffer_ + block * kBlock, blocks - block, key, &state);
      if (state.last_block != SIZE_MAX) {
        next = (block + state.last_block) * kBlock + HighestBit(state.last_ends) + 1;
      }
      if (stop == blocks) break;
      // Only what lies before the first byte out of place counts.
      const std::size_t at = stop * kBlock;
      const std::uint64_t before_bad = BelowLowest(state.bad);
      for (std::uint64_t names = state.names & before_bad; names != 0; names &= names - 1) {
        const std::size_t name = at + static_cast<std::size_t>(std::countr_zero(names)) + 1;
        if (NameMayBeAt(name, key)) {
          pos_ = name;
          return;
        }
      }
      if (const std::uint64_t ends = state.ends & before_bad; ends != 0) {
        next = at + HighestBit(ends) + 1;
      }
      if (state.bad != 0) break;
      block = stop + 1;
    }
    pos_ = next;
  }

  // What the line starts tell of the records named key: where the last few lines that open
  // with a quoted name that may be key start, and where the last that opens with a bare one
  // does.
  struct LineStarts {
    static constexpr std::size_t kKept = 64;
    std::array<std::uint64_t, kKept> quoted{};  // oldest first
    std::size_t kept = 0;
    bool forgot = false;  // whether older ones than those kept, after sure, were let go
    std::optional<std::uint64_t> bare;
    // The last quoted one that was read and read whole; those kept all come after it.
    std::optional<Match> sure;
    std::string name;        // scratch for reading them
    bool bare_names = true;  // whether a bare name may be key
    // A name that runs on past the buffer, quoted and bare: its bytes so far, up to one more
    // than the key's, weighed once the next buffers show where it ends.
    struct Open {
      bool open = false;
      std::uint64_t offset = 0;
      std::string name;
    };
    std::array<Open, 2> open;  // quoted, bare
    // Whether to stop at the first line that opens with the bare name, and so it stopped: the
    // book is then a spreadsheet's, read in turn from the last quoted match that reads.
    bool stop_at_bare = false;
    bool stopped = false;
  };

  // Reads the file from its start, the first buffer already filled, to its end, and finds the
  // line starts where a name that may be key begins.
  void FindLineStarts(Scan::FindFn find, const Cp932::Key& key, LineStarts* out) {
    Scan::FindState state;
    state.anchor = RarestAnchor(find, key);
    out->bare_names = BareMayBeKey(key);
    // The bytes before each buffer are the last ones before it; the file's start counts as a
    // line's.
    std::array<char, kCarry> before{};
    before.back() = '\n';
    while (!AtEnd()) {
      for (std::size_t kind = 0; kind < out->open.size(); ++kind) GoOnOpen(kind, key, out);
      if (out->stopped) break;
      std::memcpy(buffer_ - kCarry, before.data(), kCarry);
      const std::size_t blocks = BlocksFor(end_);
      for (std::size_t block = 0; block < blocks; ++block) {
        std::uint64_t starts = 0;
        block += find(buffer_ + block * kBlock, blocks - block, key, &state, &starts);
        for (; block < blocks && starts != 0; starts &= starts - 1) {
          const std::size_t at =
              block * kBlock + static_cast<std::size_t>(std::countr_zero(starts));
          if (at >= end_ - 1) break;
          WeighLineStart(buffer_ + at - state.anchor, key, out);
          if (out->stopped) break;
        }
        if (out->stopped) break;
      }
      if (out->stopped) break;
      // The last byte's next was not there for the kernel to compare.
      const std::size_t anchor = state.anchor;
      const auto last = static_cast<unsigned char>(buffer_[end_ - 1]);
      const bool may_anchor = anchor != 0 ? last == static_cast<unsigned char>(key.bytes[anchor])
                                          : std::find(key.first, key.first + key.first_count,
                                                      last) != key.first + key.first_count;
      if (may_anchor) WeighLineStart(buffer_ + end_ - 1 - anchor, key, out);
      if (out->stopped) break;
      if (end_ >= kCarry) {
        std::memcpy(before.data(), buffer_ + end_ - kCarry, kCarry);
      } else {
        std::memmove(before.data(), before.data() + end_, kCarry - end_);
        std::memcpy(before.data() + kCarry - end_, buffer_, end_);
      }
      pos_ = end_;
    }
    // A quoted name the file ends in is cut off; a bare one ends with the file.
    if (LineStarts::Open& bare = out->open[kBareName]; bare.open && !out->stopped) {
      Decide(kBareName, bare.offset, bare.name, ',', key, out);
    }
    std::memset(buffer_ - kCarry, 0, kCarry);
  }

  // Where in key to look for its names from: the two bytes the start of the file holds least
  // often, so that few blocks stop the search; the first two unless every match holds the
  // key's own bytes. The first two win a tie: the kernel looks at the bytes before them faster.
  std::size_t RarestAnchor(Scan::FindFn find, const Cp932::Key& key) const {
    if (!key.same_bytes) return 0;
    constexpr std::size_t kSampleBlocks = 512;
    const std::size_t blocks = std::min(BlocksFor(end_), kSampleBlocks);
    std::size_t rarest = 0;
    std::size_t fewest = SIZE_MAX;
    for (std::size_t at = 0; at + 2 <= key.size && at + 2 < kCarry; ++at) {
      Scan::FindState count;
      count.anchor = at;
      count.count = true;
      std::uint64_t unused = 0;
      find(buffer_, blocks, key, &count, &unused);
      if (count.counted < fewest) {
        rarest = at;
        fewest = count.counted;
      }
    }
    return rarest;
  }

  // Reads from offset afresh, not from what the buffer holds.
  void Restart(std::uint64_t offset) {
    file_.Seek(offset);
    base_ = offset;
    pos_ = end_ = 0;
  }

  // Moves to the start of the first line after `from`.
  bool NextLine(std::uint64_t from) {
    Seek(from);
    for (;;) {
      if (AtEnd()) return false;
      const auto* lf = static_cast<const char*>(std::memchr(buffer_ + pos_, '\n', end_ - pos_));
      if (lf != nullptr) {
        pos_ = static_cast<std::size_t>(lf - buffer_) + 1;
        return true;
      }
      pos_ = end_;
    }
  }

  void Seek(std::uint64_t offset) {
    if (offset >= base_ && offset <= base_ + end_) {
      pos_ = static_cast<std::size_t>(offset - base_);
      return;
    }
    file_.Seek(offset);
    base_ = offset;
    pos_ = end_ = 0;
  }

 private:
  // The system copies into a buffer so aligned several times faster than into one off by 16.
  static char* Aligned(char* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return p + (kPage - address % kPage) % kPage;
  }

  bool Fill() {
    base_ += end_;
    pos_ = end_ = 0;
    end_ = file_.Read(buffer_, size_);
    // The kernels see zeros, never stale bytes, past the end of what was read.
    std::memset(buffer_ + end_, 0, BlocksFor(end_) * kBlock - end_ + kAfter);
    return end_ != 0;
  }

  // The next byte, not taken; -1 at the end of the file.
  int Peek() {
    if (AtEnd()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }

  // A quoted field after its opening quote: "" stands for one quote. Inside it, a line that
  // begins with `",` or `"",` marks the record as damaged: a save after a field cut off at the
  // end of a line always starts that way, and so can never be read as a continuation. Pieces go
  // to on_piece before the next Peek, which may refill the buffer under them.
  template <class OnPiece>
  Status Quoted(int field, OnPiece& on_piece) {
    char before = '"';
    bool line_began_with_pair = false;
    for (;;) {
      if (AtEnd()) return Status::kBad;  // cut off
      const char* from = buffer_ + pos_;
      const std::size_t left = end_ - pos_;
      const auto* quote = static_cast<const char*>(std::memchr(from, '"', left));
      const std::size_t len = quote != nullptr ? static_cast<std::size_t>(quote - from) : left;
      if (line_began_with_pair && len > 0 && from[0] == ',') return Status::kBad;
      line_began_with_pair = false;
      on_piece(field, std::string_view(from, len), false);
      if (len > 0) before = from[len - 1];
      pos_ += len;
      if (quote == nullptr) continue;
      ++pos_;
      const int after = Peek();
      if (after != '"') {
        if (before == '\n' && after == ',') return Status::kBad;
        on_piece(field, std::string_view(), true);
        return Status::kOk;
      }
      ++pos_;
      on_piece(field, std::string_view("\""), false);
      line_began_with_pair = before == '\n';
      before = '"';
    }
  }

  // An unquoted field runs, as it stands, to the next comma or line end.
  template <class OnPiece>
  Status Bare(int field, OnPiece& on_piece) {
    for (;;) {
      if (AtEnd()) {
        on_piece(field, std::string_view(), true);
        return Status::kOk;
      }
      const std::size_t i = pos_ + BareEnd(buffer_ + pos_, end_ - pos_);
      on_piece(field, std::string_view(buffer_ + pos_, i - pos_), false);
      const bool stopped = i < end_;
      pos_ = i;
      if (stopped) {
        if (buffer_[i] == '"') return Status::kBad;
        on_piece(field, std::string_view(), true);
        return Status::kOk;
      }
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

  // Whether a record opening at p may be named key: its name's first byte (after a quote, if
  // quoted) is one a match may start with; for the empty key, it is empty.
  static bool MayOpenKey(const char* p, const Cp932::Key& key) {
    if (key.size == 0) return p[0] == ',' || (p[0] == '"' && p[1] == '"');
    const auto c = static_cast<unsigned char>(p[0] == '"' ? p[1] : p[0]);
    return std::find(key.first, key.first + key.first_count, c) != key.first + key.first_count;
  }

  // Whether the record at the buffer's position at may be named key, by the bytes its name
  // opens with where a match holds the key's own bytes and no quote.
  bool NameMayBeAt(std::size_t at, const Cp932::Key& key) const {
    if (!key.same_bytes || std::memchr(key.bytes, '"', key.size) != nullptr) return true;
    const std::size_t name = at + (buffer_[at] == '"' ? 1 : 0);
    if (end_ - name < key.size + 1) return true;
    return std::memcmp(buffer_ + name, key.bytes, key.size) == 0;
  }

  static constexpr std::size_t kQuotedName = 0;
  static constexpr std::size_t kBareName = 1;

  static bool EndsBare(char c) { return c == ',' || c == '\r' || c == '\n' || c == '"'; }

  // Whether a bare name may be key: a bare field holds none of the bytes that end one, and no
  // byte of a double-byte character is one of them.
  static bool BareMayBeKey(const Cp932::Key& key) {
    for (std::size_t i = 0; i < key.size; ++i) {
      if (EndsBare(key.bytes[i])) return false;
    }
    return true;
  }

  // Where the name of that kind at p ends within n bytes (a quoted one at a quote, a bare one
  // where a bare field does), or n. Both stop there: a later line start's name begins after it,
  // so every byte is looked at once however long the key.
  static std::size_t NameEnd(std::size_t kind, const char* p, std::size_t n) {
    if (kind == kQuotedName) {
      const auto* quote = static_cast<const char*>(std::memchr(p, '"', n));
      return quote != nullptr ? static_cast<std::size_t>(quote - p) : n;
    }
    std::size_t i = 0;
    while (i < n && !EndsBare(p[i])) ++i;
    return i;
  }

  // Keeps the line start at offset if its whole name, ended by the byte after, is key and may
  // start a record there: a quoted name closed by a quote, a bare one by a separator or a line
  // end.
  void Decide(std::size_t kind, std::uint64_t offset, std::string_view name, char after,
              const Cp932::Key& key, LineStarts* out) {
    if (name.size() != key.size || !key.Matches(name.data(), name.size())) return;
    if (kind == kBareName) {
      if (after != '"') {
        out->bare = offset;
        out->stopped = out->stop_at_bare;
      }
      return;
    }
    if (out->kept == LineStarts::kKept) ReadKept(key, out);
    if (out->kept == LineStarts::kKept) {
      std::copy(out->quoted.begin() + 1, out->quoted.end(), out->quoted.begin());
      --out->kept;
      out->forgot = true;
    }
    out->quoted[out->kept++] = offset;
  }

  // Reads the kept line starts that lie in the buffer, the last first, each only as far as the
  // buffer holds it: the first that reads is sure and lets every one before it go; one that
  // does not read goes. Such a read never runs more than two bytes past a later line that opens
  // with a quoted name, so every byte is read so at most once.
  void ReadKept(const Cp932::Key& key, LineStarts* out) {
    const std::size_t pos = pos_;
    hold_ = true;
    while (out->kept > 0 && out->quoted[out->kept - 1] >= base_) {
      pos_ = static_cast<std::size_t>(out->quoted[out->kept - 1] - base_);
      ran_out_ = false;
      std::optional<Match> match;
      ReadNamed(key, out->name, &match);
      if (ran_out_) break;
      if (match) {
        out->sure = match;
        out->kept = 0;
        out->forgot = false;
        break;
      }
      --out->kept;
    }
    hold_ = false;
    pos_ = pos;
  }

  // Weighs the name at p, of which n bytes are in the buffer: decided if it ends there or is
  // already too long, else kept open for the next buffer.
  void Weigh(std::size_t kind, std::uint64_t offset, const char* p, std::size_t n,
             const Cp932::Key& key, LineStarts* out) {
    const std::size_t most = std::min(n, key.size + 1);
    const std::size_t len = NameEnd(kind, p, most);
    if (len < most) return Decide(kind, offset, std::string_view(p, len), p[len], key, out);
    if (most > key.size) return;
    // Runs past the buffer; a key of its own bytes already tells most such names apart.
    if (key.same_bytes && std::memcmp(p, key.bytes, most) != 0) return;
    LineStarts::Open& open = out->open[kind];
    open.open = true;
    open.offset = offset;
    open.name.assign(p, most);
  }

  // Goes on with the open name of kind through the buffer just filled.
  void GoOnOpen(std::size_t kind, const Cp932::Key& key, LineStarts* out) {
    LineStarts::Open& open = out->open[kind];
    if (!open.open) return;
    const std::size_t had = open.name.size();
    const std::size_t wanted = key.size + 1 - had;
    const std::size_t most = std::min(end_, wanted);
    const std::size_t len = NameEnd(kind, buffer_, most);
    open.name.append(buffer_, len);
    if (len < most) {
      open.open = false;
      Decide(kind, open.offset, open.name, buffer_[len], key, out);
    } else if (most == wanted ||
               (key.same_bytes && std::memcmp(buffer_, key.bytes + had, len) != 0)) {
      open.open = false;
    }
  }

  // Weighs the line start before text, where a name that may be key begins. text is in the
  // buffer or in the bytes kept before it.
  void WeighLineStart(const char* text, const Cp932::Key& key, LineStarts* out) {
    const auto n = static_cast<std::size_t>(buffer_ + end_ - text);
    const auto offset = [&](std::ptrdiff_t delta) {
      return base_ + static_cast<std::uint64_t>(text - buffer_ + delta);
    };
    if (text[-1] == '"' && text[-2] == '\n') {
      Weigh(kQuotedName, offset(-1), text, n, key, out);
    } else if (text[-1] == '\n' && out->bare_names) {
      Weigh(kBareName, offset(0), text, n, key, out);
    }
  }

  FileIo::Reader& file_;
  bool hold_ = false;  // AtEnd() at the buffer's end, without reading on: sets ran_out_
  bool ran_out_ = false;
  std::size_t size_;
  std::unique_ptr<char[]> storage_;
  char* buffer_;            // in storage_, on a page boundary, kCarry bytes of zeros before it
  std::uint64_t base_ = 0;  // file offset of buffer_[0]
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// The last whole record whose name is key, read record after record from the scanner's
// position, a sure record start.
std::optional<Match> ScanFrom(Scanner& scan, const Cp932::Key& key, const Tier& tier) {
  std::optional<Match> found;
  std::string name;
  for (;;) {
    const std::uint64_t start = scan.Offset();
    if (scan.AtEnd()) break;

    if (tier.structure != nullptr) {
      scan.StructuredRecords(tier.structure, key);
      if (scan.Offset() != start) continue;
    }
    if (scan.ReadNamed(key, name, &found) != Scanner::Status::kOk && !scan.NextLine(start)) {
      break;
    }
  }
  return found;
}

// Whether every record named key starts its line so that no record before can read on across
// it: a quote, then a byte that may not follow a field's closing quote at a line's start, so
// that a quoted field running on to there ends unread. Such a record is read from its line's
// start whatever lies before, as a save always is (docs/file-format.md).
bool StartsItsLine(const Cp932::Key& key) {
  if (key.size == 0 || key.first_count == 0) return false;
  if (std::memchr(key.bytes, '"', key.size) != nullptr) return false;
  for (std::size_t i = 0; i < key.first_count; ++i) {
    const char c = static_cast<char>(key.first[i]);
    if (c == '"' || c == ',' || c == '\r' || c == '\n') return false;
  }
  return true;
}

// The last whole record whose name is key, from the line starts alone where they tell it: the
// last line opening with a quoted name key that reads is that record, unless a bare name that
// may be key starts a later line. Only then, or when every line kept failed to read, are the
// records read in turn, from the last sure start.
std::optional<Match> ScanLineStarts(Scanner& scan, const Cp932::Key& key, const Tier& tier) {
  Scanner::LineStarts starts;
  starts.stop_at_bare = tier.structure != nullptr;
  scan.FindLineStarts(tier.find, key, &starts);
  std::optional<Match> found;
  std::string name;
  for (std::size_t i = starts.kept; i > 0 && !found; --i) {
    scan.Seek(starts.quoted[i - 1]);
    scan.ReadNamed(key, name, &found);
  }
  if (!found && starts.forgot && !starts.stopped) {
    // More failed than were kept, each running past its buffer: the records in turn from the
    // last sure one.
    scan.Seek(starts.sure ? starts.sure->offset : 0);
    found = ScanFrom(scan, key, tier);
  }
  if (!found) found = starts.sure;
  // Stopped at a bare line: the rest is read in turn from the last quoted match that reads.
  if (starts.stopped || (starts.bare && (!found || *starts.bare > found->offset))) {
    scan.Seek(found ? found->offset : 0);
    return ScanFrom(scan, key, tier);
  }
  return found;
}

// The last whole record whose name is key.
std::optional<Match> ScanForLast(Scanner& scan, const Cp932::Key& key, const Tier& tier) {
  scan.Restart(0);
  FileIo::RefuseUtf8(scan.Head(), AddressFile::kFileName);
  if (tier.find != nullptr && StartsItsLine(key)) return ScanLineStarts(scan, key, tier);
  return ScanFrom(scan, key, tier);
}

// Decodes the record of match straight from the file, first only to learn each text's size and
// to see that the file still holds the record, then into texts of that size, so that none ever
// grows past it. Nothing when the file no longer holds it.
std::optional<AddressRecord> DecodeAt(Scanner& scan, const Match& match) {
  // Pieces are decoded for their size in slices of this many bytes, into one small scratch text.
  constexpr std::size_t kSlice = 4096;
  std::array<std::size_t, 4> sizes{};
  std::array<std::string, 4> carry;  // a lead byte left at the end of a piece, for each field
  std::string scratch;
  const auto decode = [&carry](int field, std::string_view piece, bool last, std::string& out) {
    std::string& lead = carry[static_cast<std::size_t>(field)];
    if (!lead.empty() && !piece.empty()) {
      // The lead byte and the piece's first byte, as if they had lain together.
      const std::string pair = lead + piece[0];
      piece.remove_prefix(Cp932::DecodePiece(pair, true, out) - 1);
      lead.clear();
    }
    if (!lead.empty()) {
      if (last) Cp932::DecodePiece(lead, false, out);
      if (last) lead.clear();
      return;
    }
    lead.assign(piece.substr(Cp932::DecodePiece(piece, !last, out)));
  };

  FieldHash hash;
  scan.Restart(match.offset);
  std::size_t fields = 0;
  auto s = scan.ReadRecord(
      [&](int field, std::string_view piece, bool last) {
        hash.Add(piece);
        if (last) hash.EndField();
        do {
          const std::string_view slice = piece.substr(0, kSlice);
          piece.remove_prefix(slice.size());
          scratch.clear();
          decode(field, slice, last && piece.empty(), scratch);
          sizes[static_cast<std::size_t>(field)] += scratch.size();
        } while (!piece.empty());
      },
      &fields);
  if (s != Scanner::Status::kOk || scan.Offset() - match.offset != match.length ||
      hash.Value() != match.hash) {
    return std::nullopt;
  }

  AddressRecord record;
  std::array<std::string*, 4> texts = {&record.Name, &record.PostalCode, &record.Phone,
                                       &record.Address};
  for (std::size_t i = 0; i < 4; ++i) texts[i]->reserve(sizes[i]);
  scan.Restart(match.offset);
  s = scan.ReadRecord(
      [&](int field, std::string_view piece, bool last) {
        decode(field, piece, last, *texts[static_cast<std::size_t>(field)]);
      },
      &fields);
  if (s != Scanner::Status::kOk) return std::nullopt;
  return record;
}

Tier& Current() {
  static Tier tier = BestTier();
  return tier;
}

}  // namespace

Tier BestTier() { return SupportedTiers().back(); }

std::optional<AddressRecord> FindLast(FileIo::Reader& file, std::string_view key,
                                      const Options& options) {
  // Scans without holding saves off, which would starve them; a scan whose match the file no
  // longer holds (it read a save later rolled back) is repeated, the last time holding saves off
  // throughout. The reader's close ends a lock still held.
  constexpr int kTries = 3;
  Scanner scan(file, options.buffer_size);
  const Cp932::Key search_key(key.data(), key.size());
  for (int attempt = 1;; ++attempt) {
    const bool last = attempt == kTries;
    if (last) file.LockShared();
    const std::optional<Match> found = ScanForLast(scan, search_key, options.tier);
    if (!found) return std::nullopt;
    if (!last) file.LockShared();
    std::optional<AddressRecord> record = DecodeAt(scan, *found);
    if (!last) file.Unlock();
    if (record || last) return record;
  }
}

Tier UseTier(Tier tier) { return std::exchange(Current(), tier); }

Tier CurrentTier() { return Current(); }

}  // namespace RecordScanner
