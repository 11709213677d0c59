/*
 * Traces the COM calls on a device and hands the input ones to the dinput8 function of the same
 * name, which works on state_ and decides the result. Those calls spell out dinput8:: because
 * inside the class the bare name finds the member. The object lives by its own reference count.
 */
#include "DirectInputDevice8.h"

#include <stdio.h>

#include "common/Trace.h"

namespace dinput8 {

DirectInputDevice8::DirectInputDevice8(IUnknown* parent, DeviceKind kind) : parent_(parent) {
  state_.kind = kind;
  if (parent_) parent_->AddRef();
}

DirectInputDevice8::~DirectInputDevice8() {
  // A mouse released while still acquired must give up its share of the host's relative mode, or
  // that mode would stay on after the last device is gone. For an unacquired device this changes
  // nothing.
  dinput8::Unacquire(state_);
  if (parent_) parent_->Release();
}

const char* DirectInputDevice8::Name() const { return state_.kind == DeviceKind::Mouse ? "mouse" : "keyboard"; }

HRESULT DirectInputDevice8::QueryInterface(REFIID riid, void** object) {
  char buf[64];
  TRACE_CALL("IDirectInputDevice8A::QueryInterface(%s, %s)", Name(), GuidName(riid, buf, sizeof buf));
  if (!object) return E_POINTER;
  if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectInputDevice8A)) {
    AddRef();
    *object = static_cast<IDirectInputDevice8A*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DirectInputDevice8::AddRef() {
  TRACE_CALL("IDirectInputDevice8A::AddRef(%s)", Name());
  return ++refs_;
}

ULONG DirectInputDevice8::Release() {
  TRACE_CALL("IDirectInputDevice8A::Release(%s)", Name());
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT DirectInputDevice8::Acquire() {
  TRACE_CALL("IDirectInputDevice8A::Acquire(%s)", Name());
  return dinput8::Acquire(state_);
}

HRESULT DirectInputDevice8::Unacquire() {
  TRACE_CALL("IDirectInputDevice8A::Unacquire(%s)", Name());
  return dinput8::Unacquire(state_);
}

HRESULT DirectInputDevice8::GetDeviceState(DWORD size, LPVOID data) {
  TRACE_CALL("IDirectInputDevice8A::GetDeviceState(%s, %u)", Name(), size);
  return dinput8::GetDeviceState(state_, size, data);
}

HRESULT DirectInputDevice8::SetDataFormat(LPCDIDATAFORMAT format) {
  char buf[32];
  // The name is traced before the format is checked, so FormatName has to cope with null; its
  // longest text, format(4294967295), fits the buffer.
  TRACE_CALL("IDirectInputDevice8A::SetDataFormat(%s, %s)", Name(), FormatName(format, buf, sizeof buf));
  return dinput8::SetDataFormat(state_, format);
}

HRESULT DirectInputDevice8::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  TRACE_CALL("IDirectInputDevice8A::SetCooperativeLevel(%s, %s, 0x%x)", Name(), HandleName(hwnd).c_str(), flags);
  return dinput8::SetCooperativeLevel(state_, hwnd, flags);
}

HRESULT DirectInputDevice8::Poll() {
  TRACE_CALL("IDirectInputDevice8A::Poll(%s)", Name());
  return dinput8::Poll(state_);
}

}  // namespace dinput8
