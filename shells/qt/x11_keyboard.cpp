#include "shells/qt/x11_keyboard.h"

#include "shells/qt/qt_compat.h"

// Last: Xlib's macros (KeyPress, None, Bool...) would clash with Qt's names.
#include <X11/XKBlib.h>

namespace quvenda {

void AskForTrueKeyReleases() {
  auto* display = static_cast<Display*>(X11Display());
  if (display == nullptr) return;
  Bool supported = False;
  // Without XKB the server keeps sending pairs; the buttons then still skip
  // the releases Qt recognises as repeats.
  XkbSetDetectableAutoRepeat(display, True, &supported);
}

}  // namespace quvenda
