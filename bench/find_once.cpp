// One search as a whole process: looks NAME up in ./data.csv and prints the entry found,
// its fields separated by tabs. Exits 0 when found, 1 when not, 2 when the file cannot be read.
#include <cstdio>
#include <exception>

#include "address_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
    return 2;
  }
  try {
    const auto found = AddressFile::FindByName(argv[1]);
    if (!found) return 1;
    std::printf("%s\t%s\t%s\t%s\n", found->Name.c_str(), found->PostalCode.c_str(),
                found->Phone.c_str(), found->Address.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}
