#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "address_file_error.h"
#include "file_io.h"
#include "file_platform.h"

namespace FileIo::Platform {

const Error kCutShort = EIO;

std::string Reason(Error err) {
  switch (err) {
    case ENOSPC:
      return "ディスクの空き容量がありません";
#ifdef EDQUOT
    case EDQUOT:
      return "ディスクの使用量が上限に達しています";
#endif
    case EFBIG:
      return "ファイルが大きすぎます";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました";
    case EROFS:
      return "読み取り専用の場所です";
    case EISDIR:
      return std::string(kFolderReason);
    case ENOENT:
      return "ファイルまたはフォルダーがありません";
    case ENOTDIR:
      return "パスの途中がフォルダーではありません";
    case EIO:
      return "入出力エラーが起きました";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます";
    case ELOOP:
      return "リンクが循環しています";
    case EAGAIN:
      return "ほかのプログラムが使用中です";
    default:
      return std::strerror(err);
  }
}

namespace {

[[noreturn]] void Fail(const char* name, Action action, int err) {
  throw AddressFileError(Message(name, action, Reason(err)));
}

// Repeats a system call that a signal cut short.
template <class Call>
auto Retry(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}
static_assert(sizeof(off_t) >= sizeof kLockByte, "the lock byte needs 64-bit file offsets");

// Takes (F_WRLCK, F_RDLCK) or lets go of (F_UNLCK) the lock on kLockByte, waiting for it or not.
// Open file description locks belong to this open, so two threads exclude each other and closing
// another descriptor of the file keeps them; kernels before 3.15 only have the process's kind.
int LockByte(int fd, short type, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLockByte);
  range.l_len = 1;
#ifdef F_OFD_SETLKW
  const int result = Retry([&] { return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range); });
  if (result == 0 || errno != EINVAL) return result;
#endif
  return Retry([&] { return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &range); });
}

bool HasOpenFileLocks(int fd) {
#ifdef F_OFD_GETLK
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLockByte);
  range.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0;
#else
  (void)fd;
  return false;
#endif
}

// A write past the file-size limit raises SIGXFSZ, whose default action ends the process halfway
// through the record. Held off in this thread, the write fails with EFBIG instead, and its
// signal is taken back before the old mask returns.
class SizeLimitSignalHeld {
 public:
  SizeLimitSignalHeld() {
    sigemptyset(&xfsz_);
    sigaddset(&xfsz_, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &xfsz_, &old_);
  }
  ~SizeLimitSignalHeld() {
    sigset_t pending;
    int taken = 0;
    // One held off before this save is the caller's, not the write's.
    if (!sigismember(&old_, SIGXFSZ) && sigpending(&pending) == 0 &&
        sigismember(&pending, SIGXFSZ)) {
      sigwait(&xfsz_, &taken);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SizeLimitSignalHeld(const SizeLimitSignalHeld&) = delete;
  SizeLimitSignalHeld& operator=(const SizeLimitSignalHeld&) = delete;

 private:
  sigset_t xfsz_;
  sigset_t old_;
};

// The folder that holds name, where a new file's entry lives.
std::string FolderOf(const char* name) {
  const std::string_view path(name);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace

Error SyncFolder(const char* name) {
  const File folder(
      Retry([&] { return ::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (folder.native() < 0) return errno;
  return Retry([&] { return ::fsync(folder.native()); }) == 0 ? 0 : errno;
}

File::~File() {
  if (native_ >= 0) ::close(native_);
}

// Opens without blocking, since a FIFO would wait for its other end forever, and refuses what is
// not a regular file: a device or a FIFO takes a save and keeps nothing, or never lets a search
// end.
bool File::Open(const char* name, Access access) {
  name_ = name;
  const int flags = access == Access::kRead     ? O_RDONLY
                    : access == Access::kAppend ? O_RDWR | O_APPEND
                                                : O_RDWR | O_APPEND | O_CREAT;
  native_ = Retry([&] { return ::open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666); });
  if (native_ < 0) {
    if (errno == ENOENT && access != Access::kCreate) return false;
    Fail(Action::kOpen, errno);
  }
  struct stat st;
  if (::fstat(native_, &st) != 0) Fail(Action::kOpen, errno);
  if (S_ISDIR(st.st_mode)) Fail(Action::kOpen, EISDIR);
  if (!S_ISREG(st.st_mode)) throw AddressFileError(Message(name, Action::kOpen, kNotAFileReason));
  const int status = ::fcntl(native_, F_GETFL);
  if (status < 0 || ::fcntl(native_, F_SETFL, status & ~O_NONBLOCK) != 0) {
    Fail(Action::kOpen, errno);
  }
  return true;
}

std::uint64_t File::Size() const {
  struct stat st;
  if (::fstat(native_, &st) != 0) Fail(Action::kOpen, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

size_t File::Read(char* buffer, size_t size) {
  const ssize_t got = Retry([&] { return ::read(native_, buffer, size); });
  if (got < 0) Fail(Action::kRead, errno);
  return static_cast<size_t>(got);
}

void File::Seek(std::uint64_t offset) {
  if (::lseek(native_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail(Action::kRead, errno);
}

size_t File::ReadAt(std::uint64_t offset, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = Retry([&] {
      return ::pread(native_, buffer + done, size - done, static_cast<off_t>(offset + done));
    });
    if (got < 0) Fail(Action::kRead, errno);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void File::LockWithin(Lock lock, Action action) {
  const short type = lock == Lock::kShared ? F_RDLCK : F_WRLCK;
  if (LockByte(native_, type, false) == 0) return;
  if (errno != EAGAIN && errno != EACCES) Fail(action, errno);
  // The waiting thread needs a descriptor of its own, but closing it would drop every lock of
  // the process's kind: without locks of the open file, only an unbounded wait is safe.
  if (!HasOpenFileLocks(native_)) {
    if (LockByte(native_, type, true) != 0) Fail(action, errno);
    return;
  }
  const auto waiter = std::make_shared<File>(::fcntl(native_, F_DUPFD_CLOEXEC, 0));
  if (waiter->native() < 0) Fail(action, errno);
  const std::optional<int> err =
      WaitAtMost([waiter, type] { return LockByte(waiter->native(), type, true) == 0 ? 0 : errno; },
                 [waiter] { LockByte(waiter->native(), F_UNLCK, false); });
  if (!err) throw AddressFileError(BusyMessage(name_, action));
  if (*err != 0) Fail(action, *err);
}

Error File::Unlock() { return LockByte(native_, F_UNLCK, false) == 0 ? 0 : errno; }

Error File::WriteAtEnd(std::string_view bytes) {
  const SizeLimitSignalHeld held;
  // O_APPEND puts each write at the end as it is then.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        Retry([&] { return ::write(native_, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

Error File::Sync() {
  return Retry([&] { return ::fdatasync(native_); }) == 0 ? 0 : errno;
}

Error File::Truncate(std::uint64_t size) {
  return Retry([&] { return ::ftruncate(native_, static_cast<off_t>(size)); }) == 0 ? 0 : errno;
}

void File::Fail(Action action, Error err) const { Platform::Fail(name_, action, err); }

}  // namespace FileIo::Platform
