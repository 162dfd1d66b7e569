#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "file_io.h"
#include "file_platform.h"

namespace FileIo::Platform {
namespace {

// Errors of this program's own, for what Windows says in other words or not at all; bit 29 marks
// an application's codes.
constexpr DWORD kFolderError = 0x20000001;      // "access denied" where a folder has the name
constexpr DWORD kNotRegularError = 0x20000002;  // a device or a FIFO, as Wine shows a Unix one
constexpr DWORD kBusyError = 0x20000003;        // the lock byte held by another
constexpr DWORD kCutShortError = 0x20000004;

std::wstring Wide(const char* name) {
  std::wstring out;
  for (const char* p = name; *p != '\0'; ++p) out += static_cast<wchar_t>(*p);
  return out;
}

}  // namespace

const Error kCutShort = kCutShortError;

Why WhyOf(Error err) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Why::kMissing;
    case kFolderError:
      return Why::kFolder;
    case kNotRegularError:
      return Why::kNotAFile;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Why::kNoSpace;
#ifdef ERROR_DISK_QUOTA_EXCEEDED
    case ERROR_DISK_QUOTA_EXCEEDED:
      return Why::kQuota;
#endif
    case ERROR_FILE_TOO_LARGE:
      return Why::kTooLarge;
    case ERROR_ACCESS_DENIED:
      return Why::kDenied;
    case ERROR_WRITE_PROTECT:
      return Why::kReadOnly;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
      return Why::kIo;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Why::kTooManyFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return Why::kNoMemory;
    case ERROR_CANT_RESOLVE_FILENAME:
      return Why::kLoop;
    case kBusyError:
      return Why::kBusy;
    // Excel keeps a book it has open from being written, and a program that locks the whole file
    // keeps out reads too.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Why::kOpenElsewhere;
    case kCutShortError:
    case ERROR_HANDLE_EOF:
      return Why::kCutShort;
    default:
      return Why::kOther;
  }
}

namespace {

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// What one ReadFile is asked for: its size is a DWORD, and 1 GiB keeps well inside it.
DWORD Most(size_t size) {
  constexpr DWORD kMost = 0x40000000;
  return size > kMost ? kMost : static_cast<DWORD>(size);
}

DWORD LockByte(HANDLE h, DWORD flags) {
  OVERLAPPED lock_at = At(kLockByte);
  return LockFileEx(h, flags, 0, 1, 0, &lock_at) ? 0 : GetLastError();
}

}  // namespace

// NTFS journals a new file's name, and the file's flush commits the journal: no folder sync.
Error SyncFolder(const char*) { return 0; }

void File::Close() {
  if (native_ != kNoFile) CloseHandle(native_);
  native_ = kNoFile;
}

Error File::Open(const char* name, Access access) {
  Close();
  const std::wstring wide = Wide(name);
  if (access == Access::kRead || access == Access::kPeek) {
    // A link to another program's file is not followed: the link itself is opened.
    const DWORD flags =
        access == Access::kPeek ? FILE_FLAG_OPEN_REPARSE_POINT : FILE_FLAG_SEQUENTIAL_SCAN;
    native_ = CreateFileW(wide.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  } else {
    native_ = CreateFileW(
        wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        access == Access::kCreate ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (native_ == INVALID_HANDLE_VALUE) {
    native_ = kNoFile;
    const DWORD err = GetLastError();
    // Windows only says "access denied" when a folder has the file's name.
    if (err == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return kFolderError;
      }
    }
    return err;
  }
  // Only a disk file keeps what a save writes; Wine shows a Unix device or FIFO as another type.
  if (GetFileType(native_) != FILE_TYPE_DISK) {
    Close();
    return kNotRegularError;
  }
  return 0;
}

Error File::Size(std::uint64_t& size) const {
  LARGE_INTEGER now;
  if (!GetFileSizeEx(native_, &now)) return GetLastError();
  size = static_cast<std::uint64_t>(now.QuadPart);
  return 0;
}

Error File::Read(char* buffer, size_t size, size_t& got) {
  DWORD n = 0;
  if (!ReadFile(native_, buffer, Most(size), &n, nullptr)) return GetLastError();
  got = n;
  return 0;
}

Error File::Seek(std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(native_, to, nullptr, FILE_BEGIN) ? 0 : GetLastError();
}

Error File::ReadAt(std::uint64_t offset, char* buffer, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    OVERLAPPED at = At(offset + got);
    DWORD n = 0;
    if (!ReadFile(native_, buffer + got, Most(size - got), &n, &at)) {
      const DWORD err = GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      return err;
    }
    if (n == 0) break;
    got += n;
  }
  return 0;
}

Error File::TryLock(Lock lock) {
  const DWORD flags = lock == Lock::kShared ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
  const DWORD err = LockByte(native_, flags | LOCKFILE_FAIL_IMMEDIATELY);
  return err == ERROR_LOCK_VIOLATION ? kBusyError : err;
}

// A duplicate of the handle shares its locks.
bool File::WaitsOnDuplicate() const { return true; }

Error File::Duplicate(File& copy) const {
  copy.Close();
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), native_, GetCurrentProcess(), &handle, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return GetLastError();
  }
  copy.native_ = handle;
  return 0;
}

Error File::Wait(Lock lock) {
  return LockByte(native_, lock == Lock::kShared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
}

Error File::Unlock() {
  OVERLAPPED lock_at = At(kLockByte);
  return UnlockFileEx(native_, 0, 1, 0, &lock_at) ? 0 : GetLastError();
}

Error File::WriteAtEnd(std::string_view bytes) {
  // An offset of all ones writes at the end as it is then.
  OVERLAPPED at_end = At(~std::uint64_t{0});
  DWORD written = 0;
  if (!WriteFile(native_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at_end)) {
    return GetLastError();
  }
  return written == bytes.size() ? 0 : ERROR_DISK_FULL;
}

Error File::Sync() { return FlushFileBuffers(native_) ? 0 : GetLastError(); }

Error File::Truncate(std::uint64_t size) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(native_, to, nullptr, FILE_BEGIN) && SetEndOfFile(native_)
             ? 0
             : GetLastError();
}

// A file removed is never written to: RemoveIfEmpty removes only one that no other has open.
Error File::IsAt(const char*, bool& at) const {
  at = true;
  return 0;
}

// Opened again with no sharing, the file is one no other saver or search has open, and none can
// open it until it is gone; only then is it marked to go when closed.
Error File::RemoveIfEmpty(const char* name) {
  Unlock();
  Close();
  const HANDLE alone = CreateFileW(Wide(name).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (alone == INVALID_HANDLE_VALUE) return GetLastError();
  LARGE_INTEGER size;
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  Error err = 0;
  if (!GetFileSizeEx(alone, &size)) {
    err = GetLastError();
  } else if (size.QuadPart == 0 &&
             !SetFileInformationByHandle(alone, FileDispositionInfo, &remove, sizeof remove)) {
    err = GetLastError();
  }
  CloseHandle(alone);
  return err;
}

}  // namespace FileIo::Platform
