// Starts the real quvenda.exe on a desktop smaller than its window and checks
// from outside that the window keeps its outer size of 380 × 250 there,
// centred with truncating halves (so partly off the screen), with the client
// area all that the frame leaves, and that it still closes with exit code 0.
//
//   small_screen.exe PROGRAM LOG WIDTH HEIGHT
//
// WIDTH and HEIGHT are the desktop's size as the caller made it. Writes one
// line per check to LOG and ends with "RESULT <passed> <failed>".

#include <cstdio>
#include <cwchar>
#include <string>

#include "app/controls.h"
#include "shells/win32/win.h"

namespace {

FILE* g_log = nullptr;
int g_passed = 0;
int g_failed = 0;

bool Check(bool ok, const std::string& what) {
  (ok ? g_passed : g_failed) += 1;
  std::fprintf(g_log, "%s %s\n", ok ? "ok   " : "FAIL ", what.c_str());
  std::fflush(g_log);
  return ok;
}

std::string Rect(const RECT& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%ld,%ld %ldx%ld", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  return text;
}

HWND FindProgramWindow(DWORD pid) {
  for (int i = 0; i < 2000; ++i) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, L"Quvenda1.01")) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == pid && IsWindowVisible(window)) return window;
    }
    Sleep(5);
  }
  return nullptr;
}

void Run(const wchar_t* program, int width, int height) {
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  if (!Check(screen_w == width && screen_h == height,
             "the desktop is " + std::to_string(width) + "x" + std::to_string(height) + " (it is " +
                 std::to_string(screen_w) + "x" + std::to_string(screen_h) + ")")) {
    return;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  if (!Check(CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process) != 0,
             "the program starts")) {
    return;
  }
  HWND window = FindProgramWindow(process.dwProcessId);
  if (Check(window != nullptr, "a window titled Quvenda1.01 appears")) {
    const int w = quvenda::kMainWindow.width, h = quvenda::kMainWindow.height;
    // Integer halves truncate towards zero: 301 wide gives -39, not -40.
    const RECT expected{(width - w) / 2, (height - h) / 2, (width - w) / 2 + w, (height - h) / 2 + h};
    RECT outer{};
    GetWindowRect(window, &outer);
    Check(EqualRect(&outer, &expected) != 0,
          "the outer rectangle is " + Rect(expected) + " (it is " + Rect(outer) + ")");

    // The frame's thickness for the window's own styles; the client area is
    // everything inside it.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    OffsetRect(&client, origin.x, origin.y);
    const RECT expected_client{expected.left - frame.left, expected.top - frame.top,
                               expected.right - frame.right, expected.bottom - frame.bottom};
    Check(EqualRect(&client, &expected_client) != 0,
          "the client area is " + Rect(expected_client) + " (it is " + Rect(client) + ")");

    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (Check(WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0, "the program ends")) {
    DWORD code = 12345;
    GetExitCodeProcess(process.hProcess, &code);
    Check(code == 0, "exit code 0 (got " + std::to_string(code) + ")");
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 5) return 2;
  wchar_t** argv = __wargv;
  g_log = _wfopen(argv[2], L"wb");
  if (g_log == nullptr) return 2;
  Run(argv[1], static_cast<int>(std::wcstol(argv[3], nullptr, 10)),
      static_cast<int>(std::wcstol(argv[4], nullptr, 10)));
  std::fprintf(g_log, "RESULT %d %d\n", g_passed, g_failed);
  std::fclose(g_log);
  return g_failed == 0 ? 0 : 1;
}
