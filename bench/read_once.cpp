// A process that only reads FILE through a page-aligned buffer of the search's size: the floor
// of one search as a whole process.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "record_scanner.h"

int main(int argc, char** argv) {
  constexpr std::size_t kPage = 4096;
  alignas(kPage) static char buffer[RecordScanner::kBufferSize];
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
  }
  ::close(fd);
  return got == 0 ? 0 : 2;
}
