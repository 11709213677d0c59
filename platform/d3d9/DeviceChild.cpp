#include "DeviceChild.h"

#include "Direct3DDevice9.h"

namespace d3d9 {
namespace {
uint32_t g_nextSerial = 1;
}  // namespace

DeviceChild::DeviceChild(Device* device, D3DPOOL pool, bool blocksReset, bool numbered)
    : device_(device), pool_(pool), blocksReset_(blocksReset), serial_(numbered ? g_nextSerial++ : 0) {}

DeviceChild::~DeviceChild() = default;

HRESULT DeviceChild::HandOutDevice(IDirect3DDevice9** ppDevice) const {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *ppDevice = device_;
  return D3D_OK;
}

ULONG DeviceChild::AddRefPublic() {
  if (publicRefs_++ == 0) {
    device_->AddRef();
    if (blocksReset_) device_->CountResetBlocker(+1);
  }
  return publicRefs_;
}

ULONG DeviceChild::ReleasePublic() {
  if (publicRefs_ == 0) return 0;  // an extra Release from the program: harmless
  const ULONG left = --publicRefs_;
  if (left == 0) {
    // Nothing of this object may be touched after the device's Release: the device can go with
    // it and take the last private reference along.
    Device* device = device_;
    if (blocksReset_) device->CountResetBlocker(-1);
    if (privateRefs_ == 0) delete this;
    device->ReleaseFromResource();
  }
  return left;
}

void DeviceChild::AddRefPrivate() { ++privateRefs_; }

void DeviceChild::ReleasePrivate() {
  if (privateRefs_ == 0) return;
  if (--privateRefs_ == 0 && publicRefs_ == 0) delete this;
}

}  // namespace d3d9
