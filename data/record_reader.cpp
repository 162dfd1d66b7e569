#include "record_reader.h"

#include <cstring>

namespace RecordScanner {

// Eight bytes at a time, as a spreadsheet's cells are mostly bare.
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

RecordReader::Status RecordReader::ReadNamed(const Cp932::Key& key, std::string& name,
                                             std::optional<Match>* found) {
  const std::uint64_t start = in_.Offset();
  name.clear();
  FieldHash hash;
  bool named = false;
  std::size_t fields = 0;
  const Status s = ReadRecord(
      [&](int field, std::string_view piece, bool last) {
        // A match's name is hashed from what was gathered, which then is all of it.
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
    *found = Match{start, in_.Offset() - start, hash.Value()};
  }
  return s;
}

bool RecordReader::NextLine(std::uint64_t from) {
  in_.Seek(from);
  for (;;) {
    if (in_.AtEnd()) return false;
    const auto* lf =
        static_cast<const char*>(std::memchr(in_.Data() + in_.Pos(), '\n', in_.End() - in_.Pos()));
    if (lf != nullptr) {
      in_.MoveTo(static_cast<std::size_t>(lf - in_.Data()) + 1);
      return true;
    }
    in_.MoveTo(in_.End());
  }
}

}  // namespace RecordScanner
