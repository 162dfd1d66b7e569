#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "address_file.h"
#include "file_io.h"
#include "test_dir.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <iterator>
#endif
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#endif

namespace {

using AddressFile::AppendRecord;
using AddressFile::FindByName;

using FileFaults = InTempDir;

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AddressFileError& e) {
    return e.what();
  }
  return "(no failure)";
}

// Two savers at once after a cut-off record: each saves kEach records in its own order.
constexpr int kEach = 5000;
const std::string kCut = "\"cut\",\"off";

bool SaveMany(int saver) {
  for (int i = 0; i < kEach; ++i) {
    AppendRecord({"p" + std::to_string(saver) + "-" + std::to_string(i), "", "", "x\r\ny"});
  }
  return true;
}

// Exactly one line end after the cut-off record, then whole records in each saver's order.
void ExpectEverySaveWhole() {
  const std::string file = InTempDir::ReadFile();
  ASSERT_EQ(file.compare(0, kCut.size() + 2, kCut + "\r\n"), 0);
  std::istringstream rest(file.substr(kCut.size() + 2));
  int next[2] = {0, 0};
  std::string line;
  while (std::getline(rest, line, '\n')) {
    std::string second_line;
    ASSERT_TRUE(std::getline(rest, second_line, '\n')) << line;
    const int saver = line.compare(0, 3, "\"p1") == 0 ? 1 : 0;
    ASSERT_EQ(line + "\n" + second_line, "\"p" + std::to_string(saver) + "-" +
                                             std::to_string(next[saver]) +
                                             "\",\"\",\"\",\"x\r\ny\"\r");
    ++next[saver];
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
  EXPECT_TRUE(FindByName("p0-4999"));
  EXPECT_TRUE(FindByName("p1-0"));
}

// Something at data.csv that is not a file: a save must keep nothing and a search must neither
// block nor spin. Both say why, in the same words.
struct NotAFileCase {
  const char* what;
  std::function<void()> make;
  std::string message;
};

TEST_F(FileFaults, DataFileThatIsNoRegularFileIsRefused) {
  const std::string not_a_file = "data.csvを開けません（通常のファイルではありません）。";
  const std::vector<NotAFileCase> cases = {
      {"a folder", [] { std::filesystem::create_directory("data.csv"); },
       "data.csvを開けません（同じ名前のフォルダーがあります）。"},
#ifndef _WIN32
      {"a FIFO, which would block the search in open()", [] { ::mkfifo("data.csv", 0600); },
       not_a_file},
      {"the null device, which swallows a save",
       [] { std::filesystem::create_symlink("/dev/null", "data.csv"); }, not_a_file},
      {"the zero device, which never ends a search",
       [] { std::filesystem::create_symlink("/dev/zero", "data.csv"); }, not_a_file},
#endif
  };
  for (const NotAFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const auto before = std::filesystem::symlink_status("data.csv").type();
    EXPECT_EQ(MessageOf([] { AppendRecord({"a", "", "", ""}); }), c.message);
    EXPECT_EQ(MessageOf([] { FindByName("a"); }), c.message);
    EXPECT_EQ(std::filesystem::symlink_status("data.csv").type(), before);
    std::filesystem::remove("data.csv");
  }
}

// Each saver opens the file on its own, so the lock is taken as between two programs.
TEST_F(FileFaults, TwoSaversAtOnceAfterACutOffRecord) {
  WriteFile(kCut);
  std::thread first(SaveMany, 0);
  SaveMany(1);
  first.join();
  ExpectEverySaveWhole();
}

// What stands at LibreOffice's lock file's name beside the book, and what the message says of
// who opened it and when. The first is what LibreOffice 7.4 writes with no name set in its
// options. Anything not of that shape is a lock file whose writer is unknown: still refused,
// naming no one, read no further than a few KiB and never waited on.
struct OfficeLockCase {
  const char* what;
  std::function<void()> make;
  std::string reason;
};

void WriteLock(const std::string& bytes) { InTempDir::WriteFile(bytes, ".~lock.data.csv#"); }

TEST_F(FileFaults, BookOpenInLibreOfficeIsNotSavedTo) {
  const std::string before = "\"a\",\"1\",\"\",\"\"\r\n";
  const std::string advice =
      "LibreOfficeでdata.csvを閉じてから、もう一度保存してください。"
      "LibreOfficeを起動していないのにこの表示が出るときは、data.csvと同じフォルダーにある"
      "「.~lock.data.csv#」を削除してください。";
  const std::string unknown = "LibreOfficeで開かれています";
  const std::string at = "2026/12/25 17:16に開きました";
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "あ";
  std::string shown_long_name;
  for (int i = 0; i < 64; ++i) shown_long_name += "あ";
  const std::vector<OfficeLockCase> cases = {
      {"the system's user name when no name is set",
       [] { WriteLock(",root,vm,25.12.2026 17:16,file:///p;"); }, unknown + "。rootさんが" + at},
      {"the name set, with its escaped comma",
       [] { WriteLock("山田\\, 太郎,yamada,PC,01.02.2027 09:05,file:///C:/Users/yamada/4;"); },
       unknown + "。山田, 太郎さんが2027/02/01 09:05に開きました"},
      {"a time in another form is left out", [] { WriteLock(",u,h,2027-02-01 9:05,x;"); },
       unknown + "。uさんが開きました"},
      {"an empty lock file, as a crash may leave it", [] { WriteLock(""); }, unknown},
      {"a NUL in the name, which would end the message there",
       [] { WriteLock(std::string(",ro\0ot,h,25.12.2026 17:16,x;", 28)); },
       unknown + "。rootさんが" + at},
      {"line breaks and controls in the name",
       [] { WriteLock("山田\r\n\t太郎\x1b[31m,u,h,25.12.2026 17:16,x;"); },
       unknown + "。山田太郎[31mさんが" + at},
      {"marks that turn the text right to left",
       [] { WriteLock("\u202e\u2066evil\u2069\u200f\u061c,u,h,25.12.2026 17:16,x;"); },
       unknown + "。evilさんが" + at},
      {"a long name, cut", [&long_name] { WriteLock(long_name + ",u,h,25.12.2026 17:16,x;"); },
       unknown + "。" + shown_long_name + "…さんが" + at},
      {"a name of nothing but what is left out, and no time",
       [] { WriteLock("\u202e\r\n,,h,,x;"); }, unknown},
      {"a name in code page 932, not UTF-8",
       [] {
         WriteLock(
             "\x8e"
             "R"
             "\x93"
             "c,u,h,25.12.2026 17:16,x;");
       },
       unknown},
      {"binary bytes",
       [] {
         WriteLock(
             std::string("\x7f"
                         "ELF\x02\x01\x00\xff,\xfe;",
                         11));
       },
       unknown},
      {"no commas", [] { WriteLock("someone opened it;"); }, unknown},
      {"no end of the line", [] { WriteLock(",u,h,25.12.2026 17:16,x"); }, unknown},
      {"a lock file larger than any LibreOffice writes, sparse",
       [] {
         WriteLock(",u,h,25.12.2026 17:16,x;");
         std::filesystem::resize_file(".~lock.data.csv#", std::uintmax_t{3} << 30);
       },
       unknown},
      {"a folder of that name", [] { std::filesystem::create_directory(".~lock.data.csv#"); },
       unknown},
#ifndef _WIN32
      {"a FIFO, which would block the save in open()",
       [] { ASSERT_EQ(::mkfifo(".~lock.data.csv#", 0600), 0); }, unknown},
      {"a link to the zero device, which never ends",
       [] { std::filesystem::create_symlink("/dev/zero", ".~lock.data.csv#"); }, unknown},
      {"a link to a lock file, not followed",
       [] {
         InTempDir::WriteFile(",u,h,25.12.2026 17:16,x;", "elsewhere");
         std::filesystem::create_symlink("elsewhere", ".~lock.data.csv#");
       },
       unknown},
      {"a dangling link", [] { std::filesystem::create_symlink("nowhere", ".~lock.data.csv#"); },
       unknown},
#endif
  };
  WriteFile(before);
  for (const OfficeLockCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::string message = MessageOf([] { AppendRecord({"b", "", "", ""}); });
    EXPECT_EQ(message, "data.csvに書き込めません（" + c.reason + "）。" + advice);
    EXPECT_LT(message.size(), 1024u);
    EXPECT_EQ(FindByName("a"), (AddressRecord{"a", "1", "", ""}));
    EXPECT_EQ(ReadFile(), before);
    std::filesystem::remove(".~lock.data.csv#");
  }
  AppendRecord({"b", "", "", ""});
  EXPECT_EQ(FindByName("b"), (AddressRecord{"b", "", "", ""}));
}

// The lock file that counts is the book's own, in the book's folder.
struct OfficeLockPlaceCase {
  const char* what;
  const char* book;
  const char* lock_file;
  bool refused;
};

TEST_F(FileFaults, LibreOfficeLockIsLookedForBesideTheBook) {
  const std::vector<OfficeLockPlaceCase> cases = {
      {"a book in a folder, its lock beside it", "sub/data.csv", "sub/.~lock.data.csv#", true},
      {"a book in a folder, a lock in the working folder", "sub/data.csv", ".~lock.data.csv#",
       false},
      {"another book's lock", "data.csv", ".~lock.other.csv#", false},
#ifdef _WIN32
      {"a book named with Windows' separator", "sub\\data.csv", "sub/.~lock.data.csv#", true},
#endif
  };
  std::filesystem::create_directory("sub");
  for (const OfficeLockPlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(",u,h,25.12.2026 17:16,x;", c.lock_file);
    const std::string message =
        MessageOf([&] { FileIo::Append(c.book, "\"x\",\"\",\"\",\"\"\r\n"); });
    EXPECT_EQ(message.find("LibreOfficeで開かれています") != std::string::npos, c.refused)
        << message;
    std::filesystem::remove(c.lock_file);
  }
}

#ifdef _WIN32

// Excel keeps a book it has open from being written, and often from being read.
TEST_F(FileFaults, BookOpenWithoutSharingIsReportedAsOpenElsewhere) {
  const std::string before = "\"a\",\"1\",\"\",\"\"\r\n";
  WriteFile(before);
  const std::string open_elsewhere =
      "（表計算ソフトなど、ほかのプログラムで開かれています）。"
      "そのプログラムでdata.csvを閉じてから、もう一度お試しください。";
  {
    const HANDLE spreadsheet = CreateFileW(L"data.csv", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(spreadsheet, INVALID_HANDLE_VALUE);
    EXPECT_EQ(MessageOf([] {
                AppendRecord({"b", "", "", ""});
              }),
              "data.csvを開けません" + open_elsewhere);
    EXPECT_EQ(MessageOf([] { FindByName("a"); }), "data.csvを開けません" + open_elsewhere);
    CloseHandle(spreadsheet);
  }
  EXPECT_EQ(ReadFile(), before);
}

#endif

// Another program that holds a lock over the whole of data.csv while it lives, as a backup tool
// or a database engine may. Lets go once the holder goes out of scope.
class WholeFileLocked {
 public:
  WholeFileLocked();
  ~WholeFileLocked();
  WholeFileLocked(const WholeFileLocked&) = delete;
  WholeFileLocked& operator=(const WholeFileLocked&) = delete;
  // Whether the other program holds its lock.
  bool holds() const { return holds_; }

 private:
  bool holds_ = false;
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
  HANDLE to_holder_ = nullptr;
#else
  pid_t pid_ = -1;
  int to_holder_ = -1;
#endif
};

#ifdef _WIN32

WholeFileLocked::WholeFileLocked() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring holder(path, length);
  holder.replace(holder.find_last_of(L"\\/") + 1, std::wstring::npos, L"lock_holder.exe");
  std::wstring command = L"\"" + holder + L"\" data.csv";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return;
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const bool started = CreateProcessW(holder.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process_);
  CloseHandle(in_read);
  CloseHandle(out_write);
  to_holder_ = in_write;
  char said[7] = {};
  DWORD got = 0;
  holds_ = started && ReadFile(out_read, said, 6, &got, nullptr) && std::string(said) == "locked";
  CloseHandle(out_read);
}

WholeFileLocked::~WholeFileLocked() {
  CloseHandle(to_holder_);
  if (process_.hProcess == nullptr) return;
  WaitForSingleObject(process_.hProcess, INFINITE);
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
}

#else

WholeFileLocked::WholeFileLocked() {
  int to_holder[2];
  int from_holder[2];
  if (pipe(to_holder) != 0 || pipe(from_holder) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(to_holder[1]);
    close(from_holder[0]);
    const int fd = ::open("data.csv", O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // l_start and l_len 0: from the start to any end
    char go = 'l';
    if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0 || write(from_holder[1], &go, 1) != 1) {
      _exit(1);
    }
    while (read(to_holder[0], &go, 1) > 0) {
    }
    _exit(0);
  }
  close(to_holder[0]);
  close(from_holder[1]);
  to_holder_ = to_holder[1];
  char said = 0;
  holds_ = pid_ > 0 && read(from_holder[0], &said, 1) == 1;
  close(from_holder[0]);
}

WholeFileLocked::~WholeFileLocked() {
  close(to_holder_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

#endif

// What the user is told while another program holds the lock, after the bounded wait (the real
// one: the test waits as the user would).
struct LockedCase {
  const char* what;
  std::function<void()> act;
  std::string message;
};

TEST_F(FileFaults, AnotherProgramsLockIsWaitedForABoundedTime) {
  const std::string before = "\"a\",\"1\",\"\",\"\"\r\n";
  WriteFile(before);
  const std::vector<LockedCase> cases = {
      {"a save writes nothing",
       [] {
         AppendRecord({"b", "", "", ""});
       },
       "data.csvに書き込めません（ほかのプログラムが使用中です）。"
       "そのプログラムを閉じてから、もう一度お試しください。"},
      {"a search gives no record it could not check again", [] { FindByName("a"); },
       "data.csvを読み込めません（ほかのプログラムが使用中です）。"
       "そのプログラムを閉じてから、もう一度お試しください。"},
      {"a search that finds nothing checks nothing, and ends at once",
       [] { EXPECT_FALSE(FindByName("b")); }, "(no failure)"},
  };
  {
    const WholeFileLocked other;
    ASSERT_TRUE(other.holds());
    for (const LockedCase& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(MessageOf(c.act), c.message);
      EXPECT_EQ(ReadFile(), before);
    }
  }
  FileIo::AwaitAbandonedWaits();
  AppendRecord({"b", "2", "", ""});
  EXPECT_EQ(FindByName("b"), (AddressRecord{"b", "2", "", ""}));
  EXPECT_EQ(FindByName("a"), (AddressRecord{"a", "1", "", ""}));
}

// Handles and threads of this process now: what each wait for another program's lock keeps.
size_t HandlesNow() {
#ifdef _WIN32
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  return handles;
#else
  size_t count = 0;
  for (const char* folder : {"/proc/self/fd", "/proc/self/task"}) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         it != std::filesystem::directory_iterator(); ++it) {
      ++count;
    }
  }
  return count;
#endif
}

// A user who keeps pressing a button while another program holds the lock: the first wait is
// given up (at once here, instead of after kLockWait) and still waits; every save and search
// after it is refused at once and keeps nothing of the process's.
TEST_F(FileFaults, OneWaitAFileForAnotherProgramsLock) {
  const std::string before = "\"a\",\"1\",\"\",\"\"\r\n";
  WriteFile(before);
  const std::string busy =
      "（ほかのプログラムが使用中です）。そのプログラムを閉じてから、もう一度お試しください。";
  const auto wait = FileIo::UseLockWait(std::chrono::milliseconds(0));
  {
    const WholeFileLocked other;
    ASSERT_TRUE(other.holds());
    ASSERT_EQ(MessageOf([] {
                AppendRecord({"b", "", "", ""});
              }),
              "data.csvに書き込めません" + busy);
    const size_t handles = HandlesNow();
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(MessageOf([] {
                  AppendRecord({"b", "", "", ""});
                }),
                "data.csvに書き込めません" + busy);
      ASSERT_EQ(MessageOf([] { FindByName("a"); }), "data.csvを読み込めません" + busy);
    }
    EXPECT_LE(HandlesNow(), handles);
    EXPECT_EQ(ReadFile(), before);
  }
  FileIo::AwaitAbandonedWaits();
  FileIo::UseLockWait(wait);
  AppendRecord({"b", "2", "", ""});
  EXPECT_EQ(FindByName("b"), (AddressRecord{"b", "2", "", ""}));
}

#ifndef _WIN32

// Runs body in a child process and gives its exit status; the child's failures come back as 1.
int InChild(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

#ifdef __linux__

// Makes every later call of system call nr in this process fail with err; with command, only
// those whose second argument it is (fcntl's command).
bool FailSystemCall(long nr, int err, std::optional<__u32> command = std::nullopt) {
  const __u32 fail = SECCOMP_RET_ERRNO | (static_cast<__u32>(err) & SECCOMP_RET_DATA);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, command.value_or(0), 1, 0),
      BPF_STMT(BPF_RET | BPF_K, command ? SECCOMP_RET_ALLOW : fail),
      BPF_STMT(BPF_RET | BPF_K, fail),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A full disk, on a save to a file that is there and on the first save, which leaves no empty
// file behind: the folder as the save found it.
TEST_F(FileFaults, NoSpaceLeftOnTheDevice) {
  for (const std::string before : {"\"a\",\"\",\"\",\"\"\r\n", ""}) {
    SCOPED_TRACE(before.empty() ? "the first save" : "a later save");
    std::filesystem::remove("data.csv");
    if (!before.empty()) WriteFile(before);
    const int status = InChild([] {
      return FailSystemCall(SYS_write, ENOSPC) &&
             MessageOf([] {
               AppendRecord({"b", "", "", ""});
             }) == "data.csvに書き込めません（ディスクの空き容量がありません）。";
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::filesystem::exists("data.csv"), !before.empty());
    EXPECT_EQ(ReadFile(), before);
  }
}

// What cannot be had for the wait for another program's lock: a descriptor for it, a thread
// for it. The save says so in Japanese and writes nothing.
struct WantCase {
  const char* what;
  std::function<bool()> take_away;
  std::string message;
};

TEST_F(FileFaults, WaitWithoutItsDescriptorOrThread) {
  const std::string before = "\"a\",\"1\",\"\",\"\"\r\n";
  WriteFile(before);
  const std::vector<WantCase> cases = {
      {"no descriptor left for the wait",
       [] { return FailSystemCall(SYS_fcntl, EMFILE, F_DUPFD_CLOEXEC); },
       "data.csvに書き込めません（開いているファイルが多すぎます）。"},
      {"no thread left",
       [] { return FailSystemCall(SYS_clone3, EAGAIN) && FailSystemCall(SYS_clone, EAGAIN); },
       "data.csvに書き込めません（システムの資源が足りません）。"
       "ほかのプログラムを閉じてから、もう一度お試しください。"},
  };
  const WholeFileLocked other;
  ASSERT_TRUE(other.holds());
  for (const WantCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int status = InChild([&c] {
      return c.take_away() && MessageOf([] { AppendRecord({"b", "", "", ""}); }) == c.message;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(), before);
  }
}

// A save is under way (its record written, its lock held) when a search reads the file; the
// save then fails and is rolled back, and a later save reuses its bytes, while the search waits
// for the lock to read its record again. The search must not give the record never saved.
TEST_F(FileFaults, SearchNeverGivesARecordOfASaveRolledBack) {
  const std::string kept = "\"kept\",\"\",\"\",\"\"\r\n";
  const std::string rolled_back = "\"gone\",\"1\",\"\",\"\"\r\n";
  const std::string later = "\"late\",\"2\",\"\",\"\"\r\n";
  WriteFile(kept);
  const int saver = ::open("data.csv", O_RDWR | O_APPEND | O_CLOEXEC);
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(FileIo::kLockByte);
  range.l_len = 1;
  ASSERT_EQ(::fcntl(saver, F_OFD_SETLK, &range), 0);
  ASSERT_EQ(::write(saver, rolled_back.data(), rolled_back.size()), ssize_t(rolled_back.size()));

  std::promise<void> waits;
  FileIo::OnLockWait([&waits] { waits.set_value(); });
  std::optional<AddressRecord> found;
  std::thread search([&found] { found = FindByName("gone"); });
  waits.get_future().wait();  // the search has found the record and waits to read it again
  FileIo::OnLockWait(nullptr);

  ASSERT_EQ(::ftruncate(saver, static_cast<off_t>(kept.size())), 0);
  ASSERT_EQ(::write(saver, later.data(), later.size()), ssize_t(later.size()));
  ::close(saver);
  search.join();
  EXPECT_FALSE(found) << found->PostalCode;
  EXPECT_EQ(FindByName("late"), (AddressRecord{"late", "2", "", ""}));
}

// A system call of the save that fails, and what the user is told and the file then holds.
struct SyncCase {
  const char* what;
  bool file_exists;
  long call;
  bool cut_by_size_limit;
  std::string message;  // empty: the save succeeds
  size_t added;         // bytes the file gains
};

TEST_F(FileFaults, SaveIsOnDiskBeforeItReturns) {
  const std::string before = "\"a\",\"\",\"\",\"\"\r\n";
  const std::string record = "\"long enough to pass the limit\",\"\",\"\",\"\"\r\n";
  const std::vector<SyncCase> cases = {
      {"a failed data sync is a failed save, rolled back", true, SYS_fdatasync, false,
       "data.csvに書き込めません（入出力エラーが起きました）。", 0},
      {"a failed sync of the folder of a new file is a failed save", false, SYS_fsync, false,
       "data.csvに書き込めません（入出力エラーが起きました）。", 0},
      {"the folder of a file that was there is left alone", true, SYS_fsync, false, "",
       record.size()},
      {"a failed rollback is reported with the failed write", true, SYS_ftruncate, true,
       "data.csvに書き込めません（ファイルが大きすぎます）。"
       "data.csvの書きかけの記録を取り消せません（入出力エラーが起きました）。",
       8},
      {"a failed close after the sync is no failed save", true, SYS_close, false, "",
       record.size()},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data.csv");
    if (c.file_exists) WriteFile(before);
    const size_t size = c.file_exists ? before.size() : 0;
    const int status = InChild([&] {
      if (c.cut_by_size_limit) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit r{size + 8, size + 8};
        setrlimit(RLIMIT_FSIZE, &r);
      }
      if (!FailSystemCall(c.call, EIO)) return false;
      const std::string got = MessageOf([] {
        AppendRecord({"long enough to pass the limit", "", "", ""});
      });
      return got == (c.message.empty() ? "(no failure)" : c.message);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string file = ReadFile();
    EXPECT_EQ(file.size(), size + c.added);
    EXPECT_EQ(file.substr(0, size), before.substr(0, size));
    EXPECT_EQ(file.substr(size), record.substr(0, c.added));
  }
}

#endif

// The library itself keeps SIGXFSZ from ending the process, whatever the program set it to, and
// leaves the signal as it found it.
struct SizeLimitCase {
  const char* what;
  void (*action)(int);
};

TEST_F(FileFaults, WriteCutShortByTheFileSizeLimitIsRolledBack) {
  const std::string before = "\"a\",\"\",\"\",\"\"\r\n";
  const std::vector<SizeLimitCase> cases = {
      {"the default action, which ends the process", SIG_DFL},
      {"ignored, as the Qt backend sets it", SIG_IGN},
  };
  for (const SizeLimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(before);
    const int status = InChild([&] {
      signal(SIGXFSZ, c.action);
      const rlim_t limit = before.size() + 8;
      const rlimit r{limit, limit};
      setrlimit(RLIMIT_FSIZE, &r);
      const std::string got = MessageOf([] {
        AppendRecord({"long enough to pass the limit", "", "", ""});
      });
      sigset_t blocked;
      sigset_t pending;
      pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
      sigpending(&pending);
      return got == "data.csvに書き込めません（ファイルが大きすぎます）。" &&
             !sigismember(&blocked, SIGXFSZ) && !sigismember(&pending, SIGXFSZ);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    EXPECT_EQ(ReadFile(), before);
  }
}

// A SIGXFSZ sent to the whole process while the saver holds it off, in the moment before the
// saver takes its own back: another thread may take it first, and the saver must not wait for
// one that is gone, with data.csv locked. The signal is sent there through the test hook.
struct SignalRaceCase {
  const char* what;
  bool other_thread_takes_it;
};

TEST_F(FileFaults, SizeLimitSignalTakenByAnotherThreadFirst) {
  const std::vector<SignalRaceCase> cases = {
      {"another thread takes it first", true},
      {"no other thread takes it: the saver's, as its write's would be", false},
  };
  for (const SignalRaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data.csv");
    const int status = InChild([&c] {
      static bool other_takes;
      other_takes = c.other_thread_takes_it;
      FileIo::Platform::before_size_signal_taken_back = [] {
        FileIo::Platform::before_size_signal_taken_back = nullptr;
        std::thread other;
        if (other_takes) {
          other = std::thread([] {
            sigset_t xfsz;
            sigemptyset(&xfsz);
            sigaddset(&xfsz, SIGXFSZ);
            pthread_sigmask(SIG_BLOCK, &xfsz, nullptr);
            int taken = 0;
            sigwait(&xfsz, &taken);
          });
        }
        kill(getpid(), SIGXFSZ);
        if (other.joinable()) other.join();
      };
      const std::string got = MessageOf([] { AppendRecord({"a", "", "", ""}); });
      sigset_t blocked;
      sigset_t pending;
      pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
      sigpending(&pending);
      return got == "(no failure)" && !sigismember(&blocked, SIGXFSZ) &&
             !sigismember(&pending, SIGXFSZ);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    EXPECT_EQ(ReadFile(), "\"a\",\"\",\"\",\"\"\r\n");
  }
}

TEST_F(FileFaults, RecordIsInTheFileWhenTheProgramIsKilledRightAfterTheSave) {
  const int status = InChild([] {
    AppendRecord({"a", "1", "2", "3"});
    kill(getpid(), SIGKILL);
    return false;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(ReadFile(), "\"a\",\"1\",\"2\",\"3\"\r\n");
}

TEST_F(FileFaults, TwoProgramsSavingAtOnceAfterACutOffRecord) {
  WriteFile(kCut);
  const pid_t first = fork();
  if (first == 0) _exit(SaveMany(0) ? 0 : 1);
  const int second = InChild([] { return SaveMany(1); });
  int first_status = 0;
  waitpid(first, &first_status, 0);
  ASSERT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
  ASSERT_TRUE(WIFEXITED(second) && WEXITSTATUS(second) == 0);
  ExpectEverySaveWhole();
}

#endif

}  // namespace
