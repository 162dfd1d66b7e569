#include "file_io.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "address_file_error.h"
#include "file_platform.h"

namespace FileIo {

std::string_view LineEndBefore(std::string_view tail) {
  if (tail.empty() || tail.back() == '\n') return {};
  if (tail.back() == '\r') return "\n";
  return "\r\n";
}

void RefuseUtf8(std::string_view head, const char* name) {
  if (head != kUtf8Mark) return;
  throw AddressFileError(std::string(name) +
                         " は UTF-8 で保存されているため使えません。"
                         "シフトJIS の CSV として保存し直してください。");
}

std::string Message(const char* name, Action action, std::string_view reason) {
  std::string text(name);
  switch (action) {
    case Action::kOpen:
      text += " を開けません";
      break;
    case Action::kRead:
      text += " を読み込めません";
      break;
    case Action::kWrite:
      text += " に書き込めません";
      break;
    case Action::kUndo:
      text += " の書きかけの記録を取り消せません";
      break;
  }
  text += "（";
  text += reason;
  text += "）。";
  return text;
}

namespace {

// The fields of a LibreOffice lock file: name, system user, host, date and time, profile; a
// backslash takes the next character as it is, and ';' ends the line.
std::vector<std::string> OfficeLockFields(std::string_view text) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < text.size() && text[i] != ';'; ++i) {
    if (text[i] == ',') {
      fields.emplace_back();
    } else {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      fields.back() += text[i];
    }
  }
  return fields;
}

// LibreOffice's "25.12.2026 17:16" as a Japanese reader writes it, "2026/12/25 17:16".
std::string JapaneseTime(const std::string& time) {
  const auto digits = [&time](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (time[i] < '0' || time[i] > '9') return false;
    }
    return true;
  };
  if (time.size() != 16 || !digits(0, 2) || time[2] != '.' || !digits(3, 2) || time[5] != '.' ||
      !digits(6, 4) || time[10] != ' ' || !digits(11, 2) || time[13] != ':' || !digits(14, 2)) {
    return time;
  }
  return time.substr(6, 4) + "/" + time.substr(3, 2) + "/" + time.substr(0, 2) + time.substr(10);
}

}  // namespace

std::string OfficeLockOf(const char* name) {
  const std::string_view path(name);
  const size_t folder_end = path.find_last_of("/\\") + 1;  // 0 when there is no folder
  return std::string(path.substr(0, folder_end)) + ".~lock." +
         std::string(path.substr(folder_end)) + "#";
}

void RefuseBookOpenInOffice(const char* name) {
  const std::string lock = OfficeLockOf(name);
  std::error_code error;
  if (!std::filesystem::exists(lock, error)) return;
  std::ifstream in(lock, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const std::vector<std::string> fields = OfficeLockFields(text);
  // The name set in LibreOffice's options, else the system's user name.
  const std::string user = fields[0].empty() && fields.size() > 1 ? fields[1] : fields[0];
  const std::string time = fields.size() > 3 ? JapaneseTime(fields[3]) : "";
  std::string reason = "LibreOffice で開かれています";
  if (!user.empty() || !time.empty()) {
    reason += "。";
    if (!user.empty()) reason += user + " さんが ";
    if (!time.empty()) reason += time + " に";
    reason += "開きました";
  }
  const std::string lock_name = lock.substr(lock.find_last_of("/\\") + 1);
  throw AddressFileError(
      Message(name, Action::kWrite, reason) + "LibreOffice で " + std::string(name) +
      " を閉じてから、もう一度保存してください。"
      "LibreOffice を起動していないのにこの表示が出るときは、" +
      std::string(name) + " と同じフォルダーにある " + lock_name + " を削除してください。");
}

std::string BusyMessage(const char* name, Action action) {
  return Message(name, action, "ほかのプログラムが使用中です") +
         "そのプログラムを閉じてから、もう一度お試しください。";
}

std::optional<int> WaitAtMost(std::function<int()> wait, std::function<void()> let_go) {
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    int result = 0;
  };
  const auto state = std::make_shared<State>();
  // No system call waits for a lock with a time limit; a thread left waiting ends with the lock.
  std::thread([state, wait = std::move(wait), let_go = std::move(let_go)] {
    const int result = wait();
    const std::lock_guard<std::mutex> lock(state->mutex);
    if (state->abandoned) {
      if (result == 0) let_go();
      return;
    }
    state->done = true;
    state->result = result;
    state->ended.notify_one();
  }).detach();
  std::unique_lock<std::mutex> lock(state->mutex);
  if (!state->ended.wait_for(lock, kLockWait, [&] { return state->done; })) {
    state->abandoned = true;
    return std::nullopt;
  }
  return state->result;
}

void Reader::Unlock() {
  if (const Platform::Error err = File::Unlock(); err != 0) Fail(Action::kRead, err);
}

namespace {

// The file's bytes from `from` up to `to`, which is within the file.
std::string BytesAt(Platform::File& file, std::uint64_t from, std::uint64_t to) {
  std::string bytes(static_cast<size_t>(to - from), '\0');
  if (file.ReadAt(from, bytes.data(), bytes.size()) != bytes.size()) {
    file.Fail(Action::kRead, Platform::kCutShort);
  }
  return bytes;
}

// Holds a save's lock until the save is over, rolled back or not, and lets go before the file is
// closed: Windows frees a closed file's locks only when it gets round to it, and a saver waiting
// behind this one would wait for that too.
class SaveLockHeld {
 public:
  explicit SaveLockHeld(Platform::File& file) : file_(file) {
    file_.LockWithin(Platform::Lock::kExclusive, Action::kWrite);
  }
  ~SaveLockHeld() { file_.Unlock(); }
  SaveLockHeld(const SaveLockHeld&) = delete;
  SaveLockHeld& operator=(const SaveLockHeld&) = delete;

 private:
  Platform::File& file_;
};

}  // namespace

void Append(const char* name, std::string_view record) {
  RefuseBookOpenInOffice(name);
  Platform::File file;
  // Whoever finds no file syncs the folder too, whether or not another saver made it first.
  const bool created = !file.Open(name, Platform::Access::kAppend);
  if (created) file.Open(name, Platform::Access::kCreate);
  const SaveLockHeld lock(file);

  const std::uint64_t size = file.Size();
  RefuseUtf8(BytesAt(file, 0, std::min<std::uint64_t>(size, kUtf8Mark.size())), name);
  std::string out(
      LineEndBefore(BytesAt(file, size - std::min<std::uint64_t>(size, kTailBytes), size)));
  out += record;
  Platform::Error err = file.WriteAtEnd(out);
  if (err == 0) err = file.Sync();
  if (err == 0 && created) err = Platform::SyncFolder(name);
  if (err != 0) {
    // Half a record would break every record after it; a whole one not on disk may vanish.
    std::string message = Message(name, Action::kWrite, Platform::Reason(err));
    if (const Platform::Error undo = file.Truncate(size); undo != 0) {
      message += Message(name, Action::kUndo, Platform::Reason(undo));
    }
    throw AddressFileError(message);
  }
}

}  // namespace FileIo
