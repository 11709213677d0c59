// The Direct3D object and the program's one device.
#pragma once

#include <windows.h>
#include <d3d9.h>

extern LPDIRECT3D9 pDirect3D;
extern LPDIRECT3DDEVICE9 pDirect3DDevice;
extern D3DPRESENT_PARAMETERS d3dpp;
extern D3DCAPS9 d3dcaps;
extern DWORD VertexProcessing;

HRESULT InitialDirect3D(HWND hWnd, int width, int height, BOOL fullScreen);
void ReleaseDirect3D();
