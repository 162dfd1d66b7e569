// Times whole processes in interleaved rounds on one pinned processor:
//   qiro_pairs ROUNDS LABEL COMMAND [ARG...] -- LABEL COMMAND [ARG...] [-- ...]
// Each round starts every command once, from the start of the process to its exit, beginning
// with the next command each round; standard output goes to a scratch file (GNU grep, writing
// to /dev/null, stops at its first match even when told to count) and a command that fails
// stops the run. Prints each command's median time and, for each pair of commands, the
// median of the rounds' ratios, so that what the machine's other load does to both cancels.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "measure.h"

namespace {

struct Command {
  std::string label;
  std::vector<char*> args;  // ends in nullptr
  std::vector<double> seconds;
};

// Seconds from the spawn to the exit; negative when the command cannot start or fails.
double Run(Command& command, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  const auto start = std::chrono::steady_clock::now();
  pid_t child;
  int status = 0;
  const bool ran = ::posix_spawnp(&child, command.args[0], &actions, nullptr, command.args.data(),
                                  environ) == 0 &&
                   ::waitpid(child, &status, 0) == child;
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Command> commands;
  for (int i = 2; i < argc; ++i) {
    if (commands.empty() || std::string(argv[i]) == "--") {
      if (std::string(argv[i]) == "--") ++i;
      if (i + 1 >= argc) break;
      commands.push_back({argv[i], {}, {}});
      continue;
    }
    commands.back().args.push_back(argv[i]);
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
  for (Command& command : commands) command.args.push_back(nullptr);
  if (rounds < 1 || commands.size() < 2 || commands.back().args.size() < 2) {
    std::fprintf(stderr, "usage: %s ROUNDS LABEL COMMAND [ARG...] -- LABEL COMMAND [ARG...]\n",
                 argv[0]);
    return 2;
  }
  const int cpu = PinToOneProcessor();
  std::FILE* const scratch = std::tmpfile();
  if (scratch == nullptr) {
    std::perror("tmpfile");
    return 1;
  }

  // A round untimed first, so that every program and the file are in memory.
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < commands.size(); ++turn) {
      Command& command = commands[(turn + static_cast<std::size_t>(round + 1)) % commands.size()];
      const double seconds = Run(command, ::fileno(scratch));
      if (seconds < 0) {
        std::fprintf(stderr, "%s failed: %s\n", command.label.c_str(), command.args[0]);
        return 1;
      }
      if (round >= 0) command.seconds.push_back(seconds);
    }
  }

  std::printf("%d rounds on processor %d. Median time, start to exit:\n", rounds, cpu);
  for (const Command& command : commands) {
    std::printf("  %-12s %9.3f ms\n", command.label.c_str(), Quantile(command.seconds, 0.5) * 1e3);
  }
  std::printf("Median of the rounds' ratios (quartiles):\n");
  for (std::size_t a = 0; a < commands.size(); ++a) {
    for (std::size_t b = 0; b < a; ++b) {
      std::vector<double> ratios;
      for (int r = 0; r < rounds; ++r) {
        ratios.push_back(commands[a].seconds[r] / commands[b].seconds[r]);
      }
      const std::string name = commands[a].label + " / " + commands[b].label;
      std::printf("  %-25s %6.2f (%.2f-%.2f)\n", name.c_str(), Quantile(ratios, 0.5),
                  Quantile(ratios, 0.25), Quantile(ratios, 0.75));
    }
  }
  return 0;
}
