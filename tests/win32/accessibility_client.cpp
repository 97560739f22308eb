// What a screen reader learns about the real quvenda.exe, asked from a second
// process in the same (virtual) desktop through Microsoft Active
// Accessibility, as screen readers and UI Automation's MSAA bridge ask it:
// each field is named after its caption, and keeps the standard edit
// control's role, value and states; the buttons and labels expose what the
// standard objects give them.
//
//   accessibility_client.exe PROGRAM LOG
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>";
// exits with 0 only when every check passed.

#include <cstdio>
#include <iterator>
#include <string>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/win.h"
#include "tests/win32/client.h"

#include <shellapi.h>

// This program's one definition of IID_IAccessible.
#include <initguid.h>

#include <oleacc.h>

namespace {

using quvenda::Control;
using quvenda::ControlKind;
using quvenda::kControls;
using quvenda::SettingsOf;
using quvenda::win32::ControlId;
using namespace quvenda::test_client;

constexpr DWORD kTimeoutMs = 10000;

CheckLog g_log;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }
bool CheckText(std::wstring_view actual, std::wstring_view expected, const std::string& what) {
  return g_log.CheckText(actual, expected, what);
}

// What an accessibility client reads from a window's client object.
struct Exposed {
  bool found = false;
  std::wstring name, value;
  long role = -1;
  long state = 0;
};

std::wstring TakeBstr(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// What the window itself answers (WM_GETOBJECT, as every client asks), or,
// with `standard`, the object Windows makes for a window of its class when the
// window answers nothing of its own: the yardstick for "unchanged".
Exposed Read(HWND hwnd, bool standard = false) {
  Exposed exposed;
  IAccessible* object = nullptr;
  const HRESULT hr =
      standard ? CreateStdAccessibleObject(hwnd, OBJID_CLIENT, IID_IAccessible,
                                           reinterpret_cast<void**>(&object))
               : AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                            IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(hr) || object == nullptr) return exposed;
  exposed.found = true;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text))) exposed.name = TakeBstr(text);
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text))) exposed.value = TakeBstr(text);
  VARIANT result{};
  if (SUCCEEDED(object->get_accRole(self, &result)) && result.vt == VT_I4) exposed.role = result.lVal;
  VariantClear(&result);
  if (SUCCEEDED(object->get_accState(self, &result)) && result.vt == VT_I4) exposed.state = result.lVal;
  VariantClear(&result);
  object->Release();
  return exposed;
}

void Describe(const std::string& who, const Exposed& e) {
  char line[200];
  std::snprintf(line, sizeof line, "read  %s: name \"%s\", role %ld, value \"%s\", state 0x%lx",
                who.c_str(), Narrow(e.name).c_str(), e.role, Narrow(e.value).c_str(), e.state);
  g_log.Line(line);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT keys[2]{};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = c;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof keys[0]);
  }
}

// The label whose caption names the field, as the window shows it.
HWND CaptionLabel(HWND main, Control field) {
  for (const auto& row : kControls) {
    if (row.caption_of == field) return GetDlgItem(main, ControlId(row.control));
  }
  return nullptr;
}

void Run(const std::wstring& program) {
  Process process(program);
  if (!Check(process.started(), "the program starts")) return;
  HWND main = nullptr;
  const bool shown = WaitFor(
      [&] { return (main = FindProcessWindow(process.id(), L"Quvenda1.01")) != nullptr; },
      kTimeoutMs);
  const DWORD thread = main != nullptr ? GetWindowThreadProcessId(main, nullptr) : 0;
  auto focus = [thread] { return FocusOf(thread); };
  HWND first = main != nullptr ? GetDlgItem(main, ControlId(Control::TopUp)) : nullptr;
  if (Check(shown, "a window titled Quvenda1.01 appears") &&
      Check(WaitFor([&] { return focus() == first; }, kTimeoutMs), "the focus is in 编辑框1")) {
    // Every field: named after its caption, the standard role, value = text.
    for (const auto& row : kControls) {
      if (row.kind != ControlKind::Field) continue;
      HWND field = GetDlgItem(main, ControlId(row.control));
      const std::string who = "field " + std::string(row.role);
      const Exposed e = Read(field);
      Describe(who, e);
      if (!Check(e.found, who + ": an accessible object")) continue;
      HWND label = CaptionLabel(main, row.control);
      Check(label != nullptr && !WindowText(label).empty(), who + ": has a caption on screen");
      CheckText(e.name, WindowText(label), who + ": named after its caption");
      Check(e.role == ROLE_SYSTEM_TEXT, who + ": role is editable text");
      CheckText(e.value, WindowText(field), who + ": value is its text");
      const Exposed plain = Read(field, true);
      Check(e.role == plain.role && e.value == plain.value && e.state == plain.state,
            who + ": role, value and state are the standard edit control's");
      Check((e.state & STATE_SYSTEM_FOCUSABLE) != 0, who + ": focusable");
      Check(((e.state & STATE_SYSTEM_FOCUSED) != 0) == (focus() == field),
            who + ": focused exactly when it has the focus");
      Check((e.state & (STATE_SYSTEM_READONLY | STATE_SYSTEM_UNAVAILABLE)) == 0,
            who + ": neither read-only nor unavailable");
    }

    // The value follows the text: typed by the operator, and written by
    // another program with WM_SETTEXT.
    TypeText(L"12a3");
    const bool typed = WaitFor([&] { return WindowText(first) == L"123"; }, kTimeoutMs);
    Check(typed, "typing 12a3 into 编辑框1 leaves 123 (the filter still works)");
    const Exposed after_typing = Read(first);
    Describe("field top-up amount after typing", after_typing);
    CheckText(after_typing.value, L"123", "the value of 编辑框1 follows what was typed");
    HWND result = GetDlgItem(main, ControlId(Control::Result));
    SendMessageTimeoutW(result, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0.8571428571429"),
                        SMTO_ABORTIFHUNG, kTimeoutMs, nullptr);
    const Exposed after_write = Read(result);
    Describe("field result after WM_SETTEXT", after_write);
    CheckText(after_write.value, L"0.8571428571429", "the value of 编辑框4 follows its text");
    // The result field is read with what it holds: a screen reader told
    // that it changed speaks its name.
    const std::wstring caption = WindowText(CaptionLabel(main, Control::Result));
    CheckText(after_write.name, caption + L" 0.8571428571429",
              "编辑框4 is named after its caption and the text it holds");

    // Buttons and labels: the standard objects' answers, unchanged. (Windows
    // gives a button the push-button role; wine 8's standard object gives
    // it the plain client role, so the role is compared, not named.)
    for (const auto& row : kControls) {
      if (row.kind == ControlKind::Field) continue;
      HWND control = GetDlgItem(main, ControlId(row.control));
      const std::string who = std::string(row.kind == ControlKind::Button ? "button " : "label ") +
                              std::string(row.role);
      const Exposed e = Read(control);
      Describe(who, e);
      if (!Check(e.found, who + ": an accessible object")) continue;
      const Exposed plain = Read(control, true);
      CheckText(e.name, plain.name, who + ": the standard name");
      Check(e.role == plain.role && e.value == plain.value && e.state == plain.state,
            who + ": the standard role, value and state");
      CheckText(e.name, WindowText(control), who + ": named by its text");
    }
    // Esc closes the program, which exits with 0.
    PressKey(VK_ESCAPE);
  }
  const bool exited = process.Ended(kTimeoutMs);
  Check(exited && process.ExitCode() == 0, "Esc closes the program with exit code 0");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 3) return 2;
  if (!g_log.Open(args[2])) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Run(args[1]);
  CoUninitialize();
  LocalFree(args);
  return g_log.Finish();
}
