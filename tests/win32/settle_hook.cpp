// The hook DLL of the driver's settling (see settle_hook.h). It runs inside
// the watched program's thread: it must do nothing there but note what it
// sees, and must never take a message itself.

#define QUVENDA_SETTLE_HOOK_BUILD
#include "tests/win32/settle_hook.h"

namespace {

using quvenda::settle::Shared;

HINSTANCE g_module = nullptr;

// The mapping of the thread the hooks run in, opened on first use there. A
// process has one watched thread, but the check keeps a second one from
// writing into the first one's mapping.
DWORD g_thread = 0;
Shared* g_shared = nullptr;

Shared* Mine() {
  const DWORD thread = GetCurrentThreadId();
  if (g_thread == thread) return g_shared;
  if (g_shared != nullptr) UnmapViewOfFile(const_cast<Shared*>(g_shared));
  g_shared = nullptr;
  g_thread = thread;
  wchar_t name[64];
  quvenda::settle::MappingName(thread, name);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE | FILE_MAP_READ, FALSE, name);
  if (mapping == nullptr) return nullptr;
  g_shared = static_cast<Shared*>(MapViewOfFile(mapping, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, sizeof(Shared)));
  // The view keeps the mapping alive.
  CloseHandle(mapping);
  return g_shared;
}

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

LRESULT CALLBACK Taken(int code, WPARAM remove, LPARAM lparam) {
  if (code == HC_ACTION && (remove & PM_REMOVE) != 0) {
    const auto* message = reinterpret_cast<const MSG*>(lparam);
    if (IsInput(message->message)) {
      const auto extra = static_cast<std::uint32_t>(static_cast<ULONG_PTR>(GetMessageExtraInfo()));
      if ((extra & quvenda::settle::kMarkMask) == quvenda::settle::kMark) {
        if (Shared* shared = Mine()) {
          if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) {
            InterlockedExchange(&shared->x, message->pt.x);
            InterlockedExchange(&shared->y, message->pt.y);
          } else if (message->message == WM_KEYDOWN) {
            // The state the key is about to be translated with.
            BYTE keys[256]{};
            if (GetKeyboardState(keys)) InterlockedExchange(&shared->key_numlock, keys[VK_NUMLOCK] & 1);
          }
          InterlockedExchange(&shared->taken, static_cast<LONG>(extra & quvenda::settle::kSerialMask));
        }
      }
    }
  }
  return CallNextHookEx(nullptr, code, remove, lparam);
}

LRESULT CALLBACK Probe(int code, WPARAM sent_by_other, LPARAM lparam) {
  static const UINT probe = RegisterWindowMessageW(quvenda::settle::kProbeMessage);
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (probe != 0 && call->message == probe) {
      if (Shared* shared = Mine()) {
        InterlockedExchange(&shared->queue, static_cast<LONG>(HIWORD(GetQueueStatus(QS_ALLINPUT))));
        BYTE keys[256]{};
        if (GetKeyboardState(keys)) InterlockedExchange(&shared->numlock, keys[VK_NUMLOCK] & 1);
        // The serial last: the driver reads the queue once it sees it.
        InterlockedExchange(&shared->probe, static_cast<LONG>(call->wParam));
      }
    }
  }
  return CallNextHookEx(nullptr, code, sent_by_other, lparam);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

BOOL QuvendaSettleWatch(DWORD thread, HHOOK* taken_hook, HHOOK* probe_hook) {
  *taken_hook = SetWindowsHookExW(WH_GETMESSAGE, &Taken, g_module, thread);
  *probe_hook = SetWindowsHookExW(WH_CALLWNDPROC, &Probe, g_module, thread);
  if (*taken_hook != nullptr && *probe_hook != nullptr) return TRUE;
  if (*taken_hook != nullptr) UnhookWindowsHookEx(*taken_hook);
  if (*probe_hook != nullptr) UnhookWindowsHookEx(*probe_hook);
  *taken_hook = *probe_hook = nullptr;
  return FALSE;
}
