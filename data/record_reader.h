#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cp932_key.h"
#include "scan_buffer.h"

// The careful path: data.csv's records read byte by byte, in any layout a spreadsheet writes.
namespace RecordScanner {

// What identifies a record's stored bytes without keeping them: its length and a hash of its
// fields' texts, each closed by its length.
struct Match {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;  // up to and with its CR LF, or to the end of the file
  std::uint64_t hash = 0;
};

// Hashes texts as they come in pieces.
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

// Where a bare field's text in p ends within n bytes (a comma, CR, LF or quote), or n.
std::size_t BareEnd(const char* p, std::size_t n);

// Reads records at the buffer's position, refilling it as a record crosses its end: quoted
// fields with `""` for a quote, bare fields, LF or CR LF, empty lines, columns after the fourth.
class RecordReader {
 public:
  enum class Status { kOk, kBad };

  explicit RecordReader(ScanBuffer& in) : in_(in) {}

  // Reads one record in any layout a spreadsheet writes, or one empty line
  // (*fields is then 0). on_piece(field, text, last) gets the text of each of the first four
  // fields in pieces, then an empty one with last set. Fields past the fourth (a column a user
  // added) are not given, but read by the same rules, so damage in them is damage still.
  template <class OnPiece>
  Status ReadRecord(OnPiece on_piece, std::size_t* fields) {
    *fields = 0;
    int c = in_.Peek();
    if (c == '\n' || c == '\r') return LineEnd();
    const auto ignore = [](int, std::string_view, bool) {};
    for (std::size_t i = 0;; ++i) {
      const int field = static_cast<int>(i);
      Status s;
      if (in_.Peek() == '"') {
        in_.Advance(1);
        s = i < 4 ? Quoted(field, on_piece) : Quoted(field, ignore);
        if (s == Status::kOk) s = AfterQuote();
      } else {
        s = i < 4 ? Bare(field, on_piece) : Bare(field, ignore);
      }
      if (s != Status::kOk) return s;
      *fields = i + 1;
      c = in_.Peek();
      if (c == -1) return Status::kOk;
      if (c != ',') return LineEnd();
      in_.Advance(1);
    }
  }

  // Reads the record at the position, a sure record start, and sets *found to it when it reads
  // and is named key. The name is gathered up to one byte more than the key; only a match's
  // fields are hashed, and the other fields only skipped.
  Status ReadNamed(const Cp932::Key& key, std::string& name, std::optional<Match>* found);

  // Moves to the start of the first line after `from`, seeking back if need be; false at the
  // end of the file.
  bool NextLine(std::uint64_t from);

 private:
  // A quoted field after its opening quote: "" stands for one quote. Inside it, a line that
  // begins with `",` or `"",` marks the record as damaged: a save after a field cut off at the
  // end of a line always starts that way, and so can never be read as a continuation. Pieces go
  // to on_piece before the next Peek, which may refill the buffer under them.
  template <class OnPiece>
  Status Quoted(int field, OnPiece& on_piece) {
    char before = '"';
    bool line_began_with_pair = false;
    for (;;) {
      if (in_.AtEnd()) return Status::kBad;  // cut off
      const char* from = in_.Data() + in_.Pos();
      const std::size_t left = in_.End() - in_.Pos();
      const auto* quote = static_cast<const char*>(std::memchr(from, '"', left));
      const std::size_t len = quote != nullptr ? static_cast<std::size_t>(quote - from) : left;
      if (line_began_with_pair && len > 0 && from[0] == ',') return Status::kBad;
      line_began_with_pair = false;
      on_piece(field, std::string_view(from, len), false);
      if (len > 0) before = from[len - 1];
      in_.Advance(len);
      if (quote == nullptr) continue;
      in_.Advance(1);
      const int after = in_.Peek();
      if (after != '"') {
        if (before == '\n' && after == ',') return Status::kBad;
        on_piece(field, std::string_view(), true);
        return Status::kOk;
      }
      in_.Advance(1);
      on_piece(field, std::string_view("\""), false);
      line_began_with_pair = before == '\n';
      before = '"';
    }
  }

  // An unquoted field runs, as it stands, to the next comma or line end.
  template <class OnPiece>
  Status Bare(int field, OnPiece& on_piece) {
    for (;;) {
      if (in_.AtEnd()) {
        on_piece(field, std::string_view(), true);
        return Status::kOk;
      }
      const std::size_t pos = in_.Pos();
      const std::size_t i = pos + BareEnd(in_.Data() + pos, in_.End() - pos);
      on_piece(field, std::string_view(in_.Data() + pos, i - pos), false);
      const bool stopped = i < in_.End();
      in_.MoveTo(i);
      if (stopped) {
        if (in_.Data()[i] == '"') return Status::kBad;
        on_piece(field, std::string_view(), true);
        return Status::kOk;
      }
    }
  }

  // After a closing quote: the separator, the line end or the end of the file.
  Status AfterQuote() {
    const int c = in_.Peek();
    return c == ',' || c == '\n' || c == '\r' || c == -1 ? Status::kOk : Status::kBad;
  }

  // LF or CR LF; a CR at the very end of the file too.
  Status LineEnd() {
    const int c = in_.Peek();
    if (c == '\n') {
      in_.Advance(1);
      return Status::kOk;
    }
    if (c != '\r') return Status::kBad;
    in_.Advance(1);
    const int lf = in_.Peek();
    if (lf == -1) return Status::kOk;
    if (lf != '\n') return Status::kBad;
    in_.Advance(1);
    return Status::kOk;
  }

  ScanBuffer& in_;
};

}  // namespace RecordScanner
