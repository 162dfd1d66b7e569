#include "line_starts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

namespace RecordScanner {
namespace {

using Scan::kBlock;
constexpr std::size_t kBefore = ScanBuffer::kBefore;

constexpr std::size_t kQuotedName = 0;
constexpr std::size_t kBareName = 1;

bool EndsBare(char c) { return c == ',' || c == '\r' || c == '\n' || c == '"'; }

// Whether a bare name may be key: a bare field holds none of the bytes that end one, and no
// byte of a double-byte character is one of them.
bool BareMayBeKey(const Cp932::Key& key) {
  for (std::size_t i = 0; i < key.size; ++i) {
    if (EndsBare(key.bytes[i])) return false;
  }
  return true;
}

// Where the name of that kind at p ends within n bytes (a quoted one at a quote, a bare one
// where a bare field does), or n. Both stop there: a later line start's name begins after it,
// so every byte is looked at once however long the key.
std::size_t NameEnd(std::size_t kind, const char* p, std::size_t n) {
  if (kind == kQuotedName) {
    const auto* quote = static_cast<const char*>(std::memchr(p, '"', n));
    return quote != nullptr ? static_cast<std::size_t>(quote - p) : n;
  }
  std::size_t i = 0;
  while (i < n && !EndsBare(p[i])) ++i;
  return i;
}

class LineStartSearch {
 public:
  LineStartSearch(ScanBuffer& in, Scan::FindFn find, const Cp932::Key& key)
      : in_(in), reader_(in), find_(find), key_(key), bare_names_(BareMayBeKey(key)) {}

  LineStarts Run() {
    Scan::FindState state;
    state.anchor = RarestAnchor();
    // The bytes before each buffer are the last ones before it; the file's start counts as a
    // line's.
    std::array<char, kBefore> before{};
    before.back() = '\n';
    // Names that start before the position, in its buffer, are not looked at; those that start
    // in the bytes kept before a later buffer are.
    std::size_t from = in_.Pos();
    const auto weigh = [&](std::ptrdiff_t at) {
      if (from == 0 || at >= static_cast<std::ptrdiff_t>(from)) WeighLineStart(in_.Data() + at);
    };
    while (!in_.AtEnd() && !out_.stopped) {
      for (std::size_t kind = 0; kind < open_.size() && !out_.stopped; ++kind) GoOnOpen(kind);
      if (out_.stopped) break;
      std::memcpy(in_.Before(), before.data(), kBefore);
      const char* const buffer = in_.Data();
      const std::size_t end = in_.End();
      const std::size_t blocks = in_.Blocks();
      for (std::size_t block = from / kBlock; block < blocks && !out_.stopped; ++block) {
        std::uint64_t starts = 0;
        block += find_(buffer + block * kBlock, blocks - block, key_, &state, &starts);
        for (; block < blocks && starts != 0 && !out_.stopped; starts &= starts - 1) {
          const std::size_t at =
              block * kBlock + static_cast<std::size_t>(std::countr_zero(starts));
          if (at >= end - 1) break;
          weigh(static_cast<std::ptrdiff_t>(at) - static_cast<std::ptrdiff_t>(state.anchor));
        }
      }
      if (out_.stopped) break;
      // The last byte's next was not there for the kernel to compare.
      const std::size_t anchor = state.anchor;
      const auto last = static_cast<unsigned char>(buffer[end - 1]);
      const bool may_anchor = anchor != 0 ? last == static_cast<unsigned char>(key_.bytes[anchor])
                                          : std::find(key_.first, key_.first + key_.first_count,
                                                      last) != key_.first + key_.first_count;
      if (may_anchor) {
        weigh(static_cast<std::ptrdiff_t>(end) - 1 - static_cast<std::ptrdiff_t>(anchor));
      }
      if (out_.stopped) break;
      if (end >= kBefore) {
        std::memcpy(before.data(), buffer + end - kBefore, kBefore);
      } else {
        std::memmove(before.data(), before.data() + end, kBefore - end);
        std::memcpy(before.data() + kBefore - end, buffer, end);
      }
      in_.MoveTo(end);
      from = 0;
    }
    // A quoted name the file ends in is cut off; a bare one ends with the file.
    if (Open& bare = open_[kBareName]; bare.open && !out_.stopped) {
      Decide(kBareName, bare.offset, bare.name, ',');
    }
    std::memset(in_.Before(), 0, kBefore);
    return out_;
  }

 private:
  // A name that runs on past the buffer: its bytes so far, up to one more than the key's,
  // weighed once the next buffers show where it ends.
  struct Open {
    bool open = false;
    std::uint64_t offset = 0;
    std::string name;
  };

  // Where in key to look for its names from: the two bytes the start of the file holds least
  // often, so that few blocks stop the search; the first two unless every match holds the
  // key's own bytes. The first two win a tie: the kernel looks at the bytes before them faster.
  std::size_t RarestAnchor() const {
    if (!key_.same_bytes) return 0;
    constexpr std::size_t kSampleBlocks = 512;
    const std::size_t blocks = std::min(in_.Blocks(), kSampleBlocks);
    std::size_t rarest = 0;
    std::size_t fewest = SIZE_MAX;
    for (std::size_t at = 0; at + 2 <= key_.size && at + 2 < kBefore; ++at) {
      Scan::FindState count;
      count.anchor = at;
      count.count = true;
      std::uint64_t unused = 0;
      find_(in_.Data(), blocks, key_, &count, &unused);
      if (count.counted < fewest) {
        rarest = at;
        fewest = count.counted;
      }
    }
    return rarest;
  }

  // Keeps the line start at offset if its whole name, ended by the byte after, is key and may
  // start a record there: a quoted name closed by a quote, a bare one by a separator or a line
  // end.
  void Decide(std::size_t kind, std::uint64_t offset, std::string_view name, char after) {
    if (name.size() != key_.size || !key_.Matches(name.data(), name.size())) return;
    if (kind == kBareName) {
      if (after != '"') {
        out_.stopped = true;
        out_.stopped_at = offset;
      }
      return;
    }
    if (out_.kept == LineStarts::kKept) ReadKept();
    if (out_.kept == LineStarts::kKept) {
      std::copy(out_.quoted.begin() + 1, out_.quoted.end(), out_.quoted.begin());
      --out_.kept;
      out_.forgot = true;
    }
    out_.quoted[out_.kept++] = offset;
  }

  // Reads the kept line starts that lie in the buffer, the last first, each only as far as the
  // buffer holds it: the first that reads is sure and lets every one before it go; one that
  // does not read goes. Such a read never runs more than two bytes past a later line that opens
  // with a quoted name, so every byte is read so at most once.
  void ReadKept() {
    const std::size_t pos = in_.Pos();
    while (out_.kept > 0 && out_.quoted[out_.kept - 1] >= in_.Base()) {
      in_.MoveTo(static_cast<std::size_t>(out_.quoted[out_.kept - 1] - in_.Base()));
      in_.Hold(true);
      std::optional<Match> match;
      reader_.ReadNamed(key_, name_, &match);
      if (in_.RanOut()) break;
      if (match) {
        out_.sure = match;
        out_.kept = 0;
        out_.forgot = false;
        break;
      }
      --out_.kept;
    }
    in_.Hold(false);
    in_.MoveTo(pos);
  }

  // Weighs the name at p, of which n bytes are in the buffer: decided if it ends there or is
  // already too long, else kept open for the next buffer.
  void Weigh(std::size_t kind, std::uint64_t offset, const char* p, std::size_t n) {
    const std::size_t most = std::min(n, key_.size + 1);
    const std::size_t len = NameEnd(kind, p, most);
    if (len < most) return Decide(kind, offset, std::string_view(p, len), p[len]);
    if (most > key_.size) return;
    // Runs past the buffer; a key of its own bytes already tells most such names apart.
    if (key_.same_bytes && std::memcmp(p, key_.bytes, most) != 0) return;
    Open& open = open_[kind];
    open.open = true;
    open.offset = offset;
    open.name.assign(p, most);
  }

  // Goes on with the open name of kind through the buffer just filled.
  void GoOnOpen(std::size_t kind) {
    Open& open = open_[kind];
    if (!open.open) return;
    const char* const buffer = in_.Data();
    const std::size_t had = open.name.size();
    const std::size_t wanted = key_.size + 1 - had;
    const std::size_t most = std::min(in_.End(), wanted);
    const std::size_t len = NameEnd(kind, buffer, most);
    open.name.append(buffer, len);
    if (len < most) {
      open.open = false;
      Decide(kind, open.offset, open.name, buffer[len]);
    } else if (most == wanted ||
               (key_.same_bytes && std::memcmp(buffer, key_.bytes + had, len) != 0)) {
      open.open = false;
    }
  }

  // Weighs the line start before text, where a name that may be key begins. text is in the
  // buffer or in the bytes kept before it.
  void WeighLineStart(const char* text) {
    const char* const buffer = in_.Data();
    const auto n = static_cast<std::size_t>(buffer + in_.End() - text);
    const auto offset = [&](std::ptrdiff_t delta) {
      return in_.Base() + static_cast<std::uint64_t>(text - buffer + delta);
    };
    if (text[-1] == '"' && text[-2] == '\n') {
      Weigh(kQuotedName, offset(-1), text, n);
    } else if (text[-1] == '\n' && bare_names_) {
      Weigh(kBareName, offset(0), text, n);
    }
  }

  ScanBuffer& in_;
  RecordReader reader_;
  const Scan::FindFn find_;
  const Cp932::Key& key_;
  const bool bare_names_;     // whether a bare name may be key
  std::string name_;          // scratch for reading the kept ones
  std::array<Open, 2> open_;  // quoted, bare
  LineStarts out_;
};

}  // namespace

LineStarts FindLineStarts(ScanBuffer& in, Scan::FindFn find, const Cp932::Key& key) {
  return LineStartSearch(in, find, key).Run();
}

}  // namespace RecordScanner
