// Starts the program and watches or drives its windows from outside: CI checks the installed
// program through its Start-menu shortcut with it, tools/startup-time-windows times start-ups and
// tools/screenshots-windows types and clicks by messages (keystrokes into Wine lose Japanese).
//   qiro_probe shortcut LINK         start what LINK starts, in its working folder; check the menu
//   qiro_probe time N PROGRAM…       start each PROGRAM N times in turn; print median start-ups
//   qiro_probe type TITLE N TEXT     set the text of the Nth text box of the window TITLE
//   qiro_probe click TITLE CAPTION   press its button CAPTION; returns when the handler has
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "window_text.h"

namespace {

using WindowToolkit::WindowText;

const wchar_t* const kMenuButtons[] = {L"入力", L"閲覧", L"終了"};
// Wine's first start of a program in a fresh prefix takes a few seconds.
constexpr DWORD kWaitMs = 30000;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Raw bytes to the standard handles: the C runtime's text mode would turn \n into \r\n.
void Write(DWORD handle, const std::wstring& line) {
  std::string bytes = Utf8(line + L"\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
}
void Say(const std::wstring& line) { Write(STD_OUTPUT_HANDLE, line); }
int Fail(const std::wstring& why) {
  Write(STD_ERROR_HANDLE, L"qiro_probe: " + why);
  return 1;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK MatchMenu(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window) && WindowText(window) == L"QIRO") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectButton(HWND window, LPARAM param) {
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  if (SameText(kind, L"Button"))
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(WindowText(window));
  return TRUE;
}

class Started {
 public:
  Started(const std::wstring& program, const std::wstring& folder) {
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info_)) {
      info_ = {};
    }
  }
  ~Started() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool Running() const { return info_.hProcess != nullptr; }

  // The visible window titled QIRO once the program waits for input, or null if it never comes.
  HWND WaitForWindow() const {
    ULONGLONG deadline = GetTickCount64() + kWaitMs;
    WaitForInputIdle(info_.hProcess, kWaitMs);
    do {
      Search search{info_.dwProcessId, nullptr};
      EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      if (WaitForSingleObject(info_.hProcess, 1) == WAIT_OBJECT_0) return nullptr;
    } while (GetTickCount64() < deadline);
    return nullptr;
  }

  // Ends the program at once: a program that ends by itself takes Wine two seconds more.
  void Stop() const {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, kWaitMs);
  }

  // Closes the window by its close box and returns the program's exit status, -1 if it stays.
  long CloseAndWait(HWND window) const {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info_.hProcess, kWaitMs) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(info_.hProcess, &status);
    return static_cast<long>(status);
  }

 private:
  PROCESS_INFORMATION info_{};
};

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring DocumentsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

struct Shortcut {
  std::wstring target, folder, icon;
  int icon_index = 0;
};

bool ReadShortcut(const std::wstring& link, Shortcut& out) {
  IShellLinkW* shell = nullptr;
  IPersistFile* file = nullptr;
  bool read = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shell))) &&
      SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
    wchar_t text[MAX_PATH] = {};
    read = SUCCEEDED(shell->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
    out.target = text;
    text[0] = L'\0';
    shell->GetWorkingDirectory(text, MAX_PATH);
    out.folder = text;
    text[0] = L'\0';
    shell->GetIconLocation(text, MAX_PATH, &out.icon_index);
    out.icon = text;
  }
  if (file) file->Release();
  if (shell) shell->Release();
  return read;
}

int CheckShortcut(const std::wstring& link) {
  Shortcut shortcut;
  if (!ReadShortcut(link, shortcut)) return Fail(L"cannot read the shortcut " + link);
  Say(L"shortcut starts " + shortcut.target + L" in " + shortcut.folder + L", icon " +
      shortcut.icon + L"," + std::to_wstring(shortcut.icon_index));
  std::wstring documents = DocumentsFolder();
  if (!SameText(shortcut.folder, documents))
    return Fail(L"the shortcut's working folder is not Documents (" + documents + L")");
  if (ExtractIconExW(shortcut.icon.c_str(), -1, nullptr, nullptr, 0) == 0)
    return Fail(L"the shortcut's icon file holds no icon");
  std::wstring data_file = shortcut.folder + L"\\data.csv";
  if (Exists(data_file)) return Fail(data_file + L" is there before the start");

  Started program(shortcut.target, shortcut.folder);
  if (!program.Running()) return Fail(L"cannot start " + shortcut.target);
  HWND menu = program.WaitForWindow();
  if (!menu) return Fail(L"no window titled QIRO came up");
  std::vector<std::wstring> buttons;
  EnumChildWindows(menu, CollectButton, reinterpret_cast<LPARAM>(&buttons));
  std::wstring shown;
  for (const auto& text : buttons) shown += L" " + text;
  Say(L"menu QIRO:" + shown);
  if (!std::equal(buttons.begin(), buttons.end(), std::begin(kMenuButtons), std::end(kMenuButtons)))
    return Fail(L"the menu's buttons are not 入力 閲覧 終了");
  long status = program.CloseAndWait(menu);
  if (status != 0)
    return Fail(L"closing the menu ended the program with " + std::to_wstring(status));
  if (Exists(data_file)) return Fail(L"starting and closing the program wrote " + data_file);
  Say(L"closing the menu ended the program with 0; no data.csv written");
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int TimeStarts(int runs, const std::vector<std::wstring>& programs) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::vector<std::vector<double>> times(programs.size());
  // In turn, so that a slow spell of the machine falls on every program alike.
  for (int run = 0; run < runs; ++run) {
    for (size_t i = 0; i < programs.size(); ++i) {
      LARGE_INTEGER start, up;
      QueryPerformanceCounter(&start);
      Started program(programs[i], temp);
      HWND window = program.Running() ? program.WaitForWindow() : nullptr;
      QueryPerformanceCounter(&up);
      if (!window) return Fail(L"no window titled QIRO came up from " + programs[i]);
      times[i].push_back(1000.0 * static_cast<double>(up.QuadPart - start.QuadPart) /
                         static_cast<double>(frequency.QuadPart));
      program.Stop();
    }
  }
  double floor = Median(times.back());
  for (size_t i = 0; i < programs.size(); ++i) {
    wchar_t line[512];
    double value = Median(times[i]);
    std::swprintf(line, 512,
                  L"%-40ls median %7.1f ms (%.1f to %.1f) over %d starts, %.2f x the last",
                  programs[i].c_str(), value, *std::min_element(times[i].begin(), times[i].end()),
                  *std::max_element(times[i].begin(), times[i].end()), runs, value / floor);
    Say(line);
  }
  return 0;
}

// The visible top-level window titled title, waiting for it a while; null if none comes.
HWND WindowTitled(const std::wstring& title) {
  ULONGLONG deadline = GetTickCount64() + kWaitMs;
  do {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, nullptr, title.c_str())) != nullptr) {
      if (IsWindowVisible(found)) return found;
    }
    Sleep(10);
  } while (GetTickCount64() < deadline);
  return nullptr;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// The window's controls of the class kind, in the order they were made.
std::vector<HWND> Controls(HWND window, const wchar_t* kind) {
  std::vector<HWND> all, matching;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&all));
  std::sort(all.begin(), all.end(),
            [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  for (HWND control : all) {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    if (SameText(name, kind)) matching.push_back(control);
  }
  return matching;
}

int TypeText(const std::wstring& title, size_t box, const std::wstring& text) {
  HWND window = WindowTitled(title);
  if (!window) return Fail(L"no window titled " + title);
  std::vector<HWND> boxes = Controls(window, L"Edit");
  if (box < 1 || box > boxes.size())
    return Fail(title + L" has no text box " + std::to_wstring(box));
  SendMessageW(boxes[box - 1], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return 0;
}

// Sends what the button sends when pressed; SendMessage returns once the handler has run.
int ClickButton(const std::wstring& title, const std::wstring& caption) {
  HWND window = WindowTitled(title);
  if (!window) return Fail(L"no window titled " + title);
  for (HWND button : Controls(window, L"Button")) {
    if (WindowText(button) != caption) continue;
    SetForegroundWindow(window);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return 0;
  }
  return Fail(title + L" has no button " + caption);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == L"shortcut") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = CheckShortcut(args[1]);
    CoUninitialize();
    return status;
  }
  if (args.size() >= 3 && args[0] == L"time" && std::wcstol(args[1].c_str(), nullptr, 10) > 0)
    return TimeStarts(static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 10)),
                      {args.begin() + 2, args.end()});
  if (args.size() == 4 && args[0] == L"type")
    return TypeText(args[1], std::wcstoul(args[2].c_str(), nullptr, 10), args[3]);
  if (args.size() == 3 && args[0] == L"click") return ClickButton(args[1], args[2]);
  return Fail(
      L"usage: qiro_probe shortcut LINK | time N PROGRAM... | type TITLE N TEXT | click TITLE "
      L"CAPTION");
}
