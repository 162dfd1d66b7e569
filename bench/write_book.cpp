// Writes a generated book and prints its searched name, in UTF-8:
//   qiro_write_book DIR ENTRIES [SHAPE|saved_often]
// leaving beside it what the benchmark reads back. A grown book already whole in DIR, of this
// generator and size, is kept as it is: growing one takes minutes. saved_often is the trap book
// of that name, ENTRIES rows long.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "book.h"

int main(int argc, char** argv) {
  const std::string shape_name = argc > 3 ? argv[3] : "bulk";
  const bool saved_often = shape_name == TrapName(Trap::kSavedOften);
  std::optional<Shape> shape;
  std::string names;
  for (const Shape s : kShapes) {
    if (shape_name == ShapeName(s)) shape = s;
    names += std::string(names.empty() ? "" : "|") + ShapeName(s);
  }
  if ((argc != 3 && argc != 4) || (!shape && !saved_often)) {
    std::fprintf(stderr, "usage: %s DIR ENTRIES [%s|%s]\n", argv[0], names.c_str(),
                 TrapName(Trap::kSavedOften));
    return 2;
  }
  try {
    // Absolute, since the first saves are made from inside the folder.
    const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    const std::size_t entries = std::stoul(argv[2]);
    if (shape == Shape::kGrown) {
      if (const std::optional<Book> kept = KeptBook(dir); kept && kept->entries == entries) {
        std::printf("%s\n", kept->key.c_str());
        return 0;
      }
    }
    std::filesystem::remove(dir / "book.txt");
    const Book book =
        saved_often ? WriteSavedOftenBook(dir, entries) : WriteBook(dir, entries, *shape);
    KeepBook(book);
    std::printf("%s\n", book.key.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
