// Grows a book one save at a time, as a real data.csv grows:
//   qiro_grow_book DIR ENTRIES
// and leaves what the benchmark reads back beside it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "book.h"

// The book needs no durability: each save's fdatasync returns at once, so that a million saves
// take a minute and not most of an hour. Every other step of each save is the program's own.
extern "C" int fdatasync(int) { return 0; }

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR ENTRIES\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::remove(std::filesystem::path(argv[1]) / "book.txt");
    KeepBook(WriteBook(argv[1], std::stoul(argv[2]), Shape::kGrown));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
