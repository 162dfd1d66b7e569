#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "file_io.h"
#include "file_platform.h"

namespace FileIo::Platform {
namespace {

// What Open gives for a device, a FIFO or, where no link is followed, a link: no errno says it.
constexpr Error kNotRegular = -2;

}  // namespace

const Error kCutShort = -3;

Why WhyOf(Error err) {
  switch (err) {
    case ENOENT:
      return Why::kMissing;
    case ENOTDIR:
      return Why::kNotAFolder;
    case EISDIR:
      return Why::kFolder;
    case kNotRegular:
      return Why::kNotAFile;
    case ENOSPC:
      return Why::kNoSpace;
#ifdef EDQUOT
    case EDQUOT:
      return Why::kQuota;
#endif
    case EFBIG:
      return Why::kTooLarge;
    case EACCES:
    case EPERM:
      return Why::kDenied;
    case EROFS:
      return Why::kReadOnly;
    case EIO:
      return Why::kIo;
    case EMFILE:
    case ENFILE:
      return Why::kTooManyFiles;
    case ENOMEM:
      return Why::kNoMemory;
    case ELOOP:
      return Why::kLoop;
    case EAGAIN:
      return Why::kBusy;
    case kCutShort:
      return Why::kCutShort;
    default:
      return Why::kOther;
  }
}

void (*before_size_signal_taken_back)() = nullptr;

namespace {

// Repeats a system call that a signal cut short.
template <class Call>
auto Retry(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}
static_assert(sizeof(off_t) >= sizeof kLockByte, "the lock byte needs 64-bit file offsets");

// Takes (F_WRLCK, F_RDLCK) or lets go of (F_UNLCK) the lock on kLockByte, waiting for it or not;
// 0 or errno, EAGAIN when another holds it. Open file description locks belong to this open, so
// two threads exclude each other and closing another descriptor of the file keeps them; kernels
// before 3.15 only have the process's kind.
Error LockByte(int fd, short type, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLockByte);
  range.l_len = 1;
  int result = -1;
#ifdef F_OFD_SETLKW
  result = Retry([&] { return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range); });
  if (result != 0 && errno == EINVAL)
#endif
    result = Retry([&] { return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &range); });
  if (result == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
}

// A write past the file-size limit raises SIGXFSZ, whose default action ends the process halfway
// through the record. Held off in this thread, the write fails with EFBIG instead, and its
// signal is taken back, without waiting, before the old mask returns: another thread may take a
// signal sent to the whole process first.
class SizeLimitSignalHeld {
 public:
  SizeLimitSignalHeld() {
    sigemptyset(&xfsz_);
    sigaddset(&xfsz_, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &xfsz_, &old_);
  }
  ~SizeLimitSignalHeld() {
    // One held off before this save is the caller's, not the write's.
    if (!sigismember(&old_, SIGXFSZ)) {
      if (before_size_signal_taken_back != nullptr) before_size_signal_taken_back();
      const timespec now{};
      while (sigtimedwait(&xfsz_, nullptr, &now) == SIGXFSZ) {
      }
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
  const int folder =
      Retry([&] { return ::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0) return errno;
  const Error err = Retry([&] { return ::fsync(folder); }) == 0 ? 0 : errno;
  ::close(folder);
  return err;
}

void File::Close() {
  if (native_ >= 0) ::close(native_);
  native_ = kNoFile;
}

// Opens without blocking, since a FIFO would wait for its other end forever, then waits on reads
// as a regular file does.
Error File::Open(const char* name, Access access) {
  Close();
  int flags = O_RDONLY;
  if (access == Access::kPeek) flags = O_RDONLY | O_NOFOLLOW;
  if (access == Access::kAppend) flags = O_RDWR | O_APPEND;
  if (access == Access::kCreate) flags = O_RDWR | O_APPEND | O_CREAT;
  const int fd = Retry([&] { return ::open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666); });
  if (fd < 0) return errno;
  native_ = fd;
  struct stat st;
  Error err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = kNotRegular;
  } else if (const int status = ::fcntl(fd, F_GETFL);
             status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err != 0) Close();
  return err;
}

Error File::Size(std::uint64_t& size) const {
  struct stat st;
  if (::fstat(native_, &st) != 0) return errno;
  size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

Error File::Read(char* buffer, size_t size, size_t& got) {
  const ssize_t n = Retry([&] { return ::read(native_, buffer, size); });
  if (n < 0) return errno;
  got = static_cast<size_t>(n);
  return 0;
}

Error File::Seek(std::uint64_t offset) {
  return ::lseek(native_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

Error File::ReadAt(std::uint64_t offset, char* buffer, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = Retry([&] {
      return ::pread(native_, buffer + got, size - got, static_cast<off_t>(offset + got));
    });
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return 0;
}

Error File::TryLock(Lock lock) {
  return LockByte(native_, lock == Lock::kShared ? F_RDLCK : F_WRLCK, false);
}

bool File::WaitsOnDuplicate() const {
#ifdef F_OFD_GETLK
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kLockByte);
  range.l_len = 1;
  return ::fcntl(native_, F_OFD_GETLK, &range) == 0;
#else
  return false;
#endif
}

Error File::Duplicate(File& copy) const {
  copy.Close();
  const int fd = ::fcntl(native_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  copy.native_ = fd;
  return 0;
}

Error File::Wait(Lock lock) {
  return LockByte(native_, lock == Lock::kShared ? F_RDLCK : F_WRLCK, true);
}

Error File::Unlock() { return LockByte(native_, F_UNLCK, false); }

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

Error File::IsAt(const char* name, bool& at) const {
  struct stat mine;
  struct stat named;
  if (::fstat(native_, &mine) != 0) return errno;
  if (::stat(name, &named) != 0) {
    if (errno != ENOENT) return errno;
    at = false;
    return 0;
  }
  at = mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
  return 0;
}

// Every other saver checks IsAt once it holds the lock, so none writes to the file removed.
Error File::RemoveIfEmpty(const char* name) {
  bool at = false;
  std::uint64_t size = 1;
  Error err = IsAt(name, at);
  if (err == 0) err = Size(size);
  if (err == 0 && at && size == 0 && ::unlink(name) != 0) err = errno;
  Unlock();
  Close();
  return err;
}

}  // namespace FileIo::Platform
