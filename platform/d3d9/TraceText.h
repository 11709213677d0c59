// Small formatters for the arguments of traced calls. They are only called from inside
// TRACE_CALL, so they cost nothing unless someone listens; the texts must be stable from run to
// run (no pointers), since scenario tests compare them.
#pragma once

#include <d3d9.h>

#include <string>

namespace d3d9 {

// "NULL" or "0x10001", the way the Win32 layer prints handles.
std::string HandleText(const void* handle);
// "NULL" or "set": the program's optional pointers, without their run-dependent values.
const char* PointerText(const void* p);
// "[5 0 0 0; 0 5 0 0; 0 0 5 0; 0 0 0 1]"
std::string MatrixText(const D3DMATRIX* m);
// "{d 1,1,1,1 a 1,1,0,0 s 1,0,0,1 e 0,0,0,0 p 0}"
std::string MaterialText(const D3DMATERIAL9* m);
// "{type 1 d 1,1,1,1 s 0,0,0,0 a 1,1,1,1 pos 2,25,-25 dir 0,0,0 range 100 falloff 0 att 1,0,0
//  theta 0 phi 0}"
std::string LightText(const D3DLIGHT9* l);
// "{1280x1024 fmt 23 count 3 swap 2 windowed 0 autods 1 dsfmt 75 flags 0 rate 0 interval 0}"
std::string PresentParamsText(const D3DPRESENT_PARAMETERS* pp);
// "[0,0,10,10 20,20,30,30]"
std::string RectsText(DWORD count, const D3DRECT* rects);
// "{0,0 640x480 z 0..1}"
std::string ViewportText(const D3DVIEWPORT9* vp);
// " -> 0x88760868" for a failure, "" for success: failures stand out in the trace.
std::string ResultText(HRESULT hr);

}  // namespace d3d9
