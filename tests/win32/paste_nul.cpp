// Starts the real quvenda.exe and pastes texts holding a NUL into the focused
// 编辑框1 with Ctrl+V, the way an operator pastes: the field takes the text up
// to its first NUL, unfiltered, and nothing after it.
//
//   paste_nul.exe PROGRAM LOG
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/win.h"

namespace {

using namespace std::string_view_literals;

FILE* g_log = nullptr;
int g_passed = 0;
int g_failed = 0;

std::string Narrow(std::wstring_view wide) {
  std::string out;
  for (wchar_t c : wide) {
    if (c == L'\0') {
      out += "\\0";
    } else if (c < 128) {
      out += static_cast<char>(c);
    } else {
      out += '?';
    }
  }
  return out;
}

bool Check(bool ok, const std::string& what) {
  (ok ? g_passed : g_failed) += 1;
  std::fprintf(g_log, "%s %s\n", ok ? "ok   " : "FAIL ", what.c_str());
  std::fflush(g_log);
  return ok;
}

bool WaitFor(const std::function<bool()>& condition, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(10);
  }
  return true;
}

void Key(WORD vk, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

void CtrlV() {
  Key(VK_CONTROL, true);
  Key('V', true);
  Key('V', false);
  Key(VK_CONTROL, false);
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

std::wstring FieldText(HWND field) {
  wchar_t buffer[256]{};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(field, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  return std::wstring(buffer, std::min<std::size_t>(copied, std::size(buffer)));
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
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + std::wstring(program) + L"\"";
  if (!Check(CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process) != 0,
             "the program starts")) {
    return;
  }
  HWND window = nullptr;
  WaitFor([&] {
    window = FindWindowW(nullptr, L"Quvenda1.01");
    return window != nullptr && IsWindowVisible(window);
  }, 10000);
  HWND field = window != nullptr
                   ? GetDlgItem(window, quvenda::win32::ControlId(quvenda::Control::编辑框1))
                   : nullptr;
  const DWORD thread = window != nullptr ? GetWindowThreadProcessId(window, nullptr) : 0;
  const auto focused = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && info.hwndFocus == field;
  };
  if (Check(field != nullptr && WaitFor(focused, 5000), "编辑框1 has the focus")) {
    for (const Case& c : kCases) {
      const std::string what = "Ctrl+V of \"" + Narrow(c.clipboard) + "\" into \"" +
                               Narrow(c.before) + "\" gives \"" + Narrow(c.after) + "\"";
      SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::wstring(c.before).c_str()));
      if (!Check(SetClipboard(c.clipboard), "the clipboard takes \"" + Narrow(c.clipboard) + "\""))
        continue;
      CtrlV();
      WaitFor([&] { return FieldText(field) == c.after; }, 5000);
      Sleep(300);  // and nothing more arrives
      const std::wstring got = FieldText(field);
      Check(got == c.after, what + " (got \"" + Narrow(got) + "\")");
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    Check(false, "the program ends");
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 3) return 2;
  wchar_t** argv = __wargv;
  g_log = _wfopen(argv[2], L"wb");
  if (g_log == nullptr) return 2;
  Run(argv[1]);
  std::fprintf(g_log, "RESULT %d %d\n", g_passed, g_failed);
  std::fclose(g_log);
  return g_failed == 0 ? 0 : 1;
}
