/*
 * Sets the device's current material, then fills and switches on point light 0, through the global
 * device pointer, which must already be valid.
 */
#include "scene/Light.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "graphics/Direct3D.h"

void SetLightMaterial()
{
    D3DMATERIAL9 material;
    ZeroMemory(&material, sizeof(material));
    material.Diffuse = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    material.Ambient = D3DXCOLOR(1.0f, 1.0f, 0.0f, 0.0f);
    material.Specular = D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f);
    pDirect3DDevice->SetMaterial(&material);

    D3DLIGHT9 light;
    // Zeroing leaves Attenuation1 and Attenuation2 at 0, so with Attenuation0 at 1 the light does
    // not fade with distance inside its range.
    ZeroMemory(&light, sizeof(light));
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    light.Ambient = D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    light.Position = D3DXVECTOR3(2.0f, 25.0f, -25.0f);
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;

    pDirect3DDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    pDirect3DDevice->SetLight(0, &light);
    pDirect3DDevice->LightEnable(0, TRUE);
}
