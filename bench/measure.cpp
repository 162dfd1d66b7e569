#include "measure.h"

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// Each processor's time spent on interrupts so far, from /proc/stat; empty where it cannot be read.
std::map<int, long long> InterruptTicks() {
  std::map<int, long long> ticks;
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    int cpu;
    long long user, nice, system, idle, iowait, irq, softirq;
    if (std::sscanf(line.c_str(), "cpu%d %lld %lld %lld %lld %lld %lld %lld", &cpu, &user, &nice,
                    &system, &idle, &iowait, &irq, &softirq) == 8) {
      ticks[cpu] = irq + softirq;
    }
  }
  return ticks;
}

}  // namespace

int PinToOneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  // A virtual machine may send every disk interrupt to one processor: the bench keeps off it.
  const std::map<int, long long> interrupts = InterruptTicks();
  int chosen = -1;
  long long fewest = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    const auto it = interrupts.find(cpu);
    const long long ticks = it == interrupts.end() ? 0 : it->second;
    if (chosen < 0 || ticks <= fewest) {
      chosen = cpu;
      fewest = ticks;
    }
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(chosen, &one);
  return ::sched_setaffinity(0, sizeof one, &one) == 0 ? chosen : -1;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}
