// The hook DLL of the high-contrast test (see high_contrast_hook.h). It runs
// inside the program's thread and acts only on the test's command message.

#define QUVENDA_HIGH_CONTRAST_HOOK_BUILD
#include "tests/win32/high_contrast_hook.h"

#include <array>

#include "tests/win32/high_contrast.h"
#include "tests/win32/import_patch.h"

namespace {

using quvenda::high_contrast_hook::Shared;
using quvenda::test_client::HighContrastSwitch;
using quvenda::test_client::kSystemColourCount;

HINSTANCE g_module = nullptr;
Shared* g_shared = nullptr;
// Filled by Install with the program's colours for every system colour index; the kOriginalColours
// command puts these back.
std::array<COLORREF, kSystemColourCount> g_original{};

// These hold the addresses the program's imports were bound to before the counters replaced them.
// Each is set only when PatchImport reported an address.
HBRUSH(WINAPI* g_create_solid_brush)(COLORREF) = nullptr;
BOOL(WINAPI* g_delete_object)(HGDIOBJ) = nullptr;

// Maps the test's mapping on first use and keeps the view for later calls. It returns null while
// the test has not made the mapping, so commands are ignored until then.
Shared* Mine() {
  if (g_shared != nullptr) return g_shared;
  wchar_t name[64];
  quvenda::high_contrast_hook::MappingName(GetCurrentProcessId(), name);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE | FILE_MAP_READ, FALSE, name);
  if (mapping == nullptr) return nullptr;
  g_shared = static_cast<Shared*>(
      MapViewOfFile(mapping, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, sizeof(Shared)));
  CloseHandle(mapping);  // the view keeps it
  return g_shared;
}

// Calls through to the bound function and counts only brushes that were actually made. Nothing is
// counted before the shared view exists.
HBRUSH WINAPI CountingCreateSolidBrush(COLORREF colour) {
  HBRUSH brush = g_create_solid_brush(colour);
  if (brush != nullptr && g_shared != nullptr) InterlockedIncrement(&g_shared->brushes_made);
  return brush;
}

BOOL WINAPI CountingDeleteObject(HGDIOBJ object) {
  // The object's type is read before the delete because the handle cannot be asked about once it
  // is freed.
  const bool brush = GetObjectType(object) == OBJ_BRUSH;
  const BOOL deleted = g_delete_object(object);
  if (deleted && brush && g_shared != nullptr) InterlockedIncrement(&g_shared->brushes_freed);
  return deleted;
}

void Install(Shared& shared) {
  HMODULE program = GetModuleHandleW(nullptr);
  shared.installed = HighContrastSwitch::Install(program) ? 1 : 0;
  void* create = nullptr;
  void* remove = nullptr;
  // The && stops early, so DeleteObject is patched only if CreateSolidBrush was. Counting is
  // reported only when both patches took.
  const bool counting =
      quvenda::test_client::PatchImport(program, "gdi32.dll", "CreateSolidBrush",
                                        reinterpret_cast<void*>(&CountingCreateSolidBrush), &create) &&
      quvenda::test_client::PatchImport(program, "gdi32.dll", "DeleteObject",
                                        reinterpret_cast<void*>(&CountingDeleteObject), &remove);
  if (create != nullptr) g_create_solid_brush = reinterpret_cast<HBRUSH(WINAPI*)(COLORREF)>(create);
  if (remove != nullptr) g_delete_object = reinterpret_cast<BOOL(WINAPI*)(HGDIOBJ)>(remove);
  shared.counting = counting ? 1 : 0;
  // This snapshot happens at each Install, so a second Install records whatever colours are
  // current at that moment.
  for (int i = 0; i < kSystemColourCount; ++i) g_original[static_cast<std::size_t>(i)] = GetSysColor(i);
}

void SetColours(Shared& shared, const std::array<COLORREF, kSystemColourCount>& colours) {
  const auto indices = quvenda::test_client::SystemColourIndices();
  shared.colours_set = SetSysColors(kSystemColourCount, indices.data(), colours.data()) ? 1 : 0;
}

void Carry(WPARAM command, LPARAM serial) {
  Shared* shared = Mine();
  if (shared == nullptr) return;
  namespace hook = quvenda::high_contrast_hook;
  switch (command) {
    case hook::kInstall: Install(*shared); break;
    case hook::kReportOn: HighContrastSwitch::on = 1; break;
    case hook::kReportOff: HighContrastSwitch::on = 0; break;
    case hook::kSchemeColours: SetColours(*shared, quvenda::test_client::kHighContrastScheme); break;
    case hook::kOriginalColours: SetColours(*shared, g_original); break;
    default: break;
  }
  // The results are written first and done last. The test, on seeing its serial in done, can read
  // settled values.
  InterlockedExchange(&shared->reads, HighContrastSwitch::reads);
  InterlockedExchange(&shared->done, static_cast<LONG>(serial));
}

LRESULT CALLBACK Command(int code, WPARAM sent_by_other, LPARAM lparam) {
  // The message is registered once per process. If registration returns 0, no message is taken as
  // a command.
  static const UINT command = RegisterWindowMessageW(quvenda::high_contrast_hook::kCommandMessage);
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (command != 0 && call->message == command) Carry(call->wParam, call->lParam);
  }
  // Every message, command or not, goes on to the next hook and then to the window.
  return CallNextHookEx(nullptr, code, sent_by_other, lparam);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // Thread attach and detach calls are turned off because the DLL keeps no per-thread state.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

// Passing this DLL's module with a thread id makes Windows load the DLL into that thread's process
// when the hook first runs there.
BOOL QuvendaHighContrastWatch(DWORD thread, HHOOK* hook) {
  *hook = SetWindowsHookExW(WH_CALLWNDPROC, &Command, g_module, thread);
  return *hook != nullptr ? TRUE : FALSE;
}
