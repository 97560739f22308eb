// Starts an installed or unpacked quvenda.exe the way a user does, waits for
// its window, checks the title, presses Esc through SendInput (real keyboard
// input, to the foreground window) and reports the exit code.
//
//   start_and_close.exe PROGRAM TITLE LOG
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>";
// exits with 0 only when every check passed. Run inside a wine virtual
// desktop, where it can bring the window to the foreground.

#include "tests/win32/client.h"

#include <string>

namespace {

using namespace quvenda::test_client;

CheckLog g_log;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }

void Run(const std::wstring& program, const std::wstring& title) {
  // Started from its own folder, as a shortcut or a double click would.
  Process process(program, program.substr(0, program.find_last_of(L"\\/")));
  if (!Check(process.started(), "the program starts: " + Narrow(program))) return;

  // Any title: the check below says which one it has. Generous: the machine
  // may be busy, and wine loads slowly.
  HWND window = nullptr;
  const bool shown = WaitFor(
      [&] { return (window = FindProcessWindow(process.id(), nullptr)) != nullptr; }, 60000);
  if (Check(shown, "it shows a window")) {
    const std::wstring text = WindowText(window);
    Check(text == title,
          "the window is titled \"" + Narrow(title) + "\" (got \"" + Narrow(text) + "\")");
    SetForegroundWindow(window);
    Check(WaitFor([&] { return GetForegroundWindow() == window; }),
          "the window comes to the foreground");
    PressKey(VK_ESCAPE);
  }
  if (Check(process.Ended(30000), "Esc ends the program")) {
    Check(process.ExitCode() == 0, "exit code 0 (got " + std::to_string(process.ExitCode()) + ")");
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 || !g_log.Open(argv[3])) return 2;
  Run(argv[1], argv[2]);
  return g_log.Finish();
}
