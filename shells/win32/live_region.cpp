#include "shells/win32/live_region.h"

#include <ole2.h>
#include <uiautomationcore.h>

#include "shells/win32/accessible_name.h"

// Windows 8 and later raise and understand it; to an older Windows it is an
// event nobody listens to.
#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace quvenda::win32 {
namespace {

// UI Automation's numbers for the name and the live setting (the latter
// Windows 8 and later).
constexpr PROPERTYID kNameProperty = 30005;
constexpr PROPERTYID kLiveSettingProperty = 30135;
constexpr LONG kPolite = 1;

// Spelt out here: import libraries' copies of GUIDs cannot be relied on, and
// <initguid.h> belongs to accessible_name.cpp alone.
constexpr IID kIidRawElementProviderSimple = {
    0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};

// The id of UI Automation's request in WM_GETOBJECT, and the functions of
// uiautomationcore.dll, as Windows 7 has them. Declared here: MinGW's
// uiautomationcoreapi.h does not compile as C++ and lacks the third.
constexpr LONG kUiaRootObjectId = -25;
using ReturnRawElementProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using ProviderFromAccessible = HRESULT(WINAPI*)(IAccessible*, long, DWORD,
                                                IRawElementProviderSimple**);

// The functions of uiautomationcore.dll this program uses. Looked up at run
// time, so that the program starts wherever the library is missing.
struct Uia {
  ReturnRawElementProvider return_provider = nullptr;
  HostProviderFromHwnd host_provider = nullptr;
  ProviderFromAccessible from_accessible = nullptr;  // optional
  bool usable() const { return return_provider != nullptr && host_provider != nullptr; }
};

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  // Through the generic function pointer type, which converts to any other.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE g_uia_module = nullptr;

// Loaded from the system folder by its full path, never by a bare name that
// the program's own folder could answer. Kept loaded while the process
// lives: providers handed out stay in UI Automation's hands.
const Uia& UiaFunctions() {
  static const Uia uia = [] {
    Uia found;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return found;
    const std::wstring path = std::wstring(folder, length) + L"\\uiautomationcore.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) return found;
    g_uia_module = module;
    found.return_provider = Lookup<ReturnRawElementProvider>(module, "UiaReturnRawElementProvider");
    found.host_provider = Lookup<HostProviderFromHwnd>(module, "UiaHostProviderFromHwnd");
    found.from_accessible = Lookup<ProviderFromAccessible>(module, "UiaProviderFromIAccessible");
    return found;
  }();
  return uia;
}

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// The live field's UI Automation provider: the live setting and the name (the
// caption and the result, as the field's accessible object has them) are its
// own; everything
// else comes from the field's accessible object (the edit role, its value and
// states), through UI Automation's bridge to it, and from the window's own
// provider, which UI Automation merges in. Without the bridge, UI Automation
// would take this field for a bare window.
class LiveRegionProvider final : public IRawElementProviderSimple {
 public:
  // Takes over the reference to `accessible`, which may be nullptr.
  LiveRegionProvider(HWND hwnd, const std::wstring& name, HostProviderFromHwnd host_provider,
                     IRawElementProviderSimple* accessible)
      : hwnd_(hwnd), name_(name), host_provider_(host_provider), accessible_(accessible) {}
  LiveRegionProvider(const LiveRegionProvider&) = delete;
  LiveRegionProvider& operator=(const LiveRegionProvider&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidRawElementProviderSimple)) {
      *out = static_cast<IRawElementProviderSimple*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // Served from this process; UI Automation calls it on the window's thread.
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    if (options == nullptr) return E_INVALIDARG;
    *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                            ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    if (accessible_ != nullptr) return accessible_->GetPatternProvider(pattern, out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
    if (value == nullptr) return E_INVALIDARG;
    value->vt = VT_EMPTY;
    if (property == kLiveSettingProperty) {
      value->vt = VT_I4;
      value->lVal = kPolite;
      return S_OK;
    }
    if (property == kNameProperty) {
      const std::wstring name = NameWithText(hwnd_, name_);
      value->bstrVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
      if (value->bstrVal == nullptr) return E_OUTOFMEMORY;
      value->vt = VT_BSTR;
      return S_OK;
    }
    if (accessible_ != nullptr) return accessible_->GetPropertyValue(property, value);
    return S_OK;  // empty: the window's own provider answers
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
    if (host == nullptr) return E_INVALIDARG;
    *host = nullptr;
    return host_provider_(hwnd_, host);
  }

 private:
  ~LiveRegionProvider() {
    if (accessible_ != nullptr) accessible_->Release();
  }

  LONG references_ = 1;
  HWND hwnd_;
  std::wstring name_;
  HostProviderFromHwnd host_provider_;
  IRawElementProviderSimple* accessible_;
};

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

LRESULT AnswerLiveRegionRequest(HWND hwnd, const std::wstring& name, WPARAM wparam, LPARAM lparam) {
  // The object id arrives as a 32-bit value, sign-extended or not.
  if (static_cast<LONG>(static_cast<DWORD>(lparam)) != kUiaRootObjectId) return 0;
  const Uia& uia = UiaFunctions();
  if (!uia.usable() || !ComReady()) return 0;
  IRawElementProviderSimple* accessible = nullptr;
  if (uia.from_accessible != nullptr) {
    if (IAccessible* named = NewNamedClientObject(hwnd, name, true)) {
      if (FAILED(uia.from_accessible(named, CHILDID_SELF, 0, &accessible))) accessible = nullptr;
      named->Release();
    }
  }
  auto* provider = new LiveRegionProvider(hwnd, name, uia.host_provider, accessible);
  const LRESULT result = uia.return_provider(hwnd, wparam, lparam, provider);
  provider->Release();
  return result;
}

void AnnounceLiveRegionChange(HWND hwnd) {
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void ForgetLiveRegion(HWND hwnd) {
  // Only where a provider can have been handed out: no loading on the way out.
  if (g_uia_module == nullptr) return;
  const Uia& uia = UiaFunctions();
  if (uia.return_provider != nullptr) uia.return_provider(hwnd, 0, 0, nullptr);
}

}  // namespace quvenda::win32
