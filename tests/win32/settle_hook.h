#pragma once
// The driver's way of knowing that a thread of another process has taken and
// handled the input it was sent (see Settle in driver.cpp). A small DLL, which
// Windows (and wine) loads into the watched thread's process the first time
// one of its hooks runs there:
//
// - a WH_GETMESSAGE hook sees every message the thread takes off its queue;
//   for key and mouse messages taken (PM_REMOVE) that carry one of the
//   driver's tags (SendInput's dwExtraInfo, read back with
//   GetMessageExtraInfo), it writes the tag's serial to `taken`, and for a
//   mouse message where it happened;
// - a WH_CALLWNDPROC hook sees the driver's probe message, which the thread
//   can only receive inside a call that takes messages (GetMessage,
//   PeekMessage, a modal loop's), never in the middle of handling one; it
//   writes which kinds of messages are still waiting in the thread's queue
//   (GetQueueStatus, asked in that thread) and the thread's NumLock state,
//   then the probe's serial.
//
// Both write into a file mapping named after the watched thread, which the
// driver makes before it sets the hooks.

#include "shells/win32/win.h"

#include <cstdint>

#ifdef QUVENDA_SETTLE_HOOK_BUILD
#define QUVENDA_SETTLE_API extern "C" __declspec(dllexport)
#else
#define QUVENDA_SETTLE_API extern "C" __declspec(dllimport)
#endif

namespace quvenda::settle {

// What a watched thread has reported.
struct Shared {
  volatile LONG taken;  // serial of the last tagged input message taken
  volatile LONG probe;  // serial of the last probe received
  volatile LONG queue;  // HIWORD(GetQueueStatus(QS_ALLINPUT)) at that probe
  volatile LONG x, y;   // where the last tagged mouse message taken happened (screen)
  volatile LONG numlock;  // the thread's NumLock state at the last probe
  volatile LONG key_numlock;  // and when it took the last tagged key down
};

// A tag is the mark in the upper bits and a serial (1 and up, wrapping
// inside 24 bits) below; it fits dwExtraInfo on 32-bit Windows too.
inline constexpr std::uint32_t kMark = 0x5E000000u;
inline constexpr std::uint32_t kMarkMask = 0xFF000000u;
inline constexpr std::uint32_t kSerialMask = 0x00FFFFFFu;

inline constexpr wchar_t kProbeMessage[] = L"QuvendaSettleProbe";

// "Local\QuvendaSettle-<thread id>".
inline void MappingName(DWORD thread, wchar_t (&name)[64]) {
  wsprintfW(name, L"Local\\QuvendaSettle-%lu", static_cast<unsigned long>(thread));
}

}  // namespace quvenda::settle

// Hooks the thread (of any process on this desktop); false if it cannot.
// The caller has made the thread's mapping.
QUVENDA_SETTLE_API BOOL QuvendaSettleWatch(DWORD thread, HHOOK* taken_hook, HHOOK* probe_hook);
