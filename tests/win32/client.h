#pragma once
// What the programs that test quvenda.exe from a process of their own share:
// a log of checks that ends with "RESULT <passed> <failed>", waiting with a
// deadline, starting a program and finding its window, reading a window's
// text, and keystrokes through SendInput (real keyboard input, to the
// foreground window).

// _wfopen is fine here: MSVC's advice to use _wfopen_s is not needed.
#ifndef _CRT_SECURE_NO_WARNINGS
#define _CRT_SECURE_NO_WARNINGS
#endif

#include "shells/win32/win.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace quvenda::test_client {

inline constexpr DWORD kDefaultTimeoutMs = 5000;

// UTF-8, for the log.
inline std::string Narrow(std::wstring_view wide) {
  std::string out;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

// The one log of a client program: a line a check, "ok    …" or "FAIL  …",
// and the closing RESULT line that the scripts read.
class CheckLog {
 public:
  bool Open(const wchar_t* path) {
    file_ = _wfopen(path, L"wb");
    return file_ != nullptr;
  }

  void Line(const std::string& line) {
    std::fprintf(file_, "%s\n", line.c_str());
    std::fflush(file_);
  }

  bool Check(bool ok, const std::string& what) {
    (ok ? passed_ : failed_) += 1;
    Line((ok ? "ok    " : "FAIL  ") + what);
    return ok;
  }

  bool CheckText(std::wstring_view actual, std::wstring_view expected, const std::string& what) {
    return Check(actual == expected,
                 what + " (expected \"" + Narrow(expected) + "\", got \"" + Narrow(actual) + "\")");
  }

  // Writes the RESULT line and closes the log; the program's exit code: 0
  // only when there were checks and every one passed.
  int Finish() {
    Line("RESULT " + std::to_string(passed_) + " " + std::to_string(failed_));
    std::fclose(file_);
    file_ = nullptr;
    return failed_ == 0 && passed_ > 0 ? 0 : 1;
  }

 private:
  FILE* file_ = nullptr;
  int passed_ = 0;
  int failed_ = 0;
};

// A process that reads another program's rectangles and places the pointer
// by them works in the screen's own pixels only when it is DPI aware itself.
// Windows, and wine from 10 on, show an unaware process a screen scaled to
// 96 DPI (at 150 % a 1366 x 768 screen is 911 x 512 to it), so its pointer
// positions and the aware program's rectangles would not meet; wine 8 showed
// it the screen's own pixels.
inline void BecomeDpiAware() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using SetContext = BOOL(WINAPI*)(HANDLE);
  auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE: wine 8 refuses version 2.
  if (set == nullptr || set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3))) == 0) {
    SetProcessDPIAware();
  }
}

// Keeps the client's own windows (if any) alive while it waits.
inline void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

inline bool WaitFor(const std::function<bool()>& condition,
                    DWORD timeout_ms = kDefaultTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    PumpMessages();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(5);
  }
}

// A program started as a double click starts it: its path quoted as the
// command line, in `folder` (or the client's own folder). One still running
// when this goes is ended, so that no test leaves a program behind.
//
// On a loaded machine wine now and then fails to create a process at all
// (seen once in some twenty runs of the scenarios with both cores busy, as
// run_driver.sh sees its explorer fail to start the driver): a start is
// tried three times, half a second apart. A program that cannot start fails
// every try; failed_tries() says how many failed, and last_error() why.
class Process {
 public:
  explicit Process(const std::wstring& program, const std::wstring& folder = {}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
      if (attempt > 0) Sleep(500);
      std::wstring command = L"\"" + program + L"\"";
      started_ = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                                &process_) != 0;
      if (!started_) {
        ++failed_tries_;
        last_error_ = GetLastError();
      }
    }
  }

  ~Process() {
    if (!started_) return;
    if (!Ended(0)) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, kDefaultTimeoutMs);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return started_; }
  int failed_tries() const { return failed_tries_; }
  DWORD last_error() const { return last_error_; }
  DWORD id() const { return process_.dwProcessId; }

  bool Ended(DWORD timeout_ms) const {
    return WaitForSingleObject(process_.hProcess, timeout_ms) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = 12345;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  int failed_tries_ = 0;
  DWORD last_error_ = 0;
};

enum class WindowFilter {
  kShownUnowned,  // what a user sees as the program's window
  kAny,
};

// A top-level window of the process, of the given title and class where they
// are given; nullptr if there is none.
inline HWND FindProcessWindow(DWORD pid, const wchar_t* title, const wchar_t* window_class = nullptr,
                              WindowFilter filter = WindowFilter::kShownUnowned) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, window_class, title)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != pid) continue;
    if (filter == WindowFilter::kAny ||
        (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr)) {
      return window;
    }
  }
  return nullptr;
}

// The window's text, whatever its length, asked as another process asks.
inline std::wstring WindowText(HWND window, DWORD timeout_ms = kDefaultTimeoutMs) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeout_ms, &length);
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                      SMTO_ABORTIFHUNG, timeout_ms, &copied);
  buffer.resize(copied < length ? static_cast<std::size_t>(copied) : static_cast<std::size_t>(length));
  return buffer;
}

// The focused window of a GUI thread of another process.
inline HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// One key going down or up, as the keyboard sends it (the navigation keys
// are extended keys, as on a real keyboard).
inline INPUT KeyInput(WORD vk, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_HOME: case VK_END: case VK_INSERT: case VK_DELETE:
      input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
      break;
    default:
      break;
  }
  return input;
}

inline void SendKey(WORD vk, bool down) {
  INPUT input = KeyInput(vk, down);
  SendInput(1, &input, sizeof input);
}

inline void PressKey(WORD vk) {
  SendKey(vk, true);
  SendKey(vk, false);
}

}  // namespace quvenda::test_client
