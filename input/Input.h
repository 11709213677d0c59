// The DirectInput object with the system mouse and keyboard.
#pragma once

#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

extern LPDIRECTINPUT8A pInput;
extern LPDIRECTINPUTDEVICE8A pMouse;
extern LPDIRECTINPUTDEVICE8A pKeyboard;
extern HWND hInputWnd;
extern DIMOUSESTATE MouseState;
extern BYTE KeyboardState[256];

int InitialInput();
