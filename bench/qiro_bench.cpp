// Speed and memory of the address file on generated books, against a plain read of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "address_file.h"
#include "book.h"
#include "heap_counter.h"
#include "in_dir.h"
#include "record_scanner.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadBlock = 256 * 1024;
constexpr std::size_t kPage = 4096;

// The books of this run, each written once on first use into a folder removed at exit.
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

  const Book& Get(std::size_t entries, std::size_t long_address = 0) {
    const auto key = std::make_pair(entries, long_address);
    auto it = books_.find(key);
    if (it == books_.end()) {
      const std::string name = std::to_string(entries) + "-" + std::to_string(long_address);
      it = books_.emplace(key, WriteBook(root_ / name, entries, long_address)).first;
    }
    return it->second;
  }

 private:
  fs::path root_;
  std::map<std::pair<std::size_t, std::size_t>, Book> books_;
};

Books* books = nullptr;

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

void ReadFloor(benchmark::State& state) {
  const Book& book = books->Get(static_cast<std::size_t>(state.range(0)),
                                static_cast<std::size_t>(state.range(1)));
  const std::string path = (book.dir / AddressFile::kFileName).string();
  // Page-aligned, the fastest case of the system's copy.
  std::unique_ptr<char[]> storage(new char[kReadBlock + kPage]);
  char* buffer = storage.get() + (kPage - reinterpret_cast<std::uintptr_t>(storage.get()) % kPage);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open the book");
      break;
    }
    while (::read(fd, buffer, kReadBlock) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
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

// FindByName read with one tier of the scanner rather than the fastest this processor runs.
void FindByNameWith(benchmark::State& state, RecordScanner::Tier tier) {
  const RecordScanner::Tier before = RecordScanner::UseTier(tier);
  FindByName(state);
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
    std::fflush(out);
  }

 private:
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
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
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
  for (const RecordScanner::Tier& tier : RecordScanner::SupportedTiers()) {
    benchmark::RegisterBenchmark((std::string("FindByName/") + tier.name).c_str(), FindByNameWith,
                                 tier)
        ->Args({1'000'000, 0})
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

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
