/*
 * Creates the Direct3D 9 device and releases it again. InitialDirect3D chooses the vertex
 * processing, fills d3dpp for full screen or a window and creates the device from it. d3dpp
 * outlives the call because RenderingDirect3D hands it to Reset when the device can be restored.
 * The two pointers also serve as state: RenderingDirect3D draws nothing while pDirect3DDevice is
 * NULL.
 */
#include "graphics/Direct3D.h"

LPDIRECT3D9 pDirect3D = NULL;
LPDIRECT3DDEVICE9 pDirect3DDevice = NULL;
D3DPRESENT_PARAMETERS d3dpp;
D3DCAPS9 d3dcaps;
DWORD VertexProcessing = 0;

// Stored in the Windows-1251 code page and handed unchanged to the ANSI message box:
// "Хотите включить полноэкраный режим?"
static const char FullScreenQuestion[] =
    "\xD5\xEE\xF2\xE8\xF2\xE5 \xE2\xEA\xEB\xFE\xF7\xE8\xF2\xFC "
    "\xEF\xEE\xEB\xED\xEE\xFD\xEA\xF0\xE0\xED\xFB\xE9 \xF0\xE5\xE6\xE8\xEC?";

HRESULT InitialDirect3D(HWND hWnd, int width, int height, BOOL fullScreen)
{
    pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (pDirect3D == NULL)
        return E_FAIL;

    pDirect3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &d3dcaps);
    // Hardware vertex processing may be requested only where the adapter reports it.
    if (d3dcaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
        VertexProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else
        VertexProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    // Fields not set below stay zero, which means no multisampling and, with hDeviceWindow NULL,
    // presenting to the focus window hWnd.
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.BackBufferWidth = width;
    d3dpp.BackBufferHeight = height;
    d3dpp.BackBufferCount = 3;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
    d3dpp.EnableAutoDepthStencil = TRUE;

    int answer;
    if (fullScreen)
        answer = IDYES;
    else
        answer = MessageBoxA(hWnd, FullScreenQuestion, "S c r e e n", MB_YESNO | MB_ICONQUESTION);

    if (answer == IDYES)
    {
        // Full screen needs an explicit format, and the back buffer size has to match a display
        // mode; WinMain passes the current screen size.
        d3dpp.BackBufferFormat = D3DFMT_R5G6B5;
        d3dpp.SwapEffect = D3DSWAPEFFECT_FLIP;
        d3dpp.Windowed = FALSE;
        d3dpp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }
    else
    {
        RECT wndRect;
        RECT clientRect;
        GetWindowRect(hWnd, &wndRect);
        GetClientRect(hWnd, &clientRect);
        // Adds the borders and caption to the wanted client size. With an 800x600 window whose
        // client area is 784x561, asking for 800x600 gives 800 + 800 - 784 = 816 by 600 + 600 -
        // 561 = 639.
        int newWidth = (wndRect.right - wndRect.left) + width - (clientRect.right - clientRect.left);
        int newHeight = (wndRect.bottom - wndRect.top) + height - (clientRect.bottom - clientRect.top);
        MoveWindow(hWnd, wndRect.left, wndRect.top, newWidth, newHeight, FALSE);

        // Should the query fail, the mode stays zero: D3DFMT_UNKNOWN, which a windowed device
        // takes as "the display's current format".
        D3DDISPLAYMODE d3ddm;
        ZeroMemory(&d3ddm, sizeof(d3ddm));
        pDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &d3ddm);
        d3dpp.BackBufferFormat = d3ddm.Format;
        d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        d3dpp.Windowed = TRUE;
    }

    if (FAILED(pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, VertexProcessing,
                                       &d3dpp, &pDirect3DDevice)))
        return E_FAIL;

    pDirect3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDirect3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    return S_OK;
}

void ReleaseDirect3D()
{
    // The device keeps its own reference to the Direct3D object, so this order does not destroy
    // the object under it. Setting the pointers to NULL makes a second call do nothing.
    if (pDirect3D != NULL)
        pDirect3D->Release();
    pDirect3D = NULL;

    if (pDirect3DDevice != NULL)
        pDirect3DDevice->Release();
    pDirect3DDevice = NULL;
}
