// COM start-up, as the program uses it.
#pragma once

#include <windows.h>

HRESULT WINAPI CoInitialize(LPVOID pvReserved);
void WINAPI CoUninitialize();
