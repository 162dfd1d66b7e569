// Starts the program and watches or drives its windows from outside: CI checks the installed
// program through its Start-menu shortcut with it, tools/startup-time times start-ups and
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

namespace {

const wchar_t* const kMenuButtons[] = {L"入力", L"閲覧", L"終了"};
// Wine's first start of a program in a fresh prefix takes a few seconds.
constexpr DWORD kWaitMs = 30000;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Raw bytes to the standard handles: the C runtime's text mode would turn \n into \r\n.
void write(DWORD handle, const std::wstring& line) {
  std::string bytes = utf8(line + L"\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
            nullptr);
}
void say(const std::wstring& line) { write(STD_OUTPUT_HANDLE, line); }
int fail(const std::wstring& why) {
  write(STD_ERROR_HANDLE, L"qiro_probe: " + why);
  return 1;
}

std::wstring windowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool sameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK matchMenu(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window) && windowText(window) == L"QIRO") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collectButton(HWND window, LPARAM param) {
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  if (sameText(kind, L"Button"))
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(windowText(window));
  return TRUE;
}

class Started {
 public:
  Started(const std::wstring& program, const std::wstring& folder) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &m_info)) {
      m_info = {};
    }
  }
  ~Started() {
    if (!m_info.hProcess) return;
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(m_info.hProcess, 1);
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool running() const { return m_info.hProcess != nullptr; }

  // The visible window titled QIRO once the program waits for input, or null if it never comes.
  HWND waitForWindow() const {
    ULONGLONG deadline = GetTickCount64() + kWaitMs;
    WaitForInputIdle(m_info.hProcess, kWaitMs);
    do {
      Search search{m_info.dwProcessId, nullptr};
      EnumWindows(matchMenu, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      if (WaitForSingleObject(m_info.hProcess, 1) == WAIT_OBJECT_0) return nullptr;
    } while (GetTickCount64() < deadline);
    return nullptr;
  }

  // Ends the program at once: a program that ends by itself takes Wine two seconds more.
  void stop() const {
    TerminateProcess(m_info.hProcess, 1);
    WaitForSingleObject(m_info.hProcess, kWaitMs);
  }

  // Closes the window by its close box and returns the program's exit status, -1 if it stays.
  long closeAndWait(HWND window) const {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(m_info.hProcess, kWaitMs) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(m_info.hProcess, &status);
    return static_cast<long>(status);
  }

 private:
  PROCESS_INFORMATION m_info{};
};

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring documentsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

struct Shortcut {
  std::wstring target, folder, icon;
  int iconIndex = 0;
};

bool readShortcut(const std::wstring& link, Shortcut& out) {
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
    shell->GetIconLocation(text, MAX_PATH, &out.iconIndex);
    out.icon = text;
  }
  if (file) file->Release();
  if (shell) shell->Release();
  return read;
}

int checkShortcut(const std::wstring& link) {
  Shortcut shortcut;
  if (!readShortcut(link, shortcut)) return fail(L"cannot read the shortcut " + link);
  say(L"shortcut starts " + shortcut.target + L" in " + shortcut.folder + L", icon " +
      shortcut.icon + L"," + std::to_wstring(shortcut.iconIndex));
  std::wstring documents = documentsFolder();
  if (!sameText(shortcut.folder, documents))
    return fail(L"the shortcut's working folder is not Documents (" + documents + L")");
  if (ExtractIconExW(shortcut.icon.c_str(), -1, nullptr, nullptr, 0) == 0)
    return fail(L"the shortcut's icon file holds no icon");
  std::wstring dataFile = shortcut.folder + L"\\data.csv";
  if (exists(dataFile)) return fail(dataFile + L" is there before the start");

  Started program(shortcut.target, shortcut.folder);
  if (!program.running()) return fail(L"cannot start " + shortcut.target);
  HWND menu = program.waitForWindow();
  if (!menu) return fail(L"no window titled QIRO came up");
  std::vector<std::wstring> buttons;
  EnumChildWindows(menu, collectButton, reinterpret_cast<LPARAM>(&buttons));
  std::wstring shown;
  for (const auto& text : buttons) shown += L" " + text;
  say(L"menu QIRO:" + shown);
  if (!std::equal(buttons.begin(), buttons.end(), std::begin(kMenuButtons), std::end(kMenuButtons)))
    return fail(L"the menu's buttons are not 入力 閲覧 終了");
  long status = program.closeAndWait(menu);
  if (status != 0)
    return fail(L"closing the menu ended the program with " + std::to_wstring(status));
  if (exists(dataFile)) return fail(L"starting and closing the program wrote " + dataFile);
  say(L"closing the menu ended the program with 0; no data.csv written");
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int timeStarts(int runs, const std::vector<std::wstring>& programs) {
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
      HWND window = program.running() ? program.waitForWindow() : nullptr;
      QueryPerformanceCounter(&up);
      if (!window) return fail(L"no window titled QIRO came up from " + programs[i]);
      times[i].push_back(1000.0 * static_cast<double>(up.QuadPart - start.QuadPart) /
                         static_cast<double>(frequency.QuadPart));
      program.stop();
    }
  }
  double floor = median(times.back());
  for (size_t i = 0; i < programs.size(); ++i) {
    wchar_t line[512];
    double value = median(times[i]);
    std::swprintf(line, 512,
                  L"%-40ls median %7.1f ms (%.1f to %.1f) over %d starts, %.2f x the last",
                  programs[i].c_str(), value, *std::min_element(times[i].begin(), times[i].end()),
                  *std::max_element(times[i].begin(), times[i].end()), runs, value / floor);
    say(line);
  }
  return 0;
}

// The visible top-level window titled title, waiting for it a while; null if none comes.
HWND windowTitled(const std::wstring& title) {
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

BOOL CALLBACK collectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// The window's controls of the class kind, in the order they were made.
std::vector<HWND> controls(HWND window, const wchar_t* kind) {
  std::vector<HWND> all, matching;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&all));
  std::sort(all.begin(), all.end(),
            [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  for (HWND control : all) {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    if (sameText(name, kind)) matching.push_back(control);
  }
  return matching;
}

int typeText(const std::wstring& title, size_t box, const std::wstring& text) {
  HWND window = windowTitled(title);
  if (!window) return fail(L"no window titled " + title);
  std::vector<HWND> boxes = controls(window, L"Edit");
  if (box < 1 || box > boxes.size())
    return fail(title + L" has no text box " + std::to_wstring(box));
  SendMessageW(boxes[box - 1], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return 0;
}

// Sends what the button sends when pressed; SendMessage returns once the handler has run.
int clickButton(const std::wstring& title, const std::wstring& caption) {
  HWND window = windowTitled(title);
  if (!window) return fail(L"no window titled " + title);
  for (HWND button : controls(window, L"Button")) {
    if (windowText(button) != caption) continue;
    SetForegroundWindow(window);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    return 0;
  }
  return fail(title + L" has no button " + caption);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == L"shortcut") {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = checkShortcut(args[1]);
    CoUninitialize();
    return status;
  }
  if (args.size() >= 3 && args[0] == L"time" && std::wcstol(args[1].c_str(), nullptr, 10) > 0)
    return timeStarts(static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 10)),
                      {args.begin() + 2, args.end()});
  if (args.size() == 4 && args[0] == L"type")
    return typeText(args[1], std::wcstoul(args[2].c_str(), nullptr, 10), args[3]);
  if (args.size() == 3 && args[0] == L"click") return clickButton(args[1], args[2]);
  return fail(
      L"usage: qiro_probe shortcut LINK | time N PROGRAM... | type TITLE N TEXT | click TITLE "
      L"CAPTION");
}
