#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "address_file_error.h"
#include "file_io.h"
#include "file_platform.h"

namespace FileIo::Platform {
namespace {

std::wstring Wide(const char* name) {
  std::wstring out;
  for (const char* p = name; *p != '\0'; ++p) out += static_cast<wchar_t>(*p);
  return out;
}

}  // namespace

const Error kCutShort = ERROR_HANDLE_EOF;

// The system's own wording, in the user's language.
std::string Reason(Error err) {
  wchar_t* text = nullptr;
  const DWORD len = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = len != 0 ? std::wstring(text, len) : L"";
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.' ||
                           wide.back() == L'。' || wide.back() == L' ')) {
    wide.pop_back();
  }
  if (wide.empty()) return "エラー " + std::to_string(err);
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

namespace {

[[noreturn]] void Fail(const char* name, Action action, DWORD err) {
  // Windows only says "access denied" when a folder has the file's name.
  if (err == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw AddressFileError(Message(name, action, kFolderReason));
    }
  }
  // The system's "sharing violation" does not tell the user what to do; Excel keeps a book it
  // has open from being written, and a program that locks the whole file keeps out reads too.
  if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
    throw AddressFileError(
        Message(name, action, "表計算ソフトなど、ほかのプログラムで開かれています") +
        "そのプログラムで " + name + " を閉じてから、もう一度お試しください。");
  }
  throw AddressFileError(Message(name, action, Reason(err)));
}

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

DWORD UnlockByte(HANDLE h) {
  OVERLAPPED lock_at = At(kLockByte);
  return UnlockFileEx(h, 0, 1, 0, &lock_at) ? 0 : GetLastError();
}

}  // namespace

// NTFS journals a new file's name, and the file's flush commits the journal: no folder sync.
Error SyncFolder(const char*) { return 0; }

File::~File() {
  if (native_ != kNoFile) CloseHandle(native_);
}

bool File::Open(const char* name, Access access) {
  name_ = name;
  if (access == Access::kRead) {
    native_ = CreateFileW(
        Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  } else {
    native_ = CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          access == Access::kCreate ? OPEN_ALWAYS : OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (native_ == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND && access != Access::kCreate) return false;
    Fail(Action::kOpen, err);
  }
  // Only a disk file keeps what a save writes; Wine shows a Unix device or FIFO as another type.
  if (GetFileType(native_) != FILE_TYPE_DISK) {
    throw AddressFileError(Message(name, Action::kOpen, kNotAFileReason));
  }
  return true;
}

std::uint64_t File::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(native_, &size)) Fail(Action::kOpen, GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

size_t File::Read(char* buffer, size_t size) {
  DWORD got = 0;
  if (!ReadFile(native_, buffer, Most(size), &got, nullptr)) Fail(Action::kRead, GetLastError());
  return got;
}

void File::Seek(std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(native_, to, nullptr, FILE_BEGIN)) Fail(Action::kRead, GetLastError());
}

size_t File::ReadAt(std::uint64_t offset, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + done);
    DWORD got = 0;
    if (!ReadFile(native_, buffer + done, Most(size - done), &got, &at)) {
      const DWORD err = GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      Fail(Action::kRead, err);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

// A duplicate of the handle shares its locks, and the waiting thread owns it.
void File::LockWithin(Lock lock, Action action) {
  const DWORD flags = lock == Lock::kShared ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
  const DWORD err = LockByte(native_, flags | LOCKFILE_FAIL_IMMEDIATELY);
  if (err == 0) return;
  if (err != ERROR_LOCK_VIOLATION) Fail(action, err);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), native_, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    Fail(action, GetLastError());
  }
  const auto waiter = std::make_shared<File>(copy);
  const std::optional<int> result =
      WaitAtMost([waiter, flags] { return static_cast<int>(LockByte(waiter->native(), flags)); },
                 [waiter] { UnlockByte(waiter->native()); });
  if (!result) throw AddressFileError(BusyMessage(name_, action));
  if (*result != 0) Fail(action, static_cast<DWORD>(*result));
}

Error File::Unlock() { return UnlockByte(native_); }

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

void File::Fail(Action action, Error err) const { Platform::Fail(name_, action, err); }

}  // namespace FileIo::Platform
