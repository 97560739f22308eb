// What a screen reader is told about a new result, watched from a second
// process in the same (virtual) desktop, as screen readers watch: the result
// field 编辑框4 raises EVENT_OBJECT_LIVEREGIONCHANGED after each calculation
// (Enter on 计算按钮 and a click on it, each time, also when the result is the
// same), and after nothing else: not after typing into a field or into
// 编辑框4 itself, not when a press empties a field, not after 清除按钮. After
// each event, 编辑框4's name (what a screen reader speaks on it) is its
// caption followed by the result. Then 编辑框4 is read through UI Automation:
// a live region with the live setting "polite", named as through MSAA, still
// an edit control, while the other fields are no live regions.
//
// Under wine 8 the WinEvents arrive as on Windows, and UI Automation's client
// functions read another process's provider. What wine cannot show: whether
// a screen reader speaks (wine has none; the event and the live setting are
// what Narrator and NVDA act on), UI Automation's own live-region-changed
// event (not watched: the program raises the WinEvent), and 编辑框4's value through
// UI Automation (wine's bridge to the accessible object gives none; the value
// through MSAA is accessibility_client's).
//
// With QUVENDA_WITHOUT_UIA set, the run is one where uiautomationcore.dll
// cannot be loaded (as on a Windows without it): the events come all the
// same, and 编辑框4 answers as the other fields do, named through MSAA.
//
//   live_region_client.exe PROGRAM LOG
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>";
// exits with 0 only when every check passed.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/win.h"
#include "tests/win32/client.h"

#include <ole2.h>
#include <shellapi.h>

// This program's one definition of IID_IAccessible.
#include <initguid.h>

#include <oleacc.h>

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace {

using quvenda::Control;
using quvenda::win32::ControlId;
using namespace quvenda::test_client;

constexpr DWORD kTimeoutMs = 10000;
// After the last step: time for a stray event still on its way to arrive.
constexpr DWORD kQuietMs = 1000;

CheckLog g_log;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }

// ---- The events, as a screen reader's WinEvent hook receives them.

struct Seen {
  HWND hwnd;
  LONG object;
  LONG child;
  std::size_t step;  // the step under way when the event arrived
};

std::vector<Seen> g_seen;
std::size_t g_step = 0;

void CALLBACK OnLiveRegionChanged(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child,
                                  DWORD, DWORD) {
  if (event == EVENT_OBJECT_LIVEREGIONCHANGED) g_seen.push_back({hwnd, object, child, g_step});
}

int SeenIn(std::size_t step) {
  int count = 0;
  for (const Seen& seen : g_seen) count += seen.step == step ? 1 : 0;
  return count;
}

// ---- Input, as the operator gives it.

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

bool CursorAt(POINT point) {
  POINT now{};
  GetCursorPos(&now);
  return now.x == point.x && now.y == point.y;
}

// A left click in the middle of the window's client area. The cursor is
// moved first and must stay there (wine's X11 side can echo an older pointer
// position back); two clicks never come close enough to make a double-click.
void ClickInto(HWND window) {
  static ULONGLONG last_click = 0;
  const ULONGLONG wait_until = last_click + GetDoubleClickTime() + 50;
  for (ULONGLONG now = GetTickCount64(); now < wait_until; now = GetTickCount64()) {
    Sleep(static_cast<DWORD>(wait_until - now));
  }
  RECT client{};
  GetClientRect(window, &client);
  POINT point{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  ClientToScreen(window, &point);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  for (int attempt = 0; attempt < 20; ++attempt) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = (point.x * 65536 + width - 1) / width;
    move.mi.dy = (point.y * 65536 + height - 1) / height;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
    if (WaitFor([&] { return CursorAt(point); }, 500)) {
      Sleep(40);
      PumpMessages();
      if (CursorAt(point)) break;
    }
  }
  // The buttons carry the point too: an older position that wine echoes back
  // after the check above would otherwise take the click somewhere else.
  INPUT buttons[2]{};
  for (INPUT& button : buttons) {
    button.type = INPUT_MOUSE;
    button.mi.dx = (point.x * 65536 + width - 1) / width;
    button.mi.dy = (point.y * 65536 + height - 1) / height;
  }
  buttons[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  buttons[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  SendInput(2, buttons, sizeof buttons[0]);
  last_click = GetTickCount64();
}

// ---- UI Automation's client functions (uiautomationcore.dll, Windows 7 and
// later), looked up at run time: MinGW has no import library for them.

DECLARE_HANDLE(UiaNode);
constexpr LPARAM kUiaRootObjectId = -25;
constexpr int kLiveSettingProperty = 30135;  // UIA_LiveSettingPropertyId
constexpr int kNameProperty = 30005;         // UIA_NamePropertyId
constexpr int kControlTypeProperty = 30003;  // UIA_ControlTypePropertyId
constexpr int kValueProperty = 30045;        // UIA_ValueValuePropertyId
constexpr LONG kPolite = 1;                  // LiveSetting: Polite
constexpr LONG kEditControlType = 50004;     // UIA_EditControlTypeId

struct UiaClient {
  HRESULT(WINAPI* node_from_handle)(HWND, UiaNode*) = nullptr;
  HRESULT(WINAPI* get_property)(UiaNode, int, VARIANT*) = nullptr;
  BOOL(WINAPI* release)(UiaNode) = nullptr;
  bool usable() const {
    return node_from_handle != nullptr && get_property != nullptr && release != nullptr;
  }
};

template <typename Function>
void Lookup(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

UiaClient LoadUiaClient() {
  UiaClient uia;
  HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
  if (module == nullptr) return uia;
  Lookup(module, "UiaNodeFromHandle", uia.node_from_handle);
  Lookup(module, "UiaGetPropertyValue", uia.get_property);
  Lookup(module, "UiaNodeRelease", uia.release);
  return uia;
}

// A property of the window's UI Automation element; VT_EMPTY when there is
// no element or no answer.
VARIANT UiaProperty(const UiaClient& uia, HWND window, int property) {
  VARIANT value{};
  VariantInit(&value);
  UiaNode node = nullptr;
  if (FAILED(uia.node_from_handle(window, &node)) || node == nullptr) return value;
  if (FAILED(uia.get_property(node, property, &value))) VariantInit(&value);
  uia.release(node);
  return value;
}

std::string Describe(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return "nothing";
    case VT_I4: return "the number " + std::to_string(value.lVal);
    case VT_BSTR: {
      std::string quoted(1, '"');
      quoted += Narrow(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
      return quoted + '"';
    }
    case VT_UNKNOWN: return "\"not supported\"";
    default: return "a value of type " + std::to_string(value.vt);
  }
}

bool IsNumber(const VARIANT& value, LONG number) {
  return value.vt == VT_I4 && value.lVal == number;
}

// Whether the window answers UI Automation's own request itself, as a window
// with a provider of its own does.
bool AnswersUiaRequest(HWND window) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_GETOBJECT, 0, kUiaRootObjectId, SMTO_ABORTIFHUNG, kTimeoutMs,
                      &answer);
  return answer != 0;
}

// The name of the window's client object, as a screen reader reads it when
// told of a change there (NVDA speaks a live region's name, and only that).
std::wstring MsaaName(HWND window) {
  IAccessible* object = nullptr;
  std::wstring name;
  if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                           IID_IAccessible, reinterpret_cast<void**>(&object))) &&
      object != nullptr) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text)) && text != nullptr) {
      name.assign(text, SysStringLen(text));
    }
    SysFreeString(text);
    object->Release();
  }
  return name;
}

// What 编辑框4 should be named: its caption, and the result it holds.
std::wstring ExpectedName(HWND main) {
  const std::wstring caption = WindowText(GetDlgItem(main, ControlId(Control::ResultCaption)));
  const std::wstring result = WindowText(GetDlgItem(main, ControlId(Control::Result)));
  return result.empty() ? caption : caption + L" " + result;
}

// Without UI Automation, 编辑框4 is what it was before it became a live
// region: a field named through MSAA.
void ReadWithoutUia(HWND main) {
  HWND result = GetDlgItem(main, ControlId(Control::Result));
  Check(!LoadUiaClient().usable(), "UI Automation cannot be loaded in this run");
  Check(!AnswersUiaRequest(result), "编辑框4 has no provider of its own");
  const std::wstring name = MsaaName(result);
  const std::wstring expected = ExpectedName(main);
  Check(name == expected, "编辑框4 is named \"" + Narrow(expected) + "\" through MSAA (got \"" +
                              Narrow(name) + "\")");
}

void ReadThroughUia(HWND main) {
  HWND result = GetDlgItem(main, ControlId(Control::Result));
  HWND caption = GetDlgItem(main, ControlId(Control::ResultCaption));
  Check(AnswersUiaRequest(result), "编辑框4 answers UI Automation's request with a provider");
  const UiaClient uia = LoadUiaClient();
  if (!Check(uia.usable(), "UI Automation's client functions are there")) return;

  VARIANT live = UiaProperty(uia, result, kLiveSettingProperty);
  Check(IsNumber(live, kPolite), "编辑框4's live setting is polite (got " + Describe(live) + ")");
  VariantClear(&live);
  VARIANT name = UiaProperty(uia, result, kNameProperty);
  const std::wstring expected = ExpectedName(main);
  Check(!WindowText(caption).empty() && name.vt == VT_BSTR &&
            std::wstring(name.bstrVal, SysStringLen(name.bstrVal)) == expected,
        "编辑框4 is named after its caption and the result, \"" + Narrow(expected) + "\" (got " +
            Describe(name) + ")");
  VariantClear(&name);
  VARIANT type = UiaProperty(uia, result, kControlTypeProperty);
  Check(IsNumber(type, kEditControlType),
        "编辑框4 is still an edit control (got " + Describe(type) + ")");
  VariantClear(&type);
  // Shown, not checked: wine 8's bridge to the accessible object gives no
  // value, so wine cannot show it.
  VARIANT value = UiaProperty(uia, result, kValueProperty);
  g_log.Line("read  编辑框4's value through UI Automation: " + Describe(value) + ", its text \"" +
             Narrow(WindowText(result)) + "\"");
  VariantClear(&value);

  for (Control field : {Control::TopUp, Control::Bonus, Control::Rate}) {
    HWND hwnd = GetDlgItem(main, ControlId(field));
    const std::string who = "编辑框" + std::to_string(static_cast<int>(field) + 1);
    Check(!AnswersUiaRequest(hwnd), who + " has no provider of its own");
    VARIANT setting = UiaProperty(uia, hwnd, kLiveSettingProperty);
    Check(!IsNumber(setting, kPolite), who + " is no live region (got " + Describe(setting) + ")");
    VariantClear(&setting);
    // Shown, not checked: of a field without a provider of its own, wine 8's
    // UI Automation reads nothing from another process.
    VARIANT field_name = UiaProperty(uia, hwnd, kNameProperty);
    VARIANT field_type = UiaProperty(uia, hwnd, kControlTypeProperty);
    g_log.Line("read  " + who + " through UI Automation: name " + Describe(field_name) +
               ", control type " + Describe(field_type));
    VariantClear(&field_name);
    VariantClear(&field_type);
  }
}

// ---- The work flow, a step at a time.

struct Step {
  const char* what;
  std::function<void()> act;
  std::function<bool()> handled;  // the program has taken the input
  int announcements;              // events the step raises
};

void Run(const std::wstring& program, bool without_uia) {
  Process process(program);
  if (!Check(process.started(), "the program starts")) return;
  HWND main = nullptr;
  const bool shown = WaitFor(
      [&] { return (main = FindProcessWindow(process.id(), L"Quvenda1.01")) != nullptr; },
      kTimeoutMs);
  const DWORD thread = main != nullptr ? GetWindowThreadProcessId(main, nullptr) : 0;
  auto control = [&](Control c) { return GetDlgItem(main, ControlId(c)); };
  auto focused = [&](Control c) { return [&, c] { return FocusOf(thread) == control(c); }; };
  auto text = [&](Control c) { return WindowText(control(c)); };
  auto holds = [&](Control c, const wchar_t* value) {
    return [&, c, value] { return text(c) == value; };
  };
  if (!Check(shown, "a window titled Quvenda1.01 appears") ||
      !Check(WaitFor(focused(Control::TopUp), kTimeoutMs), "the focus is in 编辑框1")) {
    return;
  }

  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                      OnLiveRegionChanged, process.id(), 0, WINEVENT_OUTOFCONTEXT);
  if (!Check(hook != nullptr, "a WinEvent hook for live-region changes is set")) return;

  auto key = [](WORD vk) { return [vk] { PressKey(vk); }; };
  auto type = [](const wchar_t* typed) { return [typed] { TypeText(typed); }; };
  auto click = [&](Control c) { return [&, c] { ClickInto(control(c)); }; };
  auto empty = [&] {
    for (Control c : {Control::TopUp, Control::Bonus, Control::Rate, Control::Result}) {
      if (!text(c).empty()) return false;
    }
    return true;
  };
  const std::vector<Step> steps = {
      {"type 100 into 编辑框1", type(L"100"), holds(Control::TopUp, L"100"), 0},
      {"Enter in 编辑框1", key(VK_RETURN), focused(Control::Bonus), 0},
      {"type 20 into 编辑框2", type(L"20"), holds(Control::Bonus, L"20"), 0},
      {"Down in 编辑框2", key(VK_DOWN), focused(Control::Rate), 0},
      {"type 0.60 into 编辑框3", type(L"0.60"), holds(Control::Rate, L"0.60"), 0},
      {"Enter in 编辑框3 (its text becomes 0.6)", key(VK_RETURN), focused(Control::Calculate), 0},
      {"Enter on 计算按钮", key(VK_RETURN), holds(Control::Result, L"0.5"), 1},
      {"Enter on 计算按钮 again (the same result)", key(VK_RETURN), holds(Control::Result, L"0.5"), 1},
      {"click on 计算按钮", click(Control::Calculate), holds(Control::Result, L"0.5"), 1},
      {"click on 计算按钮 again", click(Control::Calculate), holds(Control::Result, L"0.5"), 1},
      {"click into 编辑框4", click(Control::Result), focused(Control::Result), 0},
      {"type 7 into 编辑框4", type(L"7"), [&] { return text(Control::Result).size() == 4; }, 0},
      {"click into 编辑框2 (empties it)", click(Control::Bonus), holds(Control::Bonus, L""), 0},
      {"type 30 into 编辑框2", type(L"30"), holds(Control::Bonus, L"30"), 0},
      {"click on 计算按钮 (a new result)", click(Control::Calculate),
       holds(Control::Result, L"0.4615384615385"), 1},
      {"click on 清除按钮", click(Control::Clear), empty, 0},
      // The last calculation also makes sure that anything raised by the
      // steps before it has arrived: events come in the order raised.
      {"click on 计算按钮 (empty fields)", click(Control::Calculate),
       [&] { return !text(Control::Result).empty(); }, 1},
  };

  int expected_total = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    g_step = i;
    step.act();
    const bool handled = WaitFor(step.handled, kTimeoutMs);
    if (step.announcements > 0) {
      WaitFor([&] { return SeenIn(i) >= step.announcements; }, kTimeoutMs);
    }
    expected_total += step.announcements;
    if (!Check(handled, "the program handles: " + std::string(step.what))) break;
    if (step.announcements > 0) {
      // What the event makes a screen reader speak: the field's name, which
      // must carry the result (the caption alone would say nothing new).
      const std::wstring result = text(Control::Result);
      const std::wstring spoken = MsaaName(control(Control::Result));
      Check(!result.empty() && spoken == ExpectedName(main),
            "after " + std::string(step.what) + ", 编辑框4's name is \"" + Narrow(spoken) +
                "\": its caption and the result \"" + Narrow(result) + "\"");
    }
  }
  g_step = steps.size();
  WaitFor([] { return false; }, kQuietMs);

  // The whole record, expected and seen side by side.
  bool all_as_expected = true;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int seen = SeenIn(i);
    char line[200];
    std::snprintf(line, sizeof line, "      %-44s expected %d, seen %d%s", steps[i].what,
                  steps[i].announcements, seen, seen == steps[i].announcements ? "" : "   <--");
    g_log.Line(line);
    all_as_expected = all_as_expected && seen == steps[i].announcements;
  }
  Check(all_as_expected, "one live-region change per calculation, none for anything else");
  Check(static_cast<int>(g_seen.size()) == expected_total,
        "in all " + std::to_string(expected_total) + " live-region changes (seen " +
            std::to_string(g_seen.size()) + ")");
  bool all_for_result = !g_seen.empty();
  for (const Seen& seen : g_seen) {
    all_for_result = all_for_result && seen.hwnd == control(Control::Result) &&
                     seen.object == OBJID_CLIENT && seen.child == CHILDID_SELF;
  }
  Check(all_for_result, "each is for 编辑框4's client area itself (OBJID_CLIENT, CHILDID_SELF)");
  UnhookWinEvent(hook);

  if (without_uia) {
    ReadWithoutUia(main);
  } else {
    ReadThroughUia(main);
  }

  PressKey(VK_ESCAPE);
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
  Run(args[1], GetEnvironmentVariableW(L"QUVENDA_WITHOUT_UIA", nullptr, 0) > 0);
  CoUninitialize();
  LocalFree(args);
  return g_log.Finish();
}
