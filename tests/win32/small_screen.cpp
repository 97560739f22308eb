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
#include "tests/win32/client.h"

namespace {

using namespace quvenda::test_client;

CheckLog g_log;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }

std::string Rect(const RECT& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%ld,%ld %ldx%ld", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  return text;
}

void Run(const wchar_t* program, int width, int height) {
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  if (!Check(screen_w == width && screen_h == height,
             "the desktop is " + std::to_string(width) + "x" + std::to_string(height) + " (it is " +
                 std::to_string(screen_w) + "x" + std::to_string(screen_h) + ")")) {
    return;
  }

  Process process(program);
  if (!Check(process.started(), "the program starts")) return;
  HWND window = nullptr;
  WaitFor([&] { return (window = FindProcessWindow(process.id(), L"Quvenda1.01")) != nullptr; },
          10000);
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
  if (Check(process.Ended(10000), "the program ends")) {
    Check(process.ExitCode() == 0, "exit code 0 (got " + std::to_string(process.ExitCode()) + ")");
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 5) return 2;
  wchar_t** argv = __wargv;
  if (!g_log.Open(argv[2])) return 2;
  Run(argv[1], static_cast<int>(std::wcstol(argv[3], nullptr, 10)),
      static_cast<int>(std::wcstol(argv[4], nullptr, 10)));
  return g_log.Finish();
}
