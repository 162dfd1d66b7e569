// Many programs on one data.csv at once, each in one role, for a bounded time:
//   qiro_stress save <id> <seconds> [find]
//                                     saves records of its own until then, with find searching
//                                     for each one after it is saved; prints "saved <n>"; a save
//                                     refused as busy is tried again with the same record
//   qiro_stress fail <seconds>        saves that a file-size limit cuts short, so that each is
//                                     rolled back; prints "failed <n>" (POSIX only)
//   qiro_stress search <seconds>      searches the names of those saves and of saver 1; any
//                                     record it is given must be one that was saved
//   qiro_stress check <id>=<n>...     every record in the file whole, each saver's n records in
//                                     the order it saved them, none lost and no other
// A save or search refused because the lock was not had within its wait is an allowed outcome
// under load (a waiting lock is not served in turn), so long as it keeps nothing; a role that
// is refused for more than half the run fails.
// Every record has the same field lengths and fields that follow from its name, so a record
// joined from the start of one save and the end of another still reads as a record, and shows.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "address_file.h"
#include "file_io.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

// "S<id>-<seq>" for a saver's records, "F0-<k>" for the ten names of the saves cut short.
std::string Name(char kind, int id, long seq) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%d-%09ld", kind, id, seq);
  return name;
}

AddressRecord RecordOf(const std::string& name) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  char postal[16];
  std::snprintf(postal, sizeof postal, "%08x", static_cast<unsigned>(hash));
  return {name, postal, "P" + name, "A" + name + "\r\n" + postal};
}

std::string Bytes(const AddressRecord& r) {
  return AddressFile::StoredRecord(r.Name, r.PostalCode, r.Phone, r.Address);
}

using Clock = std::chrono::steady_clock;

Clock::duration Run(const char* seconds) {
  return std::chrono::milliseconds(static_cast<long>(std::atof(seconds) * 1000));
}

// The time a role spends refused, from its first refusal to its next success. Counting refusals
// would not do: while a wait given up still waits, every later try is refused at once, hundreds
// a second, and a burst of them costs a role little. A lock that is never let go keeps a role
// refused from its first try to the end of the run; load keeps it refused for well under half.
class Refusals {
 public:
  void Refused(Clock::time_point tried) {
    ++count_;
    if (!since_) since_ = tried;
  }
  void Succeeded() {
    if (since_) total_ += Clock::now() - *since_;
    since_.reset();
  }
  // Prints the figures after what; true when the role was refused for at most half of run.
  bool Within(const char* what, Clock::duration run) {
    Succeeded();
    const auto ms = [](Clock::duration d) {
      return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    std::printf("%srefused as busy %ld times, for %ld ms of %ld ms allowed\n", what, count_,
                ms(total_), ms(run / 2));
    return total_ <= run / 2;
  }

 private:
  long count_ = 0;
  std::optional<Clock::time_point> since_;
  Clock::duration total_{};
};

bool Busy(const AddressFileError& e, FileIo::Action action) {
  return e.what() == FileIo::BusyMessage(AddressFile::kFileName, action);
}

int Save(int id, Clock::duration run, bool find) {
  const Clock::time_point until = Clock::now() + run;
  long saved = 0;
  Refusals refusals;
  try {
    while (Clock::now() < until) {
      const AddressRecord record = RecordOf(Name('S', id, saved));
      Clock::time_point tried = Clock::now();
      try {
        AddressFile::AppendRecord(record);
      } catch (const AddressFileError& e) {
        if (!Busy(e, FileIo::Action::kWrite)) throw;
        // Saved again under the same name: had the refused one been kept, the check finds two.
        refusals.Refused(tried);
        continue;
      }
      refusals.Succeeded();
      ++saved;
      if (!find) continue;
      tried = Clock::now();
      try {
        if (AddressFile::FindByName(record.Name) != record) {
          std::printf("saver %d: save %ld not found after it returned\n", id, saved - 1);
          return 1;
        }
        refusals.Succeeded();
      } catch (const AddressFileError& e) {
        if (!Busy(e, FileIo::Action::kRead)) throw;
        refusals.Refused(tried);
      }
    }
  } catch (const AddressFileError& e) {
    std::printf("saver %d: save %ld failed: %s\n", id, saved, e.what());
    return 1;
  }
  std::printf("saved %ld\n", saved);
  return refusals.Within("", run) ? 0 : 1;
}

#ifndef _WIN32
int Fail(Clock::time_point until) {
  signal(SIGXFSZ, SIG_IGN);
  std::mt19937 random(12);
  const std::size_t length = Bytes(RecordOf(Name('F', 0, 0))).size();
  long failed = 0;
  long saved = 0;
  while (Clock::now() < until) {
    struct stat st {};
    if (stat(AddressFile::kFileName, &st) != 0) st.st_size = 0;
    // The soft limit alone moves; cut anywhere from the first byte to the last.
    const rlimit limit{static_cast<rlim_t>(st.st_size) + 1 + random() % (length - 1),
                       RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      AddressFile::AppendRecord(RecordOf(Name('F', 0, failed % 10)));
      ++saved;  // another saver grew the file first: this one fits whole
    } catch (const AddressFileError&) {
      ++failed;
    }
  }
  // A save that fitted is a saved record: checking would find it. Never let one fit.
  std::printf("failed %ld\n", failed);
  return saved == 0 ? 0 : 1;
}
#endif

int Search(Clock::duration run) {
  const Clock::time_point until = Clock::now() + run;
  std::mt19937 random(static_cast<unsigned>(std::random_device{}()));
  long searches = 0;
  long found = 0;
  long torn = 0;
  Refusals refusals;
  try {
    while (Clock::now() < until) {
      const bool rolled_back = searches % 2 == 0;
      const std::string name =
          rolled_back ? Name('F', 0, searches / 2 % 10) : Name('S', 1, random() % 2000);
      std::optional<AddressRecord> record;
      const Clock::time_point tried = Clock::now();
      try {
        record = AddressFile::FindByName(name);
        refusals.Succeeded();
      } catch (const AddressFileError& e) {
        if (!Busy(e, FileIo::Action::kRead)) throw;
        refusals.Refused(tried);
      }
      ++searches;
      if (!record) continue;
      ++found;
      if (rolled_back || *record != RecordOf(name)) {
        if (++torn <= 5) {
          std::printf("torn: searched %s, got \"%s\",\"%s\",\"%s\",\"%s\"\n", name.c_str(),
                      record->Name.c_str(), record->PostalCode.c_str(), record->Phone.c_str(),
                      record->Address.c_str());
        }
      }
    }
  } catch (const AddressFileError& e) {
    std::printf("search failed: %s\n", e.what());
    return 1;
  }
  std::printf("searched %ld found %ld torn %ld ", searches, found, torn);
  const bool within = refusals.Within("", run);
  return torn == 0 && within ? 0 : 1;
}

int Check(int argc, char** argv) {
  std::map<int, long> expected;
  for (int i = 0; i < argc; ++i) {
    expected[std::atoi(argv[i])] = std::atol(std::strchr(argv[i], '=') + 1);
  }
  std::ifstream in(AddressFile::kFileName, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  std::map<int, long> next;
  long records = 0;
  long turns = 0;  // places where the next record is another saver's
  int last = -1;
  std::size_t at = 0;
  const std::size_t length = Bytes(RecordOf(Name('S', 1, 0))).size();
  while (at < file.size()) {
    const std::string_view here = std::string_view(file).substr(at, length);
    const int id = here.size() > 2 && here[1] == 'S' ? std::atoi(file.c_str() + at + 2) : -1;
    if (id < 0 || expected.count(id) == 0 || here != Bytes(RecordOf(Name('S', id, next[id])))) {
      std::printf(
          "at byte %zu, after %ld whole records, a torn, foreign or unordered one "
          "(saver %d's record %ld was due): %.*s\n",
          at, records, id, id < 0 ? 0 : next[id], static_cast<int>(here.size()), here.data());
      return 1;
    }
    ++next[id];
    ++records;
    turns += last != -1 && id != last;
    last = id;
    at += length;
  }
  int status = 0;
  for (const auto& [id, count] : expected) {
    if (next[id] != count) {
      std::printf("saver %d: %ld records saved, %ld in the file\n", id, count, next[id]);
      status = 1;
    }
  }
  std::printf("%ld records, every one whole, none lost; the saver changes %ld times\n", records,
              turns);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view role = argc > 1 ? argv[1] : "";
  if (role == "save" && (argc == 4 || (argc == 5 && std::string_view(argv[4]) == "find"))) {
    return Save(std::atoi(argv[2]), Run(argv[3]), argc == 5);
  }
#ifndef _WIN32
  if (role == "fail" && argc == 3) return Fail(Clock::now() + Run(argv[2]));
#endif
  if (role == "search" && argc == 3) return Search(Run(argv[2]));
  if (role == "check") return Check(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: qiro_stress save <id> <seconds> [find] | fail <seconds> |"
               " search <seconds> | check <id>=<count>...\n");
  return 2;
}
