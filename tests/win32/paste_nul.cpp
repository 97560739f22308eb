// Starts the real quvenda.exe and pastes texts holding a NUL into the focused
// 编辑框1 with Ctrl+V, the way an operator pastes: the field takes the text up
// to its first NUL, unfiltered, and nothing after it.
//
//   paste_nul.exe PROGRAM LOG
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>".

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "tests/win32/client.h"

namespace {

using namespace std::string_view_literals;
using namespace quvenda::test_client;

CheckLog g_log;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }

// The text for the log, its NULs shown as \0.
std::string Shown(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) out += c == L'\0' ? "\\0" : Narrow(std::wstring_view(&c, 1));
  return out;
}

void CtrlV() {
  SendKey(VK_CONTROL, true);
  PressKey('V');
  SendKey(VK_CONTROL, false);
}

// The whole of `text`, NULs included, then the terminating NUL.
bool SetClipboard(std::wstring_view text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  bool ok = false;
  if (memory != nullptr) {
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = L'\0';
    GlobalUnlock(memory);
    ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

struct Case {
  std::wstring_view clipboard;
  std::wstring_view before;  // written first: the caret then stands at 0
  std::wstring_view after;
};

const Case kCases[] = {
    {L"12\0 34"sv, L""sv, L"12"sv},
    {L"\0abc"sv, L""sv, L""sv},
    {L"7\0"sv, L""sv, L"7"sv},
    {L"5\0\0 6\0"sv, L""sv, L"5"sv},
    {L"1a b+"sv, L""sv, L"1a b+"sv},
    {L"12\0 34"sv, L"ab"sv, L"12ab"sv},
};

void Run(const wchar_t* program) {
  Process process(program);
  if (!Check(process.started(), "the program starts")) return;
  HWND window = nullptr;
  WaitFor([&] { return (window = FindProcessWindow(process.id(), L"Quvenda1.01")) != nullptr; },
          10000);
  HWND field = window != nullptr
                   ? GetDlgItem(window, quvenda::win32::ControlId(quvenda::Control::TopUp))
                   : nullptr;
  const DWORD thread = window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
  // The keys go to the active window: the first Ctrl+V waits until the
  // window is active, not only until its thread has put the focus in 编辑框1
  // (under load wine can take a moment longer for the one than the other).
  if (Check(field != nullptr && WaitFor([&] {
              return GetForegroundWindow() == window && FocusOf(thread) == field;
            }),
            "the window is active and 编辑框1 has the focus")) {
    for (const Case& c : kCases) {
      const std::string what = "Ctrl+V of \"" + Shown(c.clipboard) + "\" into \"" +
                               Shown(c.before) + "\" gives \"" + Shown(c.after) + "\"";
      SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::wstring(c.before).c_str()));
      if (!Check(SetClipboard(c.clipboard), "the clipboard takes \"" + Shown(c.clipboard) + "\""))
        continue;
      CtrlV();
      WaitFor([&] { return WindowText(field) == c.after; });
      Sleep(300);  // and nothing more arrives
      const std::wstring got = WindowText(field);
      Check(got == c.after, what + " (got \"" + Shown(got) + "\")");
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  Check(process.Ended(10000), "the program ends");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 3) return 2;
  wchar_t** argv = __wargv;
  if (!g_log.Open(argv[2])) return 2;
  Run(argv[1]);
  return g_log.Finish();
}
