// The entry point: one Direct3D object per call, for the one SDK version the program is built
// against.
#include <d3d9.h>

#include <new>

#include "Direct3D9.h"
#include "common/Trace.h"
#include "host/Host.h"

IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion) {
  TRACE_CALL("Direct3DCreate9(%u)", SDKVersion);
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  if (host::Fault("Direct3DCreate9")) return nullptr;
  return new (std::nothrow) d3d9::Direct3D9();
}
