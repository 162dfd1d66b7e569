#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// How a book came to be on disk; each holds the same generated entries.
enum class Shape {
  kBulk,       // written in one go, as the program's own records
  kGrown,      // one AppendRecord for each entry, as a real data.csv grows
  kSheet,      // saved again by a spreadsheet: quoted only where needed, LF, "" for a quote
  kExcel,      // the same with CR LF rows, as Excel writes them, and LF inside cells
  kHalfSheet,  // the first half as kSheet, the rest appended by QIRO in its own rows
  // Calc's save with every text cell quoted: a number bare, an empty cell "", a quote twice
  kCalcDoubled,
  kSheetRomaji,   // as kSheet, the names in romaji: a name's first bytes are common letters
  kHalfSheetOld,  // as kHalfSheet, the key saved only in the spreadsheet's half
};

inline constexpr Shape kShapes[] = {Shape::kBulk,        Shape::kGrown,       Shape::kSheet,
                                    Shape::kExcel,       Shape::kHalfSheet,   Shape::kCalcDoubled,
                                    Shape::kSheetRomaji, Shape::kHalfSheetOld};

const char* ShapeName(Shape shape);

// Bumped whenever the generated entries or a shape's bytes change, so that kept books are not
// reused.
inline constexpr int kGeneratorVersion = 2;

// A generated address book: dir/data.csv.
struct Book {
  std::filesystem::path dir;
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
  std::size_t largest_record = 0;  // in stored bytes
  // The name searched: the last record's, also stored once in the middle; in kHalfSheetOld the
  // middle record's alone.
  std::string key;
};

// Writes a book of Japanese entries to dir/data.csv, the same for the same arguments: about 1
// in 50 names repeated, about 1 in 10 addresses on two lines holding a comma, and the last
// record's address grown to at least long_address bytes. The first records go through
// AppendRecord and the rest must match its layout byte for byte; throws if not.
Book WriteBook(const std::filesystem::path& dir, std::size_t entries, std::size_t long_address = 0);

// The same entries in another shape. kSheet is what LibreOffice Calc writes when it saves the
// book as CSV quoting only where needed, with about 1 in 64 addresses also holding a word in
// double quotes, which only a spreadsheet can save. kCalcDoubled quotes every text cell, with 1
// in 8 addresses holding the quoted word, 1 in 8 phones left empty and 1 in 4 postal codes
// typed without the dash, a number to Calc. kGrown takes one save per entry: minutes for a
// million.
Book WriteBook(const std::filesystem::path& dir, std::size_t entries, Shape shape);

// Books built to catch a search that falls off its fast path, of about `bytes` bytes of romaji
// rows, bare but where said otherwise, in 256 KiB buffers (the search's own).
enum class Trap {
  kAbsentAtBufferEnds,   // an absent key; every buffer ends inside a bare name that begins as it
  kLikeKeyAtBufferEnds,  // every buffer ends inside a quoted name that begins as the key
  kLongKeyOfLines,       // a key of 1,000 rows of the book, each row the same
  // Of QIRO's own quoted rows, what only the records read in turn find:
  kCommaName,        // a name beginning with a comma, last in the book
  kBareAfterQuoted,  // the name quoted in the middle, then bare in the last row
  kSavedOften,       // the name saved again in every other row
};

const char* TrapName(Trap trap);

// key is left empty for a key the book does not hold; book.key is then the key to look for.
Book WriteTrapBook(const std::filesystem::path& dir, std::uint64_t bytes, Trap trap);

// The kSavedOften book by its count of rows, for a whole process beside the other shapes.
Book WriteSavedOftenBook(const std::filesystem::path& dir, std::size_t rows);

// The book a previous run left in dir if it is whole and of this generator, or nothing.
std::optional<Book> KeptBook(const std::filesystem::path& dir);

// Writes what KeptBook reads back, once the book in dir is whole.
void KeepBook(const Book& book);
