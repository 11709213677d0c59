/*
 * Draws one frame: it checks the device, moves the camera by the latest input, clears, draws the
 * three object slots and presents. While the device is lost it returns before UpdateCamera, so
 * neither the view nor the input state changes.
 */
#include "graphics/Rendering.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "graphics/Direct3D.h"
#include "input/Camera.h"
#include "scene/Light.h"
#include "scene/Objects.h"

void RenderingDirect3D()
{
    if (pDirect3DDevice == NULL)
        return;

    HRESULT hr = pDirect3DDevice->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST)
        return;
    if (hr == D3DERR_DEVICENOTRESET)
        pDirect3DDevice->Reset(&d3dpp);

    UpdateCamera();

    // Alpha 0, red 100, green 100, blue 200; the round trip through D3DXCOLOR keeps it as is.
    D3DXCOLOR background(0x006464C8);
    pDirect3DDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, (D3DCOLOR)background, 1.0f, 0);

    if (SUCCEEDED(pDirect3DDevice->BeginScene()))
    {
        for (int slot = 0; slot < 3; slot++)
        {
            SetBallMatrix(0, 0, 0, 0, 0, 5, 5, 5);
            DrawObject(slot);
        }
        SetLightMaterial();
        pDirect3DDevice->EndScene();
    }

    // Unbinds stage 0 so that the device keeps no reference to the last texture there.
    pDirect3DDevice->SetTexture(0, NULL);
    pDirect3DDevice->Present(NULL, NULL, NULL, NULL);
}
