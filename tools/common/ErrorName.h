// The names of the HRESULTs the tools report, as the SDK spells them.
#pragma once

#include <d3dx9.h>
#include <windows.h>

namespace tools {

inline const char* ErrorName(HRESULT hr) {
  switch (hr) {
    case D3DXERR_INVALIDDATA: return "D3DXERR_INVALIDDATA";
    case D3DXERR_LOADEDMESHASNODATA: return "D3DXERR_LOADEDMESHASNODATA";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    case D3DERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case E_FAIL: return "E_FAIL";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_INVALIDARG: return "E_INVALIDARG";
    default: return "HRESULT";
  }
}

}  // namespace tools
