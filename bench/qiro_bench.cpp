// Speed and memory of the address file on generated books, against a plain read of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "address_file.h"
#include "book.h"
#include "heap_counter.h"
#include "in_dir.h"
#include "measure.h"
#include "record_scanner.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kPage = 4096;

// Where grown books are kept between runs: growing one save at a time takes minutes.
fs::path KeptBooksDir() {
  if (const char* dir = std::getenv("QIRO_BENCH_CACHE"); dir != nullptr && *dir != '\0') return dir;
  if (const char* dir = std::getenv("XDG_CACHE_HOME"); dir != nullptr && *dir != '\0') {
    return fs::path(dir) / "qiro-bench";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : fs::temp_directory_path().c_str()) / ".cache" /
         "qiro-bench";
}

// The books of this run, each written once on first use into a folder removed at exit; grown
// books are kept, and searched where they were grown, since a copy would be written in one go.
class Books {
 public:
  Books() {
    std::string pattern = (fs::temp_directory_path() / "qiro-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    root_ = pattern;
  }
  ~Books() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Books(const Books&) = delete;
  Books& operator=(const Books&) = delete;

  const Book& GetTrap(std::uint64_t bytes, Trap trap) {
    const auto key = std::make_pair(bytes, trap);
    auto it = traps_.find(key);
    if (it == traps_.end()) {
      const std::string name = std::string(TrapName(trap)) + "-" + std::to_string(bytes);
      it = traps_.emplace(key, WriteTrapBook(root_ / name, bytes, trap)).first;
    }
    return it->second;
  }

  const Book& Get(std::size_t entries, std::size_t long_address = 0, Shape shape = Shape::kBulk) {
    const auto key = std::make_tuple(entries, long_address, shape);
    auto it = books_.find(key);
    if (it == books_.end()) {
      const std::string name = std::string(ShapeName(shape)) + "-" + std::to_string(entries) + "-" +
                               std::to_string(long_address);
      it = books_.emplace(key, Write(name, entries, long_address, shape)).first;
    }
    return it->second;
  }

  // Empty when every tier finds in the book the record the careful path finds, or else which
  // tier does not; searched once a book, untimed.
  const std::string& Disagreement(const Book& book) {
    const auto [it, added] = checked_.try_emplace(book.dir.string());
    if (added) it->second = TiersDisagree(book);
    return it->second;
  }

 private:
  static std::string TiersDisagree(const Book& book) {
    InDir in_dir(book.dir);
    const RecordScanner::Tier before = RecordScanner::UseTier(RecordScanner::kBytes);
    const auto careful = AddressFile::FindByName(book.key);
    std::string fault;
    for (const RecordScanner::Tier& tier : RecordScanner::SupportedTiers()) {
      RecordScanner::UseTier(tier);
      if (AddressFile::FindByName(book.key) != careful) {
        fault += std::string(fault.empty() ? "" : ", ") + tier.name;
      }
    }
    RecordScanner::UseTier(before);
    if (fault.empty()) return fault;
    fault += " found another record than the careful path in " + book.dir.string();
    std::fprintf(stderr, "%s\n", fault.c_str());
    return fault;
  }

  Book Write(const std::string& name, std::size_t entries, std::size_t long_address, Shape shape) {
    if (shape == Shape::kBulk) return WriteBook(root_ / name, entries, long_address);
    if (shape != Shape::kGrown) return WriteBook(root_ / name, entries, shape);
    const fs::path dir = KeptBooksDir() / ("grown-" + std::to_string(entries) + "-v" +
                                           std::to_string(kGeneratorVersion));
    if (std::optional<Book> kept = KeptBook(dir)) return *kept;
    std::fprintf(stderr, "Growing %zu entries one save at a time in %s, kept for later runs\n",
                 entries, dir.c_str());
    const std::string writer =
        (fs::read_symlink("/proc/self/exe").parent_path() / "qiro_write_book").string();
    const std::string count = std::to_string(entries);
    const std::string where = dir.string();
    char* const args[] = {const_cast<char*>(writer.c_str()), const_cast<char*>(where.c_str()),
                          const_cast<char*>(count.c_str()), const_cast<char*>("grown"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int status = 0;
    const bool grew =
        ::posix_spawn(&child, writer.c_str(), &actions, nullptr, args, environ) == 0 &&
        ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!grew) throw std::runtime_error("cannot grow a book with " + writer);
    std::optional<Book> grown = KeptBook(dir);
    if (!grown) throw std::runtime_error("no whole book in " + where);
    return *grown;
  }

  fs::path root_;
  std::map<std::tuple<std::size_t, std::size_t, Shape>, Book> books_;
  std::map<std::pair<std::uint64_t, Trap>, Book> traps_;
  std::map<std::string, std::string> checked_;
};

Books* books = nullptr;

constexpr Trap kTraps[] = {Trap::kAbsentAtBufferEnds, Trap::kLikeKeyAtBufferEnds,
                           Trap::kLongKeyOfLines,     Trap::kSavedOften,
                           Trap::kCommaName,          Trap::kBareAfterQuoted};

// A line "Name:   123 kB" of /proc/self/status, in bytes; -1 when there is none.
double StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kib;
  while (status >> key) {
    if (key == name && status >> kib) return kib * 1024;
    status.ignore(1 << 10, '\n');
  }
  return -1;
}

// Lets VmHWM start again from the current resident size.
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

benchmark::Counter Bytes(double value) {
  return benchmark::Counter(value, benchmark::Counter::kDefaults,
                            benchmark::Counter::OneK::kIs1024);
}

// A page-aligned buffer, the fastest case of the system's copy.
class ReadBuffer {
 public:
  ReadBuffer() : storage_(new char[kReadBlock + kPage]) {}
  char* get() const {
    return storage_.get() + (kPage - reinterpret_cast<std::uintptr_t>(storage_.get()) % kPage);
  }

 private:
  std::unique_ptr<char[]> storage_;
};

// Reads the whole file as a search must, and nothing more; false if it cannot be opened.
bool ReadOnce(const std::string& path, char* buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (::read(fd, buffer, kReadBlock) > 0) {
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer);
  return true;
}

void ReadFloor(benchmark::State& state) {
  const Book& book = books->Get(static_cast<std::size_t>(state.range(0)),
                                static_cast<std::size_t>(state.range(1)));
  const std::string path = (book.dir / AddressFile::kFileName).string();
  const ReadBuffer buffer;
  for (auto _ : state) {
    if (!ReadOnce(path, buffer.get())) {
      state.SkipWithError("cannot open the book");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.bytes));
  state.counters["file"] = Bytes(static_cast<double>(book.bytes));
}

void FindByName(benchmark::State& state) {
  const Book& book = books->Get(static_cast<std::size_t>(state.range(0)),
                                static_cast<std::size_t>(state.range(1)));
  InDir in_dir(book.dir);

  // One call on its own first: the check that it finds the last record, and the cross-check
  // of the heap count through the peak resident size, with free heap pages given back first
  // so that what the call touches shows.
  ::malloc_trim(0);
  const bool can_reset = ResetPeakResident();
  const double resident = StatusBytes("VmRSS:");
  const auto first = AddressFile::FindByName(book.key);
  const double resident_peak = StatusBytes("VmHWM:");
  if (!first || first->Name != book.key) {
    state.SkipWithError("the searched name was not found");
    return;
  }
  if (const std::string& fault = books->Disagreement(book); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }

  std::size_t heap_peak = 0;
  for (auto _ : state) {
    HeapCounter::ResetPeak();
    const std::size_t before = HeapCounter::Live();
    auto found = AddressFile::FindByName(book.key);
    benchmark::DoNotOptimize(found);
    heap_peak = std::max(heap_peak, HeapCounter::Peak() - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.bytes));
  state.counters["file"] = Bytes(static_cast<double>(book.bytes));
  state.counters["largest_rec"] = Bytes(static_cast<double>(book.largest_record));
  // What the search must hand back: the found record's texts in UTF-8.
  state.counters["found"] = Bytes(static_cast<double>(
      first->Name.size() + first->PostalCode.size() + first->Phone.size() + first->Address.size()));
  state.counters["heap_peak"] = Bytes(static_cast<double>(heap_peak));
  if (can_reset && resident >= 0 && resident_peak >= 0) {
    state.counters["rss_peak"] = Bytes(resident_peak - resident);
  }
}

// Searches for key with the current tier against a read of the book's file just before or
// after it, in turn, as the median of the pairs' ratios: what the machine's other load does to
// both cancels.
void Pairs(benchmark::State& state, const Book& book, const std::string& key) {
  const std::string path = AddressFile::kFileName;
  const ReadBuffer buffer;
  using Clock = std::chrono::steady_clock;
  std::vector<double> floors, searches, ratios;
  bool floor_first = true;
  for (auto _ : state) {
    double floor = 0, search = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_floor = (turn == 0) == floor_first;
      const auto start = Clock::now();
      if (is_floor) {
        ReadOnce(path, buffer.get());
      } else {
        auto found = AddressFile::FindByName(key);
        benchmark::DoNotOptimize(found);
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      (is_floor ? floor : search) = seconds;
    }
    floor_first = !floor_first;
    state.SetIterationTime(search);
    floors.push_back(floor);
    searches.push_back(search);
    ratios.push_back(search / floor);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.bytes));
  state.counters["file"] = Bytes(static_cast<double>(book.bytes));
  state.counters["floor_ms"] = Quantile(floors, 0.5) * 1e3;
  state.counters["search_ms"] = Quantile(searches, 0.5) * 1e3;
  state.counters["x_floor"] = Quantile(ratios, 0.5);
  state.counters["x_q1"] = Quantile(ratios, 0.25);
  state.counters["x_q3"] = Quantile(ratios, 0.75);
}

// One search with the given tier for the book's last name, paired with reads.
void PairedSearch(benchmark::State& state, RecordScanner::Tier tier, Shape shape) {
  const Book& book = books->Get(static_cast<std::size_t>(state.range(0)), 0, shape);
  if (const std::string& fault = books->Disagreement(book); !fault.empty()) {
    state.SkipWithError(fault.c_str());
    return;
  }
  InDir in_dir(book.dir);
  const RecordScanner::Tier before = RecordScanner::UseTier(tier);
  const auto first = AddressFile::FindByName(book.key);
  if (!first || first->Name != book.key) {
    RecordScanner::UseTier(before);
    state.SkipWithError("the searched name was not found");
    return;
  }
  Pairs(state, book, book.key);
  RecordScanner::UseTier(before);
}

// The same on a trap book of range(0) MiB, whatever the search finds.
void PairedTrap(benchmark::State& state, RecordScanner::Tier tier, Trap trap) {
  const Book& book = books->GetTrap(static_cast<std::uint64_t>(state.range(0)) << 20, trap);
  InDir in_dir(book.dir);
  const RecordScanner::Tier before = RecordScanner::UseTier(tier);
  Pairs(state, book, book.key);
  RecordScanner::UseTier(before);
}

// Times each append alone. The file goes back to its old length now and then, untimed, so
// that every append meets about the same file.
void AppendRecord(benchmark::State& state) {
  constexpr int kRestoreEvery = 256;
  const Book& book = books->Get(static_cast<std::size_t>(state.range(0)));
  InDir in_dir(book.dir);
  const AddressRecord record{"山田　太郎", "100-0005", "090-1234-5678",
                             "東京都千代田区丸の内1-2-3\r\nサンハイツ, 203号室"};
  int since_restore = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    AddressFile::AppendRecord(record);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    if (++since_restore == kRestoreEvery) {
      fs::resize_file(AddressFile::kFileName, book.bytes);
      since_restore = 0;
    }
  }
  fs::resize_file(AddressFile::kFileName, book.bytes);
}

// The console table, then each benchmark's median time as a multiple of its floor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (const auto ratio = run.counters.find("x_floor"); ratio != run.counters.end()) {
        AddPaired(run);
        continue;
      }
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      args_[name] = run.run_name.args;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        medians_[name] = seconds;
        times_[name];
      } else {
        times_[name].push_back(seconds);
      }
      const auto peak = run.counters.find("heap_peak");
      const auto largest = run.counters.find("largest_rec");
      const auto found = run.counters.find("found");
      if (peak != run.counters.end() && largest != run.counters.end() &&
          found != run.counters.end()) {
        memory_[name] = {peak->second.value, largest->second.value, found->second.value};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\nMedian time against the floor:\n");
    for (const auto& [name, times] : times_) {
      const std::string floor = Floor(name, args_[name]);
      if (floor.empty() || times_.count(floor) == 0) continue;
      const double t = Median(name);
      const bool small = t < 1e-3;
      std::fprintf(out, "  %-30s %10.3f %s  = %6.2f x %s\n", name.c_str(), t * (small ? 1e6 : 1e3),
                   small ? "us" : "ms", t / Median(floor), floor.c_str());
    }
    if (!memory_.empty()) {
      std::fprintf(out,
                   "\nPeak heap growth of one search, beyond the largest record as stored and "
                   "beyond the record found, in UTF-8:\n");
    }
    for (const auto& [name, memory] : memory_) {
      const auto [peak, largest, found] = memory;
      std::fprintf(out, "  %-30s %10.1f KiB  = %.1f KiB + %.1f KiB  = %.1f KiB found + %.1f KiB\n",
                   name.c_str(), peak / 1024, largest / 1024, (peak - largest) / 1024, found / 1024,
                   (peak - found) / 1024);
    }
    PrintPaired(out);
    std::fflush(out);
  }

 private:
  struct Paired {
    double floor_ms, search_ms, ratio, q1, q3;
    std::int64_t pairs;
  };

  // "FindByName/<tier>/<shape>" with the entries as its argument.
  void AddPaired(const Run& run) {
    const std::string& name = run.run_name.function_name;
    const std::size_t shape_at = name.rfind('/');
    const std::size_t tier_at = name.find('/');
    const std::string tier = name.substr(tier_at + 1, shape_at - tier_at - 1);
    const std::string shape = name.substr(shape_at + 1);
    const std::int64_t entries = std::stoll(run.run_name.args);
    if (std::find(tiers_.begin(), tiers_.end(), tier) == tiers_.end()) tiers_.push_back(tier);
    if (std::find(shapes_.begin(), shapes_.end(), shape) == shapes_.end()) {
      shapes_.push_back(shape);
    }
    std::vector<std::int64_t>& sizes = sizes_[shape];
    if (std::find(sizes.begin(), sizes.end(), entries) == sizes.end()) {
      sizes.push_back(entries);
      std::sort(sizes.begin(), sizes.end());
    }
    const auto counter = [&run](const char* key) { return run.counters.at(key).value; };
    paired_[{tier, shape, entries}] = {counter("floor_ms"), counter("search_ms"),
                                       counter("x_floor"),  counter("x_q1"),
                                       counter("x_q3"),     run.iterations};
    sizes_mb_[{shape, entries}] = counter("file") / 1e6;
  }

  // One Markdown table a shape: the floor, then each tier's median ratio and its quartiles.
  void PrintPaired(std::FILE* out) const {
    if (paired_.empty()) return;
    std::fprintf(out,
                 "\nEach search against a read of the file beside it, median of the pairs' "
                 "ratios (quartiles):\n");
    for (const std::string& shape : shapes_) {
      std::string head = "| " + shape + " |", rule = "|---|", floor = "| read floor |";
      // A trap book's size is in MiB.
      bool trap = false;
      for (const Trap t : kTraps) trap = trap || shape == TrapName(t);
      for (const std::int64_t entries : sizes_.at(shape)) {
        head += ' ';
        head += Grouped(entries) + (trap ? " MiB |" : " entries |");
        rule += "---|";
        std::vector<double> floors;
        for (const std::string& tier : tiers_) {
          const auto it = paired_.find({tier, shape, entries});
          if (it != paired_.end()) floors.push_back(it->second.floor_ms);
        }
        floor += floors.empty() ? " |"
                                : Format(" %.3g ms, %.3g MB |", Quantile(floors, 0.5),
                                         sizes_mb_.at({shape, entries}));
      }
      std::fprintf(out, "\n%s\n%s\n%s\n", head.c_str(), rule.c_str(), floor.c_str());
      for (const std::string& tier : tiers_) {
        std::string row = "| " + tier + " |";
        bool any = false;
        for (const std::int64_t entries : sizes_.at(shape)) {
          any = any || paired_.count({tier, shape, entries}) != 0;
        }
        if (!any) continue;
        for (const std::int64_t entries : sizes_.at(shape)) {
          const auto it = paired_.find({tier, shape, entries});
          if (it == paired_.end()) {
            row += " |";
            continue;
          }
          const Paired& p = it->second;
          row += Format(" %.2f (%.2f–%.2f) |", p.ratio, p.q1, p.q3);
        }
        std::fprintf(out, "%s\n", row.c_str());
      }
    }
    std::string pairs;
    for (const auto& [key, p] : paired_) {
      if (std::get<0>(key) == tiers_.front() && std::get<1>(key) == shapes_.front()) {
        pairs += (pairs.empty() ? "" : ", ") + Format("%lld", static_cast<long long>(p.pairs)) +
                 " for " + Grouped(std::get<2>(key));
      }
    }
    std::fprintf(out, "\nPairs a row: %s entries.\n", pairs.c_str());
  }

  template <typename... Args>
  static std::string Format(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
  }

  // 1000000 as 1,000,000.
  static std::string Grouped(std::int64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    return grouped;
  }

  // Tier rows, "FindByName/<tier>/<args>", share the floor of their arguments.
  static std::string Floor(const std::string& name, const std::string& args) {
    if (name.starts_with("FindByName/")) return "ReadFloor/" + args;
    if (name.starts_with("AppendRecord/") && args != "0") return "AppendRecord/0";
    return {};
  }

  // Google Benchmark's median over repetitions when there is one.
  double Median(const std::string& name) {
    if (const auto it = medians_.find(name); it != medians_.end()) return it->second;
    std::vector<double> t = times_.at(name);
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }

  std::map<std::string, std::vector<double>> times_;  // seconds per iteration, each run
  std::map<std::string, double> medians_;
  std::map<std::string, std::string> args_;
  std::map<std::string, std::tuple<double, double, double>> memory_;  // heap peak, largest, found
  std::map<std::tuple<std::string, std::string, std::int64_t>, Paired> paired_;
  std::map<std::pair<std::string, std::int64_t>, double> sizes_mb_;
  std::vector<std::string> tiers_, shapes_;
  std::map<std::string, std::vector<std::int64_t>> sizes_;  // a shape's, in order
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const int cpu = PinToOneProcessor();
  benchmark::AddCustomContext("pinned to processor", cpu < 0 ? "none" : std::to_string(cpu));
  Books all;
  books = &all;

  for (const std::int64_t entries : {10'000, 100'000, 1'000'000}) {
    benchmark::RegisterBenchmark("ReadFloor", ReadFloor)
        ->Args({entries, 0})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindByName", FindByName)
        ->Args({entries, 0})
        ->Unit(benchmark::kMillisecond);
  }
  // The searched record itself 4 MiB long: what memory grows by beyond the largest record.
  benchmark::RegisterBenchmark("FindByName", FindByName)
      ->Args({10'000, 4 << 20})
      ->Unit(benchmark::kMillisecond);
  for (const std::int64_t entries : {0, 1'000'000}) {
    benchmark::RegisterBenchmark("AppendRecord", AppendRecord)
        ->Arg(entries)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  // Odd counts, for a median that is one pair; about a second a row for the fast tiers.
  constexpr std::pair<std::int64_t, std::int64_t> kPairsBySize[] = {
      {10'000, 1001}, {100'000, 201}, {1'000'000, 41}, {4'000'000, 21}};
  for (const Shape shape : kShapes) {
    for (const RecordScanner::Tier& tier : RecordScanner::SupportedTiers()) {
      const std::string name = std::string("FindByName/") + tier.name + "/" + ShapeName(shape);
      for (const auto& [entries, pairs] : kPairsBySize) {
        benchmark::RegisterBenchmark(name.c_str(), PairedSearch, tier, shape)
            ->Arg(entries)
            ->Iterations(pairs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }

  // What costs a search its fast path, at 8 and 32 MiB: a step or a slope shows between them.
  // The last two go through the records in turn with every tier.
  for (const Trap trap : kTraps) {
    const bool in_turn = trap == Trap::kCommaName || trap == Trap::kBareAfterQuoted;
    for (const RecordScanner::Tier& tier : RecordScanner::SupportedTiers()) {
      if (tier.find == nullptr && !in_turn) continue;
      const std::string name = std::string("FindByName/") + tier.name + "/" + TrapName(trap);
      for (const auto& [mib, pairs] : {std::pair<std::int64_t, std::int64_t>{8, 5}, {32, 3}}) {
        benchmark::RegisterBenchmark(name.c_str(), PairedTrap, tier, trap)
            ->Arg(mib)
            ->Iterations(pairs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
