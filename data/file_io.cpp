#include "file_io.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "address_file_error.h"
#include "cp932.h"
#include "file_platform.h"

namespace FileIo {

using Platform::Error;
using Platform::Why;

std::string_view LineEndBefore(std::string_view tail) {
  if (tail.empty() || tail.back() == '\n') return {};
  if (tail.back() == '\r') return "\n";
  return "\r\n";
}

void RefuseUtf8(std::string_view head, const char* name) {
  if (head != kUtf8Mark) return;
  throw AddressFileError(std::string(name) +
                         "はUTF-8で保存されているため使えません。"
                         "シフトJISのCSVとして保存し直してください。");
}

std::string Message(const char* name, Action action, std::string_view reason) {
  std::string text(name);
  switch (action) {
    case Action::kOpen:
      text += "を開けません";
      break;
    case Action::kRead:
      text += "を読み込めません";
      break;
    case Action::kWrite:
      text += "に書き込めません";
      break;
    case Action::kUndo:
      text += "の書きかけの記録を取り消せません";
      break;
  }
  text += "（";
  text += reason;
  text += "）。";
  return text;
}

namespace {

constexpr std::string_view kBusyReason = "ほかのプログラムが使用中です";

}  // namespace

// The system's own words are never shown: they may be English, and they do not say what to do.
std::string Reason(Error err) {
  switch (Platform::WhyOf(err)) {
    case Why::kMissing:
      return "ファイルまたはフォルダーがありません";
    case Why::kNotAFolder:
      return "パスの途中がフォルダーではありません";
    case Why::kFolder:
      return "同じ名前のフォルダーがあります";
    case Why::kNotAFile:
      return "通常のファイルではありません";
    case Why::kNoSpace:
      return "ディスクの空き容量がありません";
    case Why::kQuota:
      return "ディスクの使用量が上限に達しています";
    case Why::kTooLarge:
      return "ファイルが大きすぎます";
    case Why::kDenied:
      return "アクセスが拒否されました";
    case Why::kReadOnly:
      return "読み取り専用の場所です";
    case Why::kIo:
      return "入出力エラーが起きました";
    case Why::kTooManyFiles:
      return "開いているファイルが多すぎます";
    case Why::kNoMemory:
      return "メモリーが足りません";
    case Why::kLoop:
      return "リンクが循環しています";
    case Why::kBusy:
      return std::string(kBusyReason);
    case Why::kOpenElsewhere:
      return "表計算ソフトなど、ほかのプログラムで開かれています";
    case Why::kCutShort:
      return "ファイルが途中で終わっています";
    case Why::kOther:
      break;
  }
  return "エラー番号" + std::to_string(err);
}

std::string BusyMessage(const char* name, Action action) {
  return Message(name, action, kBusyReason) +
         "そのプログラムを閉じてから、もう一度お試しください。";
}

namespace {

[[noreturn]] void Fail(const char* name, Action action, Error err) {
  std::string message = Message(name, action, Reason(err));
  // Excel keeps a book it has open from being written, and a program that locks the whole file
  // keeps out reads too: the user must know where to close it.
  if (Platform::WhyOf(err) == Why::kOpenElsewhere) {
    message += std::string("そのプログラムで") + name + "を閉じてから、もう一度お試しください。";
  }
  throw AddressFileError(message);
}

// A thread that cannot be had is no failure of the file, and the user can do something about it.
[[noreturn]] void FailForWantOfThread(const char* name, Action action) {
  throw AddressFileError(Message(name, action, "システムの資源が足りません") +
                         "ほかのプログラムを閉じてから、もう一度お試しください。");
}

// A wait for the lock on one file, on a thread of its own, since no system call waits for a lock
// with a time limit. Its caller gives it up after the wait; it then ends with the other program's
// lock, letting go of it at once.
struct LockWait {
  std::string name;
  bool done = false;
  bool abandoned = false;
  Error result = 0;
};

// The waits under way. At most one a file: each holds a thread and a handle until the other
// program lets go, and a user who keeps pressing a button would otherwise grow the process.
struct Waits {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::shared_ptr<LockWait>> under_way;
  std::function<void()> hook;
};

// Never destroyed: a wait given up may end after main.
Waits& TheWaits() {
  static Waits* const waits = new Waits;
  return *waits;
}

std::atomic<std::chrono::milliseconds::rep> lock_wait_ms{kLockWait.count()};

// Takes the lock, waiting at most the lock wait for a program that holds it, since a program
// that locks the whole file must not freeze the window; throws, as a failure to do action, when
// it does not get it.
void LockWithin(Platform::File& file, const char* name, Platform::Lock lock, Action action) {
  Error err = file.TryLock(lock);
  if (err == 0) return;
  if (Platform::WhyOf(err) != Why::kBusy) Fail(name, action, err);
  Waits& waits = TheWaits();
  if (!file.WaitsOnDuplicate()) {
    // Closing another descriptor of the file would drop every lock of the process's kind: only
    // an unbounded wait is safe.
    std::function<void()> hook;
    {
      const std::lock_guard<std::mutex> guard(waits.mutex);
      hook = waits.hook;
    }
    if (hook) hook();
    if (const Error waited = file.Wait(lock); waited != 0) Fail(name, action, waited);
    return;
  }

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(lock_wait_ms.load());
  std::unique_lock<std::mutex> guard(waits.mutex);
  for (;;) {
    const auto other = std::find_if(waits.under_way.begin(), waits.under_way.end(),
                                    [name](const auto& wait) { return wait->name == name; });
    if (other == waits.under_way.end()) break;
    // A wait given up holds its place until the other program lets go: refused at once.
    if ((*other)->abandoned) throw AddressFileError(BusyMessage(name, action));
    // Another thread of this program waits: its turn first, then the lock may be free.
    if (waits.changed.wait_until(guard, deadline) == std::cv_status::timeout) {
      throw AddressFileError(BusyMessage(name, action));
    }
    err = file.TryLock(lock);
    if (err == 0) return;
    if (Platform::WhyOf(err) != Why::kBusy) Fail(name, action, err);
  }

  Platform::File copy;
  if (const Error dup = file.Duplicate(copy); dup != 0) Fail(name, action, dup);
  const auto wait = std::make_shared<LockWait>();
  wait->name = name;
  waits.under_way.push_back(wait);
  const std::function<void()> hook = waits.hook;
  guard.unlock();
  if (hook) hook();
  try {
    std::thread([wait, copy = std::move(copy), lock]() mutable {
      const Error result = copy.Wait(lock);
      Waits& waits = TheWaits();
      const std::lock_guard<std::mutex> guard(waits.mutex);
      if (wait->abandoned && result == 0) copy.Unlock();
      wait->done = true;
      wait->result = result;
      std::erase(waits.under_way, wait);
      waits.changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    guard.lock();
    std::erase(waits.under_way, wait);
    waits.changed.notify_all();
    FailForWantOfThread(name, action);
  }
  guard.lock();
  if (!waits.changed.wait_until(guard, deadline, [&] { return wait->done; })) {
    wait->abandoned = true;
    throw AddressFileError(BusyMessage(name, action));
  }
  if (wait->result != 0) Fail(name, action, wait->result);
}

}  // namespace

std::chrono::milliseconds UseLockWait(std::chrono::milliseconds wait) {
  return std::chrono::milliseconds(lock_wait_ms.exchange(wait.count()));
}

void OnLockWait(std::function<void()> hook) {
  Waits& waits = TheWaits();
  const std::lock_guard<std::mutex> guard(waits.mutex);
  waits.hook = std::move(hook);
}

void AwaitAbandonedWaits() {
  Waits& waits = TheWaits();
  std::unique_lock<std::mutex> guard(waits.mutex);
  waits.changed.wait(guard, [&] { return waits.under_way.empty(); });
}

bool Reader::Open(const char* name) {
  name_ = name;
  const Error err = file_.Open(name, Platform::Access::kRead);
  if (err == 0) return true;
  if (Platform::WhyOf(err) == Why::kMissing) return false;
  Fail(name, Action::kOpen, err);
}

std::size_t Reader::Read(char* buffer, std::size_t size) {
  std::size_t got = 0;
  if (const Error err = file_.Read(buffer, size, got); err != 0) Fail(name_, Action::kRead, err);
  return got;
}

std::size_t Reader::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  if (const Error err = file_.ReadAt(offset, buffer, size, got); err != 0) {
    Fail(name_, Action::kRead, err);
  }
  return got;
}

void Reader::Seek(std::uint64_t offset) {
  if (const Error err = file_.Seek(offset); err != 0) Fail(name_, Action::kRead, err);
}

void Reader::LockShared() { LockWithin(file_, name_, Platform::Lock::kShared, Action::kRead); }

void Reader::Unlock() {
  if (const Error err = file_.Unlock(); err != 0) Fail(name_, Action::kRead, err);
}

namespace {

// Characters a name in a message box must not hold: controls and NUL, which end or break the
// text, line breaks, and the marks that turn the text around it right to left.
bool Unshowable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// The fields of a LibreOffice lock file: name, system user, host, date and time, profile; a
// backslash takes the next character as it is, and ';' ends the line. Nothing when the text is
// not of that shape.
std::optional<std::vector<std::string>> OfficeLockFields(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    if (!Cp932::NextUtf8(text, i, c)) return std::nullopt;
  }
  std::vector<std::string> fields(1);
  size_t i = 0;
  for (; i < text.size() && text[i] != ';'; ++i) {
    if (text[i] == ',') {
      fields.emplace_back();
    } else {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      fields.back() += text[i];
    }
  }
  if (i == text.size() || fields.size() < 5) return std::nullopt;
  return fields;
}

// A user's name as a message may show it: what would break the box left out, and no longer
// than kOfficeUserMost characters.
std::string ShownName(std::string_view name) {
  std::string shown;
  size_t count = 0;
  for (size_t i = 0; i < name.size();) {
    char32_t c;
    if (!Cp932::NextUtf8(name, i, c)) return {};  // a field split inside a character by a backslash
    if (Unshowable(c)) continue;
    if (count++ == kOfficeUserMost) {
      shown += "…";
      break;
    }
    Cp932::AppendUtf8(shown, c);
  }
  return shown;
}

// LibreOffice's "25.12.2026 17:16" as a Japanese reader writes it, "2026/12/25 17:16"; nothing
// for any other text.
std::string JapaneseTime(const std::string& time) {
  const auto digits = [&time](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (time[i] < '0' || time[i] > '9') return false;
    }
    return true;
  };
  if (time.size() != 16 || !digits(0, 2) || time[2] != '.' || !digits(3, 2) || time[5] != '.' ||
      !digits(6, 4) || time[10] != ' ' || !digits(11, 2) || time[13] != ':' || !digits(14, 2)) {
    return {};
  }
  return time.substr(6, 4) + "/" + time.substr(3, 2) + "/" + time.substr(0, 2) + time.substr(10);
}

// Who opened the book and when, from what the lock file holds, as the message says it; empty
// when the lock file does not say it in LibreOffice's own shape.
std::string OfficeLockWriter(std::string_view text) {
  const std::optional<std::vector<std::string>> fields = OfficeLockFields(text);
  if (!fields) return {};
  // The name set in LibreOffice's options, else the system's user name.
  std::string user = ShownName((*fields)[0]);
  if (user.empty()) user = ShownName((*fields)[1]);
  const std::string time = JapaneseTime((*fields)[3]);
  if (user.empty() && time.empty()) return {};
  std::string said = "。";
  if (!user.empty()) said += user + "さんが";
  if (!time.empty()) said += time + "に";
  return said + "開きました";
}

}  // namespace

std::string OfficeLockOf(const char* name) {
  const std::string_view path(name);
  const size_t folder_end = path.find_last_of("/\\") + 1;  // 0 when there is no folder
  return std::string(path.substr(0, folder_end)) + ".~lock." +
         std::string(path.substr(folder_end)) + "#";
}

// Whatever stands at the lock file's name keeps the book from being written: LibreOffice could
// not have made its own lock file there either, and only a lock file of its shape names anyone.
void RefuseBookOpenInOffice(const char* name) {
  const std::string lock = OfficeLockOf(name);
  Platform::File file;
  const Error err = file.Open(lock.c_str(), Platform::Access::kPeek);
  if (err != 0) {
    const Why why = Platform::WhyOf(err);
    if (why == Why::kMissing || why == Why::kNotAFolder) return;
  }
  std::string writer;
  if (err == 0) {
    char text[kOfficeLockMost + 1];
    size_t got = 0;
    if (file.ReadAt(0, text, sizeof text, got) == 0 && got <= kOfficeLockMost) {
      writer = OfficeLockWriter({text, got});
    }
  }
  const std::string lock_name = lock.substr(lock.find_last_of("/\\") + 1);
  throw AddressFileError(Message(name, Action::kWrite, "LibreOfficeで開かれています" + writer) +
                         "LibreOfficeで" + name +
                         "を閉じてから、もう一度保存してください。"
                         "LibreOfficeを起動していないのにこの表示が出るときは、" +
                         name + "と同じフォルダーにある「" + lock_name + "」を削除してください。");
}

namespace {

// The file's bytes from `from` up to `to`, which is within the file.
std::string BytesAt(Platform::File& file, const char* name, std::uint64_t from, std::uint64_t to) {
  std::string bytes(static_cast<size_t>(to - from), '\0');
  size_t got = 0;
  if (const Error err = file.ReadAt(from, bytes.data(), bytes.size(), got); err != 0) {
    Fail(name, Action::kRead, err);
  }
  if (got != bytes.size()) Fail(name, Action::kRead, Platform::kCutShort);
  return bytes;
}

// Holds a save's lock until the save is over, rolled back or not, and lets go before the file is
// closed: Windows frees a closed file's locks only when it gets round to it, and a saver waiting
// behind this one would wait for that too.
class SaveLockHeld {
 public:
  SaveLockHeld(Platform::File& file, const char* name) : file_(file) {
    LockWithin(file_, name, Platform::Lock::kExclusive, Action::kWrite);
  }
  ~SaveLockHeld() {
    if (file_.IsOpen()) file_.Unlock();
  }
  SaveLockHeld(const SaveLockHeld&) = delete;
  SaveLockHeld& operator=(const SaveLockHeld&) = delete;

 private:
  Platform::File& file_;
};

}  // namespace

void Append(const char* name, std::string_view record) {
  RefuseBookOpenInOffice(name);
  for (;;) {
    Platform::File file;
    // Whoever finds no file syncs the folder too, whether or not another saver made it first.
    Error err = file.Open(name, Platform::Access::kAppend);
    const bool created = err != 0 && Platform::WhyOf(err) == Why::kMissing;
    if (created) err = file.Open(name, Platform::Access::kCreate);
    if (err != 0) Fail(name, Action::kOpen, err);
    const SaveLockHeld lock(file, name);
    // A first save that failed may have removed the file while this one waited for the lock.
    bool at = true;
    if (err = file.IsAt(name, at); err != 0) Fail(name, Action::kOpen, err);
    if (!at) continue;

    std::uint64_t size = 0;
    if (err = file.Size(size); err != 0) Fail(name, Action::kOpen, err);
    RefuseUtf8(BytesAt(file, name, 0, std::min<std::uint64_t>(size, kUtf8Mark.size())), name);
    std::string out(
        LineEndBefore(BytesAt(file, name, size - std::min<std::uint64_t>(size, kTailBytes), size)));
    out += record;
    err = file.WriteAtEnd(out);
    if (err == 0) err = file.Sync();
    if (err == 0 && created) err = Platform::SyncFolder(name);
    if (err == 0) return;
    // Half a record would break every record after it; a whole one not on disk may vanish.
    std::string message = Message(name, Action::kWrite, Reason(err));
    if (const Error undo = file.Truncate(size); undo != 0) {
      message += Message(name, Action::kUndo, Reason(undo));
    } else if (created && size == 0) {
      // The folder as the save found it; an empty file left behind would be no harm.
      file.RemoveIfEmpty(name);
    }
    throw AddressFileError(message);
  }
}

}  // namespace FileIo
