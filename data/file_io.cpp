#include "file_io.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "address_file_error.h"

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

}  // namespace FileIo
