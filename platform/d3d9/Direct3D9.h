// IDirect3D9: the adapter queries and CreateDevice.
#pragma once

#include <d3d9.h>

#include <stdint.h>

namespace d3d9 {

// Lives on the heap and deletes itself when the last reference goes. It keeps no list of its
// devices; they point to it and hold references.
class Direct3D9 final : public IDirect3D9 {
 public:
  Direct3D9() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // The device's own reference going: Release without a trace line, so the trace shows the
  // program's calls only.
  ULONG ReleaseFromDevice();

  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode,
                                             D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
  // pPresentationParameters is both input and output: on success it holds the completed values.
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                         DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

 private:
  // Private, so that outside code cannot delete the object or put one on the stack and has to go
  // through the count.
  ~Direct3D9() = default;
  HRESULT DoCreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                         DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** ppDevice);
  // Starts at 1 for the creator, so Direct3DCreate9 hands the object out without an AddRef.
  uint32_t refs_ = 1;
};

}  // namespace d3d9
