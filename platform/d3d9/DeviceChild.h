// Reference counting shared by every resource a device creates.
//
// Two counts, as the real runtime keeps them:
//  - public references are the program's (AddRef/Release, Get* calls). While there is at least
//    one, the resource holds a reference to its device, so a device released before its
//    resources stays alive until the last of them goes;
//  - private references are the device's own (the bound texture, stream and index buffer, the
//    back buffer and depth buffer). They keep the memory alive but not the device, so a device
//    released with things still bound is freed with them instead of leaking in a cycle.
// The object is deleted when both counts reach zero. Everything runs on the program's one
// thread, so plain integers do.
#pragma once

#include <d3d9.h>

#include <stdint.h>

namespace d3d9 {

class Device;

class DeviceChild {
 public:
  // `numbered`: the object gets a serial for traces (a texture's level surfaces do not, so the
  // numbers the program sees stay small and follow its own creation calls).
  DeviceChild(Device* device, D3DPOOL pool, bool blocksReset, bool numbered = true);
  DeviceChild(const DeviceChild&) = delete;
  DeviceChild& operator=(const DeviceChild&) = delete;

  ULONG AddRefPublic();
  ULONG ReleasePublic();
  void AddRefPrivate();
  void ReleasePrivate();

  Device* OwnerDevice() const { return device_; }
  // IDirect3DResource9::GetDevice for every resource: the device with a reference added.
  HRESULT HandOutDevice(IDirect3DDevice9** ppDevice) const;
  D3DPOOL Pool() const { return pool_; }
  // A small number, unique in the process, for traces ("tex3"): pointers differ between runs.
  // 0 for objects that are not numbered.
  uint32_t Serial() const { return serial_; }

 protected:
  virtual ~DeviceChild();

 private:
  Device* device_;
  D3DPOOL pool_;
  // D3DPOOL_DEFAULT resources the program created (not the back and depth buffers) make Reset
  // fail while the program still holds them.
  bool blocksReset_;
  uint32_t serial_;
  uint32_t publicRefs_ = 0;
  uint32_t privateRefs_ = 0;
};

}  // namespace d3d9
