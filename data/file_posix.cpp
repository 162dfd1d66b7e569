#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "address_file_error.h"
#include "file_io.h"

namespace FileIo {
namespace {

std::string Reason(int err) {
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

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens name without blocking, since a FIFO would wait for its other end forever, and refuses
// what is not a regular file: a device or a FIFO takes a save and keeps nothing, or never lets a
// search end. Returns -1 with errno set when the open itself fails.
int OpenRegular(const char* name, int flags, Action action) {
  Fd fd(Retry([&] { return ::open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666); }));
  if (fd.get() < 0) return -1;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(name, action, errno);
  if (S_ISDIR(st.st_mode)) Fail(name, action, EISDIR);
  if (!S_ISREG(st.st_mode)) throw AddressFileError(Message(name, action, kNotAFileReason));
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    Fail(name, action, errno);
  }
  return fd.release();
}

static_assert(sizeof(off_t) >= sizeof kLockByte, "the lock byte needs 64-bit file offsets");

// Takes (F_WRLCK, F_RDLCK) or lets go of (F_UNLCK) the lock on kLockByte, waiting for it or not.
// Open file description locks belong to this open, so two threads exclude each other and closing
// another descriptor of the file keeps them; kernels before 3.15 only have the process's kind.
int Lock(int fd, short type, bool wait) {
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

// Takes the lock, waiting at most kLockWait: a program that locks the whole file must not freeze
// the window. The wait is the kernel's, so savers take turns even when one saves without a pause.
void LockWithin(int fd, short type, const char* name, Action action) {
  if (Lock(fd, type, false) == 0) return;
  if (errno != EAGAIN && errno != EACCES) Fail(name, action, errno);
  // The waiting thread needs a descriptor of its own, but closing it would drop every lock of
  // the process's kind: without locks of the open file, only an unbounded wait is safe.
  if (!HasOpenFileLocks(fd)) {
    if (Lock(fd, type, true) != 0) Fail(name, action, errno);
    return;
  }
  const auto waiter = std::make_shared<Fd>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (waiter->get() < 0) Fail(name, action, errno);
  const std::optional<int> err =
      WaitAtMost([waiter, type] { return Lock(waiter->get(), type, true) == 0 ? 0 : errno; },
                 [waiter] { Lock(waiter->get(), F_UNLCK, false); });
  if (!err) throw AddressFileError(BusyMessage(name, action));
  if (*err != 0) Fail(name, action, *err);
}

// The file's bytes from `from` up to `to`, which is within the file.
std::string BytesAt(int fd, off_t from, off_t to, const char* name) {
  std::string bytes(static_cast<size_t>(to - from), '\0');
  const ssize_t got = Retry([&] { return ::pread(fd, bytes.data(), bytes.size(), from); });
  if (got != static_cast<ssize_t>(bytes.size())) Fail(name, Action::kRead, got < 0 ? errno : EIO);
  return bytes;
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

}  // namespace

Reader::~Reader() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool Reader::Open(const char* name) {
  name_ = name;
  const int fd = OpenRegular(name, O_RDONLY, Action::kOpen);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    Fail(name, Action::kOpen, errno);
  }
  handle_ = fd;
  return true;
}

size_t Reader::Read(char* buffer, size_t size) {
  const ssize_t got = Retry([&] { return ::read(static_cast<int>(handle_), buffer, size); });
  if (got < 0) Fail(name_, Action::kRead, errno);
  return static_cast<size_t>(got);
}

void Reader::Seek(std::uint64_t offset) {
  if (::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
    Fail(name_, Action::kRead, errno);
  }
}

// The folder that holds name, where a new file's entry lives.
std::string FolderOf(const char* name) {
  const std::string_view path(name);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

// Makes name's folder entry last: a new file's data on disk is lost with a lost entry.
int SyncFolder(const char* name) {
  Fd folder(
      Retry([&] { return ::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (folder.get() < 0) return -1;
  return Retry([&] { return ::fsync(folder.get()); });
}

size_t Reader::ReadAt(std::uint64_t offset, char* buffer, size_t size) {
  const int fd = static_cast<int>(handle_);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = Retry(
        [&] { return ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done)); });
    if (got < 0) Fail(name_, Action::kRead, errno);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void Reader::LockShared() { LockWithin(static_cast<int>(handle_), F_RDLCK, name_, Action::kRead); }

void Reader::Unlock() {
  if (Lock(static_cast<int>(handle_), F_UNLCK, false) != 0) Fail(name_, Action::kRead, errno);
}

void Append(const char* name, std::string_view record) {
  RefuseBookOpenInOffice(name);
  Fd fd(OpenRegular(name, O_RDWR | O_APPEND, Action::kOpen));
  // Whoever finds no file syncs the folder too, whether or not another saver made it first.
  const bool created = fd.get() < 0 && errno == ENOENT;
  if (created) fd = Fd(OpenRegular(name, O_RDWR | O_APPEND | O_CREAT, Action::kOpen));
  if (fd.get() < 0) Fail(name, Action::kOpen, errno);
  LockWithin(fd.get(), F_WRLCK, name, Action::kWrite);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(name, Action::kOpen, errno);

  const off_t size = st.st_size;
  RefuseUtf8(BytesAt(fd.get(), 0, std::min<off_t>(size, kUtf8Mark.size()), name), name);
  std::string out(
      LineEndBefore(BytesAt(fd.get(), std::max<off_t>(size - kTailBytes, 0), size, name)));
  out += record;
  int err = 0;
  {
    const SizeLimitSignalHeld held;
    size_t done = 0;
    while (err == 0 && done < out.size()) {
      const ssize_t n =
          Retry([&] { return ::write(fd.get(), out.data() + done, out.size() - done); });
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        err = n < 0 ? errno : ENOSPC;
      }
    }
  }
  if (err == 0 && Retry([&] { return ::fdatasync(fd.get()); }) != 0) err = errno;
  if (err == 0 && created && SyncFolder(name) != 0) err = errno;
  if (err != 0) {
    // Half a record would break every record after it; a whole one not on disk may vanish.
    std::string message = Message(name, Action::kWrite, Reason(err));
    if (Retry([&] { return ::ftruncate(fd.get(), st.st_size); }) != 0) {
      message += Message(name, Action::kUndo, Reason(errno));
    }
    throw AddressFileError(message);
  }
  // The record is on disk: reporting a failed close would only make the user save it twice.
  ::close(fd.release());
}

}  // namespace FileIo
