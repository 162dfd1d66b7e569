#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "file_platform.h"

// The file services the address file needs, over the platform's own (file_platform.h).
// Failures throw AddressFileError with the system's reason.
namespace FileIo {

// Builds the user's message "<file> <action>（<reason>）。".
std::string Message(const char* name, Action action, std::string_view reason);

// The message for a lock that another program held for all of kLockWait.
std::string BusyMessage(const char* name, Action action);

// Reasons both platforms give in the same words.
inline constexpr std::string_view kFolderReason = "同じ名前のフォルダーがあります";
inline constexpr std::string_view kNotAFileReason = "通常のファイルではありません";

// A file open for reading, as a search reads it.
class Reader : private Platform::File {
 public:
  // Opens name, which must outlive the reader, for reading. Returns false when there is no
  // such file; throws when it is a folder, a device or a pipe.
  bool Open(const char* name) { return File::Open(name, Platform::Access::kRead); }
  using File::Read;
  using File::ReadAt;
  using File::Seek;
  // Waits until no save is under way, then keeps saves out until Unlock. Throws when another
  // program holds the lock for all of kLockWait.
  void LockShared() { LockWithin(Platform::Lock::kShared, Action::kRead); }
  void Unlock();
};

// The byte every save locks, on every platform, so that programs built for Windows and for Linux
// on one file (a shared folder, Wine) exclude each other: Wine and Samba map Windows' byte-range
// locks to POSIX ones. Far past any real end, because Windows enforces such locks on reads.
inline constexpr std::uint64_t kLockByte = 0x7FFFFFFFFFFFFFFE;

// How long a save or a search waits for a lock another program holds. QIRO's own saves hold it
// for well under a millisecond; a program that locks the whole file may hold it for hours.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// Runs wait, which blocks until it holds a lock and returns 0 or the system's error, on a thread
// of its own, and waits at most kLockWait for it. Returns wait's result, or nothing when the time
// ran out; wait then finishes alone, and let_go runs if it got the lock after all.
std::optional<int> WaitAtMost(std::function<int()> wait, std::function<void()> let_go);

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

// Throws the AddressFileError that says name is open in LibreOffice, by whom and since when, when
// its lock file (OfficeLockOf) stands. LibreOffice takes no system lock on a CSV file, and its
// next save of the book would drop every record saved meanwhile.
void RefuseBookOpenInOffice(const char* name);

// Appends record to name, which must be a regular file or none and not in UTF-8 (RefuseUtf8),
// with one write under an exclusive lock, first writing what LineEndBefore asks for, and returns
// once it is on disk. Throws, writing nothing, when the book is open in LibreOffice
// (RefuseBookOpenInOffice) or another program holds the lock for all of kLockWait.
// A failed or short write is rolled back to the old length; a failed rollback is reported too.
void Append(const char* name, std::string_view record);

}  // namespace FileIo
