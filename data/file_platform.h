#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "native_file.h"

// The porting seam of the file services, one implementation a platform (file_posix.cpp,
// file_win32.cpp): a wrapper a system call, which only file_io.cpp calls. Every call returns the
// system's Error, 0 for none; what it means to the user, and what follows, file_io.cpp decides.
namespace FileIo::Platform {

// What an error means, for the words the user is given.
enum class Why {
  kOther,
  kMissing,     // no such file
  kNotAFolder,  // a part of the path is no folder
  kFolder,      // a folder has the file's name
  kNotAFile,    // a device, a FIFO, a link where none is followed
  kNoSpace,
  kQuota,
  kTooLarge,
  kDenied,
  kReadOnly,
  kIo,
  kTooManyFiles,
  kNoMemory,
  kLoop,
  kBusy,           // another holds the lock
  kOpenElsewhere,  // Windows: another program opened the file without sharing it
  kCutShort,       // the file ended before the bytes it knew of
};

Why WhyOf(Error err);

// The error a read reports when a file ends before the bytes it knew of.
extern const Error kCutShort;

// How a file is opened: to read; to read one that is another program's, never following a link
// to it; to read and append to one that exists; or creating it.
enum class Access { kRead, kPeek, kAppend, kCreate };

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
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : native_(std::exchange(other.native_, kNoFile)) {}
  File& operator=(File&& other) noexcept {
    std::swap(native_, other.native_);
    return *this;
  }

  bool IsOpen() const { return native_ != kNoFile; }

  // Opens name as access says, without blocking, and only a regular file: a device or a FIFO
  // takes a save and keeps nothing, or never lets a search end. kCreate makes one when none is
  // there.
  Error Open(const char* name, Access access);
  void Close();
  Error Size(std::uint64_t& size) const;
  // Reads up to size bytes; got is 0 at the end of the file.
  Error Read(char* buffer, std::size_t size, std::size_t& got);
  // Moves to an offset from the start of the file.
  Error Seek(std::uint64_t offset);
  // Reads up to size bytes at offset, fewer only at the end of the file; the position is left
  // anywhere.
  Error ReadAt(std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got);

  // The lock on kLockByte (file_io.h), taken only when it is free: kBusy's error when another
  // holds it.
  Error TryLock(Lock lock);
  // Whether a Duplicate may wait for the lock on this file's behalf, so that the wait can be
  // given up. Where it may not (POSIX kernels before 3.15), only Wait on the file itself is safe.
  bool WaitsOnDuplicate() const;
  // Another handle of the same open file, which holds the locks it takes for this one too.
  Error Duplicate(File& copy) const;
  // Waits as long as it takes for the lock. The wait is the system's, so savers take turns even
  // when one saves without a pause.
  Error Wait(Lock lock);
  Error Unlock();

  // Writes all of bytes at the end of the file, wherever that is by then: a program that does
  // not take the lock may have written since.
  Error WriteAtEnd(std::string_view bytes);
  // Returns once what was written is on disk.
  Error Sync();
  // Cuts the file back to size bytes.
  Error Truncate(std::uint64_t size);
  // Whether name still names this file: a first save that failed removes the one it made.
  Error IsAt(const char* name, bool& at) const;
  // Removes name, which this file is and which holds no byte, unless another may still write to
  // it; closes the file either way. Called with the lock held.
  Error RemoveIfEmpty(const char* name);

 private:
  NativeFile native_ = kNoFile;
};

#ifndef _WIN32
// A test hook: runs, when set, on the saving thread just before it takes back a SIGXFSZ that its
// write may have raised, to send signals at that moment.
extern void (*before_size_signal_taken_back)();
#endif

}  // namespace FileIo::Platform
