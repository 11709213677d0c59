/*
 * Starts the program, sets up its window and runs the frame loop. WinMain needs the window first,
 * because the device is created on its handle, then loads slots 0 to 2, the ones RenderingDirect3D
 * draws in each frame. pInput has to be filled before InitialInput, which creates the mouse and
 * keyboard from it. From then on the loop handles messages and draws frames until WM_QUIT.
 */
#include <windows.h>
#include <objbase.h>
#include <d3d9.h>

#include "graphics/Direct3D.h"
#include "graphics/Rendering.h"
#include "input/Input.h"
#include "scene/Objects.h"

// Read once, before WinMain runs, in this order.
int ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
int ScreenHeight = GetSystemMetrics(SM_CYSCREEN);

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY:
        // Leaves pDirect3DDevice NULL, so a frame asked for before the loop takes WM_QUIT returns
        // at once.
        ReleaseDirect3D();
        PostQuitMessage(0);
        return 0;

    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    CoInitialize(NULL);

    WNDCLASSEXA wc;
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, "Velmorin.ico");
    wc.hIconSm = LoadIconA(hInstance, "Velmorin.ico");
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "WINDOWSCLASS";
    RegisterClassExA(&wc);

    HWND hWnd = CreateWindowExA(WS_EX_CLIENTEDGE, "WINDOWSCLASS", "Tessarok", WS_OVERLAPPEDWINDOW,
                                0, 0, ScreenWidth, ScreenHeight, NULL, NULL, hInstance, NULL);

    InitialDirect3D(hWnd, ScreenWidth, ScreenHeight, TRUE);

    LoadObject(0, "Object\\QuillastrovenObject.x", "");
    LoadObject(1, "Object\\QuillastrovenObject_1.x", "");
    LoadObject(2, "Object\\QuillastrovenLand.x", "");

    HRESULT hr = DirectInput8Create(hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, (void**)&pInput, NULL);
    if (FAILED(hr))
    {
        MessageBoxA(NULL, "InitialInput, DirectInput8Create Error", "Error", MB_OK);
        return 0;
    }
    InitialInput();

    ShowCursor(FALSE);
    ShowWindow(hWnd, SW_SHOWDEFAULT);
    UpdateWindow(hWnd);
    SetFocus(hWnd);
    SetForegroundWindow(hWnd);

    MSG msg;
    // The loop tests msg before the first PeekMessageA has filled it, so it needs a defined value
    // other than WM_QUIT.
    ZeroMemory(&msg, sizeof(msg));
    while (msg.message != WM_QUIT)
    {
        // Waiting messages go first, one per pass, and a frame is drawn only when the queue is
        // empty.
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        else
        {
            RenderingDirect3D();
        }
    }

    CoUninitialize();
    UnregisterClassA("WINDOWSCLASS", hInstance);
    return 0;
}
