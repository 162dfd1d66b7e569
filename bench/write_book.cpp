// Writes a generated book and prints its searched name, in UTF-8:
//   qiro_write_book DIR ENTRIES [bulk|grown|sheet|excel|half_sheet]
// leaving beside it what the benchmark reads back.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "book.h"

int main(int argc, char** argv) {
  const std::string shape_name = argc > 3 ? argv[3] : "bulk";
  Shape shape = Shape::kBulk;
  for (const Shape s :
       {Shape::kBulk, Shape::kGrown, Shape::kSheet, Shape::kExcel, Shape::kHalfSheet}) {
    if (shape_name == ShapeName(s)) shape = s;
  }
  if ((argc != 3 && argc != 4) || shape_name != ShapeName(shape)) {
    std::fprintf(stderr, "usage: %s DIR ENTRIES [bulk|grown|sheet|excel|half_sheet]\n", argv[0]);
    return 2;
  }
  try {
    // Absolute, since the first saves are made from inside the folder.
    const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::filesystem::remove(dir / "book.txt");
    const Book book = WriteBook(dir, std::stoul(argv[2]), shape);
    KeepBook(book);
    std::printf("%s\n", book.key.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
