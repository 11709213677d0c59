// DirectInput8Create and the IDirectInput8A object: it only makes the two system devices.
#include <dinput.h>

#include <stdio.h>

#include <new>

#include "DirectInputDevice8.h"
#include "common/Trace.h"
#include "host/Host.h"

namespace dinput8 {

// Returns the text by value, so it outlives the local buffer; a 64-bit handle needs at most 18
// characters plus the terminator.
std::string HandleName(const void* handle) {
  if (!handle) return "NULL";
  char buf[32];
  snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)reinterpret_cast<uintptr_t>(handle));
  return buf;
}

namespace {

// The count starts at 1 for the creator's reference, and the private destructor leaves destruction
// to Release, so the object has to live on the heap.
class DirectInput8 final : public IDirectInput8A {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    char buf[64];
    TRACE_CALL("IDirectInput8A::QueryInterface(%s)", GuidName(riid, buf, sizeof buf));
    if (!object) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectInput8A)) {
      AddRef();
      *object = static_cast<IDirectInput8A*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  ULONG STDMETHODCALLTYPE AddRef() override {
    TRACE_CALL("IDirectInput8A::AddRef()");
    return ++refs_;
  }

  ULONG STDMETHODCALLTYPE Release() override {
    TRACE_CALL("IDirectInput8A::Release()");
    ULONG left = --refs_;
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    if (left == 0) delete this;
    return left;
  }

  // Accepts just the two system GUIDs. The out pointer is nulled as soon as it is known to be
  // there, so each later failure leaves the caller with null and not a stale pointer.
  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override {
    char buf[64];
    TRACE_CALL("IDirectInput8A::CreateDevice(%s, %s)", GuidName(rguid, buf, sizeof buf), HandleName(outer).c_str());
    if (!device) return E_POINTER;
    *device = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    DeviceKind kind;
    if (IsEqualGUID(rguid, GUID_SysMouse))
      kind = DeviceKind::Mouse;
    else if (IsEqualGUID(rguid, GUID_SysKeyboard))
      kind = DeviceKind::Keyboard;
    else
      return DIERR_DEVICENOTREG;
    if (host::Fault(kind == DeviceKind::Mouse ? "CreateDevice.mouse" : "CreateDevice.keyboard")) return DIERR_GENERIC;
    // The device takes its own reference on this object, so a caller may release IDirectInput8A
    // first and keep using the device. Its count already starts at 1, so it is handed out without
    // another AddRef.
    DirectInputDevice8* made = new (std::nothrow) DirectInputDevice8(this, kind);
    if (!made) return DIERR_OUTOFMEMORY;
    *device = made;
    return DI_OK;
  }

 private:
  ~DirectInput8() = default;
  ULONG refs_ = 1;
};

}  // namespace
}  // namespace dinput8

HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer) {
  char buf[64];
  TRACE_CALL("DirectInput8Create(%s, 0x%x, %s, %s)", dinput8::HandleName(instance).c_str(), version,
             dinput8::GuidName(riid, buf, sizeof buf), dinput8::HandleName(outer).c_str());
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only the version this DirectInput is: an older one asked for is a pre-release build, a
  // newer one needs a newer DirectInput.
  if (version == 0) return DIERR_NOTINITIALIZED;
  // 0x0700 ends here and 0x0900 on the next line; zero has to be taken out before, or it would
  // count as older.
  if (version < 0x0800) return DIERR_BETADIRECTINPUTVERSION;
  if (version > 0x0800) return DIERR_OLDDIRECTINPUTVERSION;
  if (!IsEqualGUID(riid, IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  if (outer) return DIERR_NOAGGREGATION;
  if (host::Fault("DirectInput8Create")) return DIERR_GENERIC;
  auto* made = new (std::nothrow) dinput8::DirectInput8();
  if (!made) return DIERR_OUTOFMEMORY;
  *out = static_cast<IDirectInput8A*>(made);
  return DI_OK;
}
