#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "address_file_error.h"
#include "file_io.h"

namespace FileIo {
namespace {

std::wstring Wide(const char* name) {
  std::wstring out;
  for (const char* p = name; *p != '\0'; ++p) out += static_cast<wchar_t>(*p);
  return out;
}

// The system's own wording, in the user's language.
std::string Reason(DWORD err) {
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

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Only a disk file keeps what a save writes; Wine shows a Unix device or FIFO as another type.
void RefuseAllButFiles(HANDLE h, const char* name) {
  if (GetFileType(h) != FILE_TYPE_DISK) {
    throw AddressFileError(Message(name, Action::kOpen, kNotAFileReason));
  }
}

bool ReadAt(HANDLE h, std::uint64_t offset, char* buffer, DWORD size) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  return ReadFile(h, buffer, size, &got, &at) && got == size;
}

DWORD LockByte(HANDLE h, DWORD flags) {
  OVERLAPPED lock_at = At(kLockByte);
  return LockFileEx(h, flags, 0, 1, 0, &lock_at) ? 0 : GetLastError();
}

// Takes the lock, waiting at most kLockWait: a program that locks the whole file must not freeze
// the window. The wait is the system's, so savers take turns even when one saves without a pause;
// a duplicate of the handle shares its locks, and the waiting thread owns it.
void LockWithin(HANDLE h, DWORD flags, const char* name, Action action) {
  DWORD err = LockByte(h, flags | LOCKFILE_FAIL_IMMEDIATELY);
  if (err == 0) return;
  if (err != ERROR_LOCK_VIOLATION) Fail(name, action, err);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    Fail(name, action, GetLastError());
  }
  const auto waiter = std::make_shared<Handle>(copy);
  const std::optional<int> result =
      WaitAtMost([waiter, flags] { return static_cast<int>(LockByte(waiter->get(), flags)); },
                 [waiter] {
                   OVERLAPPED lock_at = At(kLockByte);
                   UnlockFileEx(waiter->get(), 0, 1, 0, &lock_at);
                 });
  if (!result) throw AddressFileError(BusyMessage(name, action));
  if (*result != 0) Fail(name, action, static_cast<DWORD>(*result));
}

}  // namespace

Reader::~Reader() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool Reader::Open(const char* name) {
  name_ = name;
  HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return false;
    Fail(name, Action::kOpen, err);
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  RefuseAllButFiles(h, name);
  return true;
}

size_t Reader::Read(char* buffer, size_t size) {
  DWORD got = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, want, &got, nullptr)) {
    Fail(name_, Action::kRead, GetLastError());
  }
  return got;
}

void Reader::Seek(std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN)) {
    Fail(name_, Action::kRead, GetLastError());
  }
}

size_t Reader::ReadAt(std::uint64_t offset, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + done);
    const size_t left = size - done;
    const DWORD want = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer + done, want, &got, &at)) {
      const DWORD err = GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      Fail(name_, Action::kRead, err);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void Reader::LockShared() {
  LockWithin(reinterpret_cast<HANDLE>(handle_), 0, name_, Action::kRead);
}

void Reader::Unlock() {
  OVERLAPPED lock_at = At(kLockByte);
  if (!UnlockFileEx(reinterpret_cast<HANDLE>(handle_), 0, 1, 0, &lock_at)) {
    Fail(name_, Action::kRead, GetLastError());
  }
}

void Append(const char* name, std::string_view record) {
  RefuseBookOpenInOffice(name);
  Handle file(CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) Fail(name, Action::kOpen, GetLastError());
  RefuseAllButFiles(file.get(), name);

  LockWithin(file.get(), LOCKFILE_EXCLUSIVE_LOCK, name, Action::kWrite);

  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) Fail(name, Action::kOpen, GetLastError());
  const auto old_size = static_cast<std::uint64_t>(size.QuadPart);

  const DWORD head_size =
      static_cast<DWORD>(old_size < kUtf8Mark.size() ? old_size : kUtf8Mark.size());
  std::string head(head_size, '\0');
  if (head_size > 0 && !ReadAt(file.get(), 0, head.data(), head_size)) {
    Fail(name, Action::kRead, GetLastError());
  }
  RefuseUtf8(head, name);

  const DWORD tail_size = static_cast<DWORD>(old_size < kTailBytes ? old_size : kTailBytes);
  std::string tail(tail_size, '\0');
  if (tail_size > 0 && !ReadAt(file.get(), old_size - tail_size, tail.data(), tail_size)) {
    Fail(name, Action::kRead, GetLastError());
  }
  std::string out(LineEndBefore(tail));
  out += record;

  // Wherever the end is now: a program that does not take the lock may have written since.
  OVERLAPPED at_end = At(~std::uint64_t{0});
  DWORD written = 0;
  DWORD err = 0;
  if (!WriteFile(file.get(), out.data(), static_cast<DWORD>(out.size()), &written, &at_end)) {
    err = GetLastError();
  } else if (written != out.size()) {
    err = ERROR_DISK_FULL;
  } else if (!FlushFileBuffers(file.get())) {
    // NTFS journals a new file's name, and the file's flush commits the journal: no folder sync.
    err = GetLastError();
  }
  if (err != 0) {
    // Half a record would break every record after it; a whole one not on disk may vanish.
    std::string message = Message(name, Action::kWrite, Reason(err));
    LARGE_INTEGER back;
    back.QuadPart = static_cast<LONGLONG>(old_size);
    if (!SetFilePointerEx(file.get(), back, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get())) {
      message += Message(name, Action::kUndo, Reason(GetLastError()));
    }
    throw AddressFileError(message);
  }
  OVERLAPPED lock_at = At(kLockByte);
  UnlockFileEx(file.get(), 0, 1, 0, &lock_at);
  // The record is on disk: reporting a failed close would only make the user save it twice.
  CloseHandle(file.release());
}

}  // namespace FileIo
