// The object table: up to 50 loaded models, and how one is placed and drawn.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#define MAX_OBJECTS 50

extern LPD3DXMESH pMesh[MAX_OBJECTS];
extern LPD3DXBUFFER pMaterialBuffer[MAX_OBJECTS];
extern D3DMATERIAL9* pMeshMaterials[MAX_OBJECTS];
extern LPDIRECT3DTEXTURE9* pMeshTextures[MAX_OBJECTS];
extern DWORD dwNumMaterials[MAX_OBJECTS];

HRESULT LoadObject(int slot, LPCSTR fileName, LPCSTR fallbackTextureName);
void SetBallMatrix(float rotationX, float rotationY, float translationX, float translationY,
                   float translationZ, float scaleX, float scaleY, float scaleZ);
void DrawObject(int slot);
