#include "shells/win32/dpi.h"

#include <string>

namespace quvenda::win32 {
namespace {

// A function of a system DLL by name, or null where this Windows lacks it.
template <typename Function>
Function SystemFunction(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Through the generic function pointer type, which converts to any other.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE User32() { return GetModuleHandleW(L"user32.dll"); }

// GetDpiForMonitor is in shcore.dll (Windows 8.1 and later), which this
// program does not import. Loaded by its full path from the system folder,
// so that no DLL of that name beside the program is ever taken instead.
int MonitorDpi(HWND window) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  const std::wstring path = std::wstring(folder, length) + L"\\shcore.dll";
  HMODULE shcore = LoadLibraryW(path.c_str());
  if (shcore == nullptr) return 0;
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  int dpi = 0;
  if (auto get = SystemFunction<GetDpiForMonitorFunction>(shcore, "GetDpiForMonitor")) {
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (SUCCEEDED(get(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), kEffectiveDpi, &x, &y))) {
      dpi = static_cast<int>(y);
    }
  }
  FreeLibrary(shcore);
  return dpi;
}

}  // namespace

// The manifest lists per-monitor awareness version 2, then version 1. A
// loader may stop at the first entry even when it cannot apply it: wine 8
// refuses version 2 and then never tries version 1, so the process stays
// unaware and its window is drawn with 96 DPI's font on a larger screen.
// Only where that happened does the program apply the list itself; where
// the manifest took effect (or a user's compatibility setting did), the
// process is aware already and nothing changes.
void TakeDpiAwareness() {
  using GetContext = HANDLE(WINAPI*)();
  using AwarenessOf = int(WINAPI*)(HANDLE);
  using SetContext = BOOL(WINAPI*)(HANDLE);
  HMODULE user32 = User32();
  auto get_context = SystemFunction<GetContext>(user32, "GetThreadDpiAwarenessContext");
  auto awareness_of = SystemFunction<AwarenessOf>(user32, "GetAwarenessFromDpiAwarenessContext");
  auto set_context = SystemFunction<SetContext>(user32, "SetProcessDpiAwarenessContext");
  // Before Windows 10 1703 the manifest's dpiAware is all there is.
  if (get_context == nullptr || awareness_of == nullptr || set_context == nullptr) return;
  constexpr int kUnaware = 0;  // DPI_AWARENESS_UNAWARE
  if (awareness_of(get_context()) != kUnaware) return;
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 (-4), else _PER_MONITOR_AWARE (-3).
  if (set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) == 0) {
    set_context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)));
  }
}

int Scale(int value, int dpi) { return MulDiv(value, dpi, kBaseDpi); }

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kBaseDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

int DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  if (auto get = SystemFunction<GetDpiForWindowFunction>(User32(), "GetDpiForWindow")) {
    const UINT dpi = get(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  const int monitor = MonitorDpi(window);
  return monitor > 0 ? monitor : SystemDpi();
}

int EdgeHeightAt(int dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  if (auto get = SystemFunction<GetSystemMetricsForDpiFunction>(User32(), "GetSystemMetricsForDpi")) {
    return get(SM_CYEDGE, static_cast<UINT>(dpi));
  }
  // Windows before 10: one DPI for the whole system, whose metric this is.
  return GetSystemMetrics(SM_CYEDGE);
}

HFONT CreateInterfaceFont(int dpi) {
  LOGFONTW face{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face) == 0) return nullptr;
  const int system = SystemDpi();
  face.lfHeight = MulDiv(face.lfHeight, dpi, system);
  face.lfWidth = MulDiv(face.lfWidth, dpi, system);
  return CreateFontIndirectW(&face);
}

}  // namespace quvenda::win32
