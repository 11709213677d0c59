// The interface identifiers d3d9.h declares. The values are our own: nothing outside this
// platform layer compares them with anything but themselves.
#include <d3d9.h>

#define D3D9_GUID(name, d1, d2, d3) \
  const IID name = {d1, d2, d3, {0x9a, 0x3e, 0x54, 0x65, 0x73, 0x73, 0x61, 0x72}}

D3D9_GUID(IID_IDirect3D9, 0x7d3e0901u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DDevice9, 0x7d3e0902u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DResource9, 0x7d3e0903u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DBaseTexture9, 0x7d3e0904u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DTexture9, 0x7d3e0905u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DSurface9, 0x7d3e0906u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DVertexBuffer9, 0x7d3e0907u, 0x4b1e, 0x4c10);
D3D9_GUID(IID_IDirect3DIndexBuffer9, 0x7d3e0908u, 0x4b1e, 0x4c10);
