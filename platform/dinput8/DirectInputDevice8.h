// IDirectInputDevice8A for the system mouse and keyboard: counts references, traces and
// forwards to DeviceState.
#pragma once

#include <dinput.h>

#include <string>

#include "DeviceState.h"

namespace dinput8 {

// "NULL" or the handle's value, for the trace.
std::string HandleName(const void* handle);

class DirectInputDevice8 final : public IDirectInputDevice8A {
 public:
  // Holds a reference on the DirectInput object that made it, as long as it lives.
  DirectInputDevice8(IUnknown* parent, DeviceKind kind);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Acquire() override;
  HRESULT STDMETHODCALLTYPE Unacquire() override;
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override;
  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Poll() override;

 private:
  ~DirectInputDevice8();
  const char* Name() const;

  ULONG refs_ = 1;
  IUnknown* parent_;
  DeviceState state_;
};

}  // namespace dinput8
