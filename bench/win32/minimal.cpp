// The yardstick for the start-up measurement: the least a Win32 program needs
// to show a window with the same eleven controls (plain EDIT, BUTTON and
// STATIC, no subclassing, no event layer), closing itself after its first
// paint exactly like quvenda_startbench.exe.

#include "app/controls.h"
#include "shells/win32/text.h"
#include "shells/win32/win.h"

namespace {

// Set on the first WM_PAINT, so the close is posted only once even if more paints arrive before it
// runs.
bool g_painted = false;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint validate the update region; without them WM_PAINT would keep
      // arriving.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      if (!g_painted) {
        g_painted = true;
        // Posted, not sent: the close runs from the message loop after this paint returns. The
        // default case passes WM_CLOSE to DefWindowProcW, which destroys the window.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case WM_DESTROY:
      // The quit message makes GetMessageW return 0, ending the loop in wWinMain.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = L"MinimalWindow";
  RegisterClassW(&window_class);
  // The 380 by 250 size matches kMainWindow, but the system picks the place.
  HWND main = CreateWindowExW(0, window_class.lpszClassName, L"Minimal", 0x02C80000,
                              CW_USEDEFAULT, CW_USEDEFAULT, 380, 250, nullptr, nullptr, instance,
                              nullptr);
  if (main == nullptr) return -1;
  // A stock font, shared by every control and never deleted.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (const auto& settings : quvenda::kControls) {
    const wchar_t* window_class_name = settings.kind == quvenda::ControlKind::Field ? L"EDIT"
                                       : settings.kind == quvenda::ControlKind::Button ? L"BUTTON"
                                                                                     : L"STATIC";
    const std::wstring text = quvenda::win32::WideFromUtf8(settings.text);
    // Only fields get the sunken client edge; the tab stop comes from the table.
    HWND control = CreateWindowExW(
        settings.kind == quvenda::ControlKind::Field ? WS_EX_CLIENTEDGE : 0, window_class_name,
        text.c_str(), WS_CHILD | WS_VISIBLE | (settings.tab_stop ? WS_TABSTOP : 0), settings.left,
        settings.top, settings.width, settings.height, main, nullptr, instance, nullptr);
    // FALSE skips a redraw, since the window is not shown yet.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  ShowWindow(main, SW_SHOW);
  MSG message;
  // GetMessageW returns -1 on error, so "> 0" ends the loop on error as well as on quit.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
