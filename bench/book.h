#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A generated address book: dir/data.csv as the program writes it.
struct Book {
  std::filesystem::path dir;
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
  std::size_t largest_record = 0;  // in stored bytes
  std::string key;                 // the last record's name, also stored once in the middle
};

// Writes a book of Japanese entries to dir/data.csv, the same for the same arguments: about 1
// in 50 names repeated, about 1 in 10 addresses on two lines holding a comma, and the last
// record's address grown to at least long_address bytes. The first records go through
// AppendRecord and the rest must match its layout byte for byte; throws if not.
Book WriteBook(const std::filesystem::path& dir, std::size_t entries, std::size_t long_address = 0);
