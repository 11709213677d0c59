/*
 * Keeps loaded models in parallel arrays that share one slot index, and draws them. LoadObject
 * fills a slot from an X file, turning the loader's material buffer into an array of materials and
 * an array of textures. SetBallMatrix only sets the device's world transform, so it has to run
 * before the DrawObject it is meant for. Callers must keep slot within 0 to MAX_OBJECTS - 1.
 */
#include "scene/Objects.h"

#include <new>

#include "graphics/Direct3D.h"

LPD3DXMESH pMesh[MAX_OBJECTS];
LPD3DXBUFFER pMaterialBuffer[MAX_OBJECTS];
D3DMATERIAL9* pMeshMaterials[MAX_OBJECTS];
LPDIRECT3DTEXTURE9* pMeshTextures[MAX_OBJECTS];
DWORD dwNumMaterials[MAX_OBJECTS];

HRESULT LoadObject(int slot, LPCSTR fileName, LPCSTR fallbackTextureName)
{
    if (FAILED(D3DXLoadMeshFromXA(fileName, D3DXMESH_SYSTEMMEM, pDirect3DDevice, NULL,
                                  &pMaterialBuffer[slot], NULL, &dwNumMaterials[slot], &pMesh[slot])))
    {
        // Whatever the loader left in the outputs, a failed load leaves the slot empty.
        pMesh[slot] = NULL;
        pMaterialBuffer[slot] = NULL;
        dwNumMaterials[slot] = 0;
        return E_FAIL;
    }

    // A mesh may load without a material buffer; the count of 0 keeps DrawObject away from the
    // material arrays.
    if (pMaterialBuffer[slot] == NULL)
    {
        dwNumMaterials[slot] = 0;
    }
    else
    {
        D3DXMATERIAL* d3dxMaterials = (D3DXMATERIAL*)pMaterialBuffer[slot]->GetBufferPointer();
        DWORD n = dwNumMaterials[slot];

        pMeshMaterials[slot] = new (std::nothrow) D3DMATERIAL9[n];
        pMeshTextures[slot] = new (std::nothrow) LPDIRECT3DTEXTURE9[n];
        if (pMeshMaterials[slot] == NULL || pMeshTextures[slot] == NULL)
        {
            // Without both arrays the slot cannot be drawn; keep it as a model without materials.
            delete[] pMeshMaterials[slot];
            delete[] pMeshTextures[slot];
            pMeshMaterials[slot] = NULL;
            pMeshTextures[slot] = NULL;
            // With n at 0 the copy loop is skipped, yet the material buffer is still released
            // below.
            n = 0;
            dwNumMaterials[slot] = 0;
        }

        for (DWORD i = 0; i < n; i++)
        {
            pMeshMaterials[slot][i] = d3dxMaterials[i].MatD3D;
            // X files carry no ambient colour, so without this copy ambient light would add
            // nothing to the model.
            pMeshMaterials[slot][i].Ambient = pMeshMaterials[slot][i].Diffuse;

            pMeshTextures[slot][i] = NULL;
            if (d3dxMaterials[i].pTextureFilename == NULL ||
                FAILED(D3DXCreateTextureFromFileA(pDirect3DDevice, d3dxMaterials[i].pTextureFilename,
                                                  &pMeshTextures[slot][i])))
            {
                // Reached when the material names no texture or its file fails to load. If the
                // fallback fails too, the entry is NULL and DrawObject draws that subset
                // untextured.
                if (FAILED(D3DXCreateTextureFromFileA(pDirect3DDevice, fallbackTextureName,
                                                      &pMeshTextures[slot][i])))
                    pMeshTextures[slot][i] = NULL;
            }
        }

        // The loop reads materials and texture names inside this buffer, so it can go only now.
        pMaterialBuffer[slot]->Release();
        pMaterialBuffer[slot] = NULL;
    }

    if (FAILED(pMesh[slot]->OptimizeInplace(D3DXMESHOPT_ATTRSORT, NULL, NULL, NULL, NULL)))
        return E_FAIL;
    return S_OK;
}

void SetBallMatrix(float rotationX, float rotationY, float translationX, float translationY,
                   float translationZ, float scaleX, float scaleY, float scaleZ)
{
    D3DXMATRIX mBallSpinRotationX;
    D3DXMATRIX mBallSpinRotationY;
    D3DXMATRIX mBallScale;
    D3DXMATRIX mBallTranslation;
    D3DXMATRIX mBallMatrix;

    D3DXMatrixRotationX(&mBallSpinRotationX, rotationX);
    D3DXMatrixRotationY(&mBallSpinRotationY, rotationY);
    D3DXMatrixScaling(&mBallScale, scaleX, scaleY, scaleZ);
    D3DXMatrixTranslation(&mBallTranslation, translationX, translationY, translationZ);

    // Row vectors apply the leftmost matrix first: spin about X, spin about Y, scale, then move.
    // Translating last keeps the spin and the scale centred on the model's own origin.
    D3DXMatrixMultiply(&mBallMatrix, &mBallSpinRotationX, &mBallSpinRotationY);
    D3DXMatrixMultiply(&mBallMatrix, &mBallMatrix, &mBallScale);
    D3DXMatrixMultiply(&mBallMatrix, &mBallMatrix, &mBallTranslation);

    pDirect3DDevice->SetTransform(D3DTS_WORLD, &mBallMatrix);
}

void DrawObject(int slot)
{
    // Material i belongs to mesh subset i, so one count drives both.
    for (DWORD i = 0; i < dwNumMaterials[slot]; i++)
    {
        pDirect3DDevice->SetMaterial(&pMeshMaterials[slot][i]);
        pDirect3DDevice->SetTexture(0, pMeshTextures[slot][i]);
        pMesh[slot]->DrawSubset(i);
    }
}
