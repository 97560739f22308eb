// The Windows program: resets the floating-point unit, builds the main window
// and runs the message loop. It takes no arguments and reads no settings.

#include "shells/win32/main_window.h"
#include "shells/win32/win.h"

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <xmmintrin.h>
#else
#include <float.h>
#endif

namespace {

// Every floating-point exception masked, round to nearest, 64-bit x87
// significand, direction flag clear: whatever the process was started with,
// no operation traps from here on; overflow and invalid operations give
// infinities and NaNs.
void ResetFloatingPoint() {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
  __asm__ __volatile__("fninit\n\tcld" ::: "memory", "cc");
  // Doubles live in SSE registers on these builds: their control register
  // gets its defaults too (all masked, nearest), for the same reason.
  _mm_setcsr(0x1F80);
#elif defined(_MSC_VER)
  _fpreset();
#endif
}

void ReportStartFailure() {
  // No owner: the main window does not exist (any more).
  MessageBoxW(nullptr, L"\u65e0\u6cd5\u52a0\u8f7d\u542f\u52a8\u7a97\u53e3\u3002\n"
                       L"The start-up window could not be loaded.",
              L"Quvenda1.01", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  ResetFloatingPoint();
  quvenda::win32::MainWindow window(instance);
  if (!window.Build()) {
    ReportStartFailure();
    return -1;
  }
  return window.Run();
}
