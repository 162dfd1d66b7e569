#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "native_file.h"

// The porting seam of the file services, one implementation a platform (file_posix.cpp,
// file_win32.cpp): a wrapper a system call, which only file_io.cpp calls. A failure that the
// caller has no choice about throws AddressFileError, naming the file and the system's reason;
// one it must act on comes back as the system's Error, 0 for none.
namespace FileIo {

// What failed, as the user's message says it.
enum class Action { kOpen, kRead, kWrite, kUndo };

namespace Platform {

// The system's reason for err, in the user's words.
std::string Reason(Error err);

// The error a read reports when a file ends before the bytes it knew of.
extern const Error kCutShort;

// How a file is opened: to read; to read and append to one that exists; or creating it.
enum class Access { kRead, kAppend, kCreate };

// Whether a lock lets other readers in.
enum class Lock { kShared, kExclusive };

// Makes the folder entry of name, a file just made, last: a new file's data on disk is lost with
// a lost entry.
Error SyncFolder(const char* name);

// An open file, closed when it goes. A failed close is not reported: by then a save is on disk,
// and reporting it would only make the user save it twice.
class File {
 public:
  File() = default;
  explicit File(NativeFile native, const char* name = "") : name_(name), native_(native) {}
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept
      : name_(other.name_), native_(std::exchange(other.native_, kNoFile)) {}
  File& operator=(File&& other) noexcept {
    std::swap(name_, other.name_);
    std::swap(native_, other.native_);
    return *this;
  }

  NativeFile native() const { return native_; }

  // Opens name, which must outlive the file, as access says. Returns false when there is no such
  // file (never for kCreate); throws when it is a folder, a device or a pipe, or cannot be opened.
  bool Open(const char* name, Access access);
  // The file's size now; throws as a failure to open it.
  std::uint64_t Size() const;
  // Reads up to size bytes; 0 at the end of the file.
  std::size_t Read(char* buffer, std::size_t size);
  // Moves to an offset from the start of the file.
  void Seek(std::uint64_t offset);
  // Reads up to size bytes at offset, fewer only at the end of the file; the position is left
  // anywhere.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
  // Takes the lock on kLockByte, waiting at most kLockWait, since a program that locks the whole
  // file must not freeze the window; throws, as a failure to do action, when it does not get it.
  // The wait is the system's, so savers take turns even when one saves without a pause.
  void LockWithin(Lock lock, Action action);
  Error Unlock();
  // Writes all of bytes at the end of the file, wherever that is by then: a program that does
  // not take the lock may have written since.
  Error WriteAtEnd(std::string_view bytes);
  // Returns once what was written is on disk.
  Error Sync();
  // Cuts the file back to size bytes.
  Error Truncate(std::uint64_t size);
  // Throws the AddressFileError that says action on the file failed with err.
  [[noreturn]] void Fail(Action action, Error err) const;

 private:
  const char* name_ = "";
  NativeFile native_ = kNoFile;
};

}  // namespace Platform
}  // namespace FileIo
