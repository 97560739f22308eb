// Starts an installed or unpacked quvenda.exe the way a user does, waits for
// its window, checks the title, presses Esc through SendInput (real keyboard
// input, to the foreground window) and reports the exit code.
//
//   start_and_close.exe PROGRAM TITLE LOG
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>";
// exits with 0 only when every check passed. Run inside a wine virtual
// desktop, where it can bring the window to the foreground.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

FILE* g_log = nullptr;
int g_passed = 0;
int g_failed = 0;

std::string Narrow(const std::wstring& wide) {
  std::string out;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

bool Check(bool ok, const std::string& what) {
  (ok ? g_passed : g_failed) += 1;
  std::fprintf(g_log, "%s %s\n", ok ? "ok   " : "FAIL ", what.c_str());
  std::fflush(g_log);
  return ok;
}

struct Search {
  DWORD pid;
  HWND found;
};

// The program's visible top-level window, whatever its title.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->pid && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

template <typename Condition>
bool WaitFor(Condition condition, DWORD timeout_ms) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
  return true;
}

void PressEsc() {
  INPUT keys[2]{};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_ESCAPE;
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

int Run(const std::wstring& program, const std::wstring& title) {
  // Started from its own folder, as a shortcut or a double click would.
  std::wstring folder = program.substr(0, program.find_last_of(L"\\/"));
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!Check(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.c_str(), &startup, &process) != 0,
             "the program starts: " + Narrow(program))) {
    return 1;
  }

  Search search{process.dwProcessId, nullptr};
  // Generous: the machine may be busy, and wine loads slowly.
  const bool shown = WaitFor(
      [&] {
        search.found = nullptr;
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      60000);
  if (Check(shown, "it shows a window")) {
    wchar_t text[256]{};
    GetWindowTextW(search.found, text, 256);
    Check(title == text,
          "the window is titled \"" + Narrow(title) + "\" (got \"" + Narrow(text) + "\")");
    SetForegroundWindow(search.found);
    Check(WaitFor([&] { return GetForegroundWindow() == search.found; }, 5000),
          "the window comes to the foreground");
    PressEsc();
  }

  const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  if (Check(ended, "Esc ends the program")) {
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    Check(code == 0, "exit code 0 (got " + std::to_string(code) + ")");
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  g_log = _wfopen(argv[3], L"wb");
  if (g_log == nullptr) return 2;
  Run(argv[1], argv[2]);
  std::fprintf(g_log, "RESULT %d %d\n", g_passed, g_failed);
  std::fclose(g_log);
  return g_failed == 0 && g_passed > 0 ? 0 : 1;
}
