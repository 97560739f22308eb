#pragma once
// The high-contrast test's way into the program's process: a small DLL that
// Windows (and wine) loads into the program's thread the first time its hook
// runs there, as for the driver's settle hook. The test sends the program's
// window a command message; the hook, in the program's thread and before the
// window sees the message, carries it out there:
//
// - Install: the program's import of SystemParametersInfoW goes through the
//   test's switch (high_contrast.h), and its imports of CreateSolidBrush and
//   DeleteObject through counters of the brushes it makes and frees;
// - ReportOn / ReportOff: what the switch answers from then on;
// - SchemeColours / OriginalColours: SetSysColors in the program's own
//   process (system colours are per process under wine) with the test's
//   scheme, or back to what they were at Install.
//
// Results go to a file mapping named after the program's process, which the
// test makes before it sets the hook.

#include "shells/win32/win.h"

#ifdef QUVENDA_HIGH_CONTRAST_HOOK_BUILD
#define QUVENDA_HIGH_CONTRAST_API extern "C" __declspec(dllexport)
#else
#define QUVENDA_HIGH_CONTRAST_API extern "C" __declspec(dllimport)
#endif

namespace quvenda::high_contrast_hook {

enum Command : WPARAM { kInstall = 1, kReportOn, kReportOff, kSchemeColours, kOriginalColours };

struct Shared {
  volatile LONG done;  // serial of the last command carried out
  volatile LONG installed;  // the switch sits in the program's import
  volatile LONG counting;  // and so do the brush counters
  volatile LONG reads;  // SPI_GETHIGHCONTRAST asked by the program so far
  volatile LONG brushes_made;  // CreateSolidBrush since Install
  volatile LONG brushes_freed;  // DeleteObject of a brush since Install
  volatile LONG colours_set;  // SetSysColors succeeded
};

inline constexpr wchar_t kCommandMessage[] = L"QuvendaHighContrastCommand";

// "Local\QuvendaHighContrast-<process id>".
inline void MappingName(DWORD process, wchar_t (&name)[64]) {
  wsprintfW(name, L"Local\\QuvendaHighContrast-%lu", static_cast<unsigned long>(process));
}

}  // namespace quvenda::high_contrast_hook

// Hooks the thread; false if it cannot. The caller has made the mapping of
// the thread's process.
QUVENDA_HIGH_CONTRAST_API BOOL QuvendaHighContrastWatch(DWORD thread, HHOOK* hook);
