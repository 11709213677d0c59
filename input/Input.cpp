/*
 * Creates the mouse and keyboard devices that UpdateCamera reads, from the pInput that WinMain
 * fills beforehand. A device that cannot be created leaves its pointer NULL, and UpdateCamera then
 * skips reading it. A mouse failure returns before the keyboard is tried.
 */
#include "input/Input.h"

LPDIRECTINPUT8A pInput = NULL;
LPDIRECTINPUTDEVICE8A pMouse = NULL;
LPDIRECTINPUTDEVICE8A pKeyboard = NULL;
// Never assigned: both cooperative-level requests name no window.
HWND hInputWnd = NULL;
DIMOUSESTATE MouseState;
BYTE KeyboardState[256];

int InitialInput()
{
    if (FAILED(pInput->CreateDevice(GUID_SysMouse, &pMouse, NULL)))
    {
        pMouse = NULL;
        MessageBoxA(NULL, "Error Input CreateDevice", "Error", MB_OK);
        return 0;
    }
    // The data format must be set before Acquire; c_dfDIMouse matches the DIMOUSESTATE that
    // UpdateCamera passes.
    pMouse->SetDataFormat(&c_dfDIMouse);
    pMouse->SetCooperativeLevel(hInputWnd, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    pMouse->Poll();
    pMouse->Acquire();
    ZeroMemory(&MouseState, sizeof(MouseState));

    if (FAILED(pInput->CreateDevice(GUID_SysKeyboard, &pKeyboard, NULL)))
    {
        pKeyboard = NULL;
        return 0;
    }
    pKeyboard->SetDataFormat(&c_dfDIKeyboard);
    pKeyboard->SetCooperativeLevel(hInputWnd, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    pKeyboard->Poll();
    pKeyboard->Acquire();
    return 0;
}
