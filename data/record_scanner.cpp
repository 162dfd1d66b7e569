// How a search reads data.csv, top to bottom in this file
//
// The file goes through one buffer (scan_buffer.h), front to back, once per search.
//
// 1. The line starts (ScanLineStarts; line_starts.cpp). A record whose line opens with a quote
//    and then a byte that may not follow a closing quote there is read from that line's start,
//    whatever lies before it: a quoted field running on to there ends unread, and the reader
//    comes back line by line, as it does to a save (docs/file-format.md). For a key whose first
//    byte is such, a pass as fast as a byte search (scan/find_lines.h) finds the lines that
//    open with a name that may be key; the last quoted one that reads is the answer. A bare
//    line that opens with key marks a spreadsheet's rows: from the last quoted match that reads
//    (or the last sure start) the records are then read in turn past it, and the line starts
//    take over again where a buffer opens with QIRO's own rows. For any other key the records
//    are read in turn throughout.
// 2. The records in turn (ScanFrom), from a sure record start:
//    - the structural pass (StructuredRecords; scan/structure.h) takes the buffer 64 bytes at a
//      time and knows which bytes lie inside quotes: a quote flips inside and out, a doubled one
//      twice, so an LF outside quotes ends a record, bare or quoted. Each block checks that its
//      bytes read as the careful path would read them. The pass stops at the first record that
//      fails, at a record whose name may be key, and at the buffer's last record; the records
//      it passes are not read at all;
//    - the careful path (record_reader.h) reads each record it stops at, byte by byte through
//      memchr, refilling the buffer as a record crosses its end, in any layout a spreadsheet
//      writes. A record that does not read is skipped to the start of its next line.
// 3. The answer (DecodeAt). The latest match is kept as its offset, its length and a hash of
//    its fields, not its bytes. Once the scan is over the record is read again from the file
//    while no save runs, checked against those, and decoded straight from the buffer, twice:
//    once to size each text, once to fill it. A match the file no longer holds sends the scan
//    round again (FindLast).
#include "record_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "cp932.h"
#include "line_starts.h"
#include "record_reader.h"
#include "scan_buffer.h"

namespace RecordScanner {
namespace {

using Scan::kBlock;

// Bits below the lowest set bit of x; all bits when x is 0.
std::uint64_t BelowLowest(std::uint64_t x) { return (x & (0 - x)) - 1; }

std::size_t HighestBit(std::uint64_t x) {
  return 63 - static_cast<std::size_t>(std::countl_zero(x));
}

// Whether a record opening at p may be named key: its name's first byte (after a quote, if
// quoted) is one a match may start with; for the empty key, it is empty.
bool MayOpenKey(const char* p, const Cp932::Key& key) {
  if (key.size == 0) return p[0] == ',' || (p[0] == '"' && p[1] == '"');
  const auto c = static_cast<unsigned char>(p[0] == '"' ? p[1] : p[0]);
  return std::find(key.first, key.first + key.first_count, c) != key.first + key.first_count;
}

// The structural pass: from the position, a sure record start, on to the start of the next
// record the careful path must read: one whose name may be key, one holding a byte that may
// read otherwise than the quotes' structure says, or the buffer's last, which it cannot see
// end. Every record passed reads whole from its start, as the careful path would read it.
void StructuredRecords(ScanBuffer& in, Scan::StructureFn structure, const Cp932::Key& key) {
  const char* const buffer = in.Data();
  const std::size_t end = in.End();
  const std::size_t start = in.Pos();
  if (MayOpenKey(buffer + start, key)) return;
  Scan::StructureState state;
  state.first = start % kBlock;
  std::size_t next = start;
  const std::size_t blocks = in.Blocks();
  for (std::size_t block = start / kBlock; block < blocks;) {
    state.limit = end - block * kBlock;
    state.last_block = SIZE_MAX;
    const std::size_t stop =
        block + structure(buffer + block * kBlock, blocks - block, key, &state);
    if (state.last_block != SIZE_MAX) {
      next = (block + state.last_block) * kBlock + HighestBit(state.last_ends) + 1;
    }
    if (stop == blocks) break;
    // Only what lies before the first byte out of place counts.
    const std::size_t at = stop * kBlock;
    const std::uint64_t before_bad = BelowLowest(state.bad);
    // The kernel stops only at a name whose bytes may be key's: the careful path reads it.
    if (const std::uint64_t names = state.names & before_bad; names != 0) {
      in.MoveTo(at + static_cast<std::size_t>(std::countr_zero(names)) + 1);
      return;
    }
    if (const std::uint64_t ends = state.ends & before_bad; ends != 0) {
      next = at + HighestBit(ends) + 1;
    }
    if (state.bad != 0) break;
    block = stop + 1;
  }
  in.MoveTo(next);
}

// Whether c may follow a field's closing quote: another quote, a separator or a line end.
bool MayFollowClosingQuote(char c) { return c == '"' || c == ',' || c == '\r' || c == '\n'; }

// Whether the record at the position opens as QIRO's own do: a quote, then a byte that may not
// follow a closing quote.
bool OpensAsSaved(const ScanBuffer& in) {
  if (in.End() - in.Pos() < 2) return false;
  const char* p = in.Data() + in.Pos();
  return p[0] == '"' && !MayFollowClosingQuote(p[1]);
}

// Reads the records in turn from the position, a sure record start, and keeps in *found the
// last whole one named key. Reads to the end of the file (and returns false), unless hand_back
// is given: it then stops at the first record of a buffer, past that offset, that opens as
// QIRO's own do, where the line starts can take over again (and returns true).
bool ScanFrom(ScanBuffer& in, const Cp932::Key& key, const Tier& tier, std::optional<Match>* found,
              std::optional<std::uint64_t> hand_back) {
  RecordReader reader(in);
  std::string name;
  std::uint64_t base = in.Base();
  for (;;) {
    const std::uint64_t start = in.Offset();
    if (in.AtEnd()) return false;
    if (hand_back && in.Base() != base) {
      base = in.Base();
      if (start > *hand_back && OpensAsSaved(in)) return true;
    }
    if (tier.structure != nullptr) {
      StructuredRecords(in, tier.structure, key);
      if (in.Offset() != start) continue;
    }
    if (reader.ReadNamed(key, name, found) != RecordReader::Status::kOk &&
        !reader.NextLine(start)) {
      return false;
    }
  }
}

// Whether every record named key starts its line so that no record before can read on across
// it: a quote, then a byte that may not follow a field's closing quote at a line's start, so
// that a quoted field running on to there ends unread. Such a record is read from its line's
// start whatever lies before, as a save always is (docs/file-format.md).
bool StartsItsLine(const Cp932::Key& key) {
  if (key.size == 0 || key.first_count == 0) return false;
  if (std::memchr(key.bytes, '"', key.size) != nullptr) return false;
  for (std::size_t i = 0; i < key.first_count; ++i) {
    if (MayFollowClosingQuote(static_cast<char>(key.first[i]))) return false;
  }
  return true;
}

// The last whole record named key, from the line starts alone where they tell it: from a sure
// record start, the last line opening with a quoted name key that reads is that record. A bare
// name key that starts a line marks a spreadsheet's rows: from the last sure start the records
// are read in turn past it, and the line starts take over again where QIRO's own rows begin. The
// records are read in turn to the end too when every line kept failed to read.
std::optional<Match> ScanLineStarts(ScanBuffer& in, const Cp932::Key& key, const Tier& tier) {
  RecordReader reader(in);
  std::optional<Match> found;
  std::string name;
  std::uint64_t from = 0;  // a sure record start, where the line starts begin
  for (;;) {
    const LineStarts starts = FindLineStarts(in, tier.find, key);
    std::optional<Match> match;
    for (std::size_t i = starts.kept; i > 0 && !match; --i) {
      in.Seek(starts.quoted[i - 1]);
      reader.ReadNamed(key, name, &match);
    }
    // Every line kept failed to read, and more were let go unread.
    const bool unread = !match && starts.forgot;
    if (!match) match = starts.sure;
    if (match) found = match;
    if (!starts.stopped && !unread) return found;
    in.Seek(match ? match->offset : from);
    const std::optional<std::uint64_t> hand_back =
        starts.stopped ? std::optional(starts.stopped_at) : std::nullopt;
    if (!ScanFrom(in, key, tier, &found, hand_back)) return found;
    from = in.Offset();
  }
}

// The last whole record whose name is key.
std::optional<Match> ScanForLast(ScanBuffer& in, const Cp932::Key& key, const Tier& tier) {
  in.Restart(0);
  FileIo::RefuseUtf8(in.Head(), AddressFile::kFileName);
  if (tier.find != nullptr && StartsItsLine(key)) return ScanLineStarts(in, key, tier);
  std::optional<Match> found;
  ScanFrom(in, key, tier, &found, std::nullopt);
  return found;
}

// Decodes the record of match straight from the file, first only to learn each text's size and
// to see that the file still holds the record, then into texts of that size, so that none ever
// grows past it. Nothing when the file no longer holds it.
std::optional<AddressRecord> DecodeAt(ScanBuffer& in, const Match& match) {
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

  RecordReader reader(in);
  FieldHash hash;
  in.Restart(match.offset);
  std::size_t fields = 0;
  auto s = reader.ReadRecord(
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
  if (s != RecordReader::Status::kOk || in.Offset() - match.offset != match.length ||
      hash.Value() != match.hash) {
    return std::nullopt;
  }

  AddressRecord record;
  std::array<std::string*, 4> texts = {&record.Name, &record.PostalCode, &record.Phone,
                                       &record.Address};
  for (std::size_t i = 0; i < 4; ++i) texts[i]->reserve(sizes[i]);
  in.Restart(match.offset);
  s = reader.ReadRecord(
      [&](int field, std::string_view piece, bool last) {
        decode(field, piece, last, *texts[static_cast<std::size_t>(field)]);
      },
      &fields);
  if (s != RecordReader::Status::kOk) return std::nullopt;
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
  ScanBuffer scan(file, options.buffer_size);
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
