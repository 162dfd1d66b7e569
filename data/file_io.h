#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "file_platform.h"

// The file services the address file needs, over the platform's own (file_platform.h): what a
// failure means, how long a lock is waited for, and every message the user is given about a
// file. Failures throw AddressFileError.
namespace FileIo {

// What failed, as the user's message says it.
enum class Action { kOpen, kRead, kWrite, kUndo };

// Builds the user's message "<file><action>（<reason>）。".
std::string Message(const char* name, Action action, std::string_view reason);

// The reason the user is given for the system's err.
std::string Reason(Platform::Error err);

// The message for a lock that another program held for all of the wait, or that a wait given
// up earlier still waits for.
std::string BusyMessage(const char* name, Action action);

// A file open for reading, as a search reads it.
class Reader {
 public:
  // Opens name, which must outlive the reader, for reading. Returns false when there is no
  // such file; throws when it is a folder, a device or a pipe.
  bool Open(const char* name);
  std::size_t Read(char* buffer, std::size_t size);
  // Reads up to size bytes at offset, fewer only at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
  void Seek(std::uint64_t offset);
  // Waits until no save is under way, then keeps saves out until Unlock. Throws when another
  // program holds the lock for all of kLockWait.
  void LockShared();
  void Unlock();

 private:
  const char* name_ = "";
  Platform::File file_;
};

// The byte every save locks, on every platform, so that programs built for Windows and for Linux
// on one file (a shared folder, Wine) exclude each other: Wine and Samba map Windows' byte-range
// locks to POSIX ones. Far past any real end, because Windows enforces such locks on reads.
inline constexpr std::uint64_t kLockByte = 0x7FFFFFFFFFFFFFFE;

// How long a save or a search waits for a lock another program holds. QIRO's own saves hold it
// for well under a millisecond; a program that locks the whole file may hold it for hours.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// Test hooks. The wait for a lock another program holds (kLockWait unless set); returns the one
// before.
std::chrono::milliseconds UseLockWait(std::chrono::milliseconds wait);
// Runs, when set, on the thread that is about to wait for a lock held elsewhere.
void OnLockWait(std::function<void()> hook);
// Returns once no wait given up earlier still waits for a lock.
void AwaitAbandonedWaits();

// What Excel's "CSV UTF-8" puts first; read as code page 932 it would find nothing.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Throws the AddressFileError that says name is in UTF-8 when head, the file's first bytes (at
// most kUtf8Mark.size()), is kUtf8Mark.
void RefuseUtf8(std::string_view head, const char* name);

// How many of the file's last bytes Append reads to decide what goes before a record.
inline constexpr size_t kTailBytes = 1;

// What must be written before a record so that it starts a line: nothing after LF (or in an
// empty file), LF after CR, else CR LF. The reader never takes a record that starts a line as
// part of what comes before it, whatever that is. tail: the file's last bytes, at most
// kTailBytes; empty for an empty file.
std::string_view LineEndBefore(std::string_view tail);

// The lock file LibreOffice writes beside a book it has open: ".~lock.<file name>#".
std::string OfficeLockOf(const char* name);

// How much of a lock file is read: LibreOffice's own are a few hundred bytes.
inline constexpr std::size_t kOfficeLockMost = 4096;
// How many characters of the user's name it holds the message shows.
inline constexpr std::size_t kOfficeUserMost = 64;

// Throws the AddressFileError that says name is open in LibreOffice when anything stands at its
// lock file's name (OfficeLockOf): LibreOffice takes no system lock on a CSV file, and its next
// save of the book would drop every record saved meanwhile. The message names who opened it and
// when only from a lock file of LibreOffice's own shape; it is read bounded and never trusted.
void RefuseBookOpenInOffice(const char* name);

// Appends record to name, which must be a regular file or none and not in UTF-8 (RefuseUtf8),
// with one write under an exclusive lock, first writing what LineEndBefore asks for, and returns
// once it is on disk. Throws, writing nothing, when the book is open in LibreOffice
// (RefuseBookOpenInOffice) or another program holds the lock for all of kLockWait.
// A failed or short write is rolled back to the old length, and a file the save made is removed
// again; a failed rollback is reported too.
void Append(const char* name, std::string_view record);

}  // namespace FileIo
