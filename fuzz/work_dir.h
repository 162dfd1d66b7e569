#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The private folder in which a fuzz target keeps its data.csv. The address file works in the
// current working directory, so each input runs inside this folder and the fuzzer's own paths
// (corpus, artifacts) stay relative to where it was started.
class WorkDir {
 public:
  // Makes the folder in memory-backed /dev/shm where there is one, to spare the disk.
  static void Create() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
      base = std::filesystem::temp_directory_path();
    }
    std::string pattern = (base / "qiro-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Die("cannot make a working folder", pattern);
    Instance().path_ = pattern;
    Instance().origin_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Instance().origin_ < 0) Die("cannot open the current folder", ".");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Instance().path_, ignored);
    });
  }

  // Enters the folder for one input and leaves it again.
  class Inside {
   public:
    Inside() {
      if (::chdir(Instance().path_.c_str()) != 0) Die("cannot enter", Instance().path_);
    }
    ~Inside() {
      if (::fchdir(Instance().origin_) != 0) Die("cannot go back from", Instance().path_);
    }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
  };

 private:
  static WorkDir& Instance() {
    static WorkDir dir;
    return dir;
  }

  [[noreturn]] static void Die(const char* what, const std::string& path) {
    std::fprintf(stderr, "fuzz: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::abort();
  }

  std::string path_;
  int origin_ = -1;
};

// A crash inside an input happens in the working folder; without this its reproducer would be
// written there and removed with it.
inline void KeepArtifactsHere(int* argc, char*** argv) {
  static std::vector<char*> args;
  static std::string flag;
  for (int i = 1; i < *argc; ++i) {
    if (std::string_view((*argv)[i]).starts_with("-artifact_prefix=")) return;
  }
  flag = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, flag.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}
