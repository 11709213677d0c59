#include "input/Camera.h"

#include <math.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include "graphics/Direct3D.h"
#include "input/Input.h"

float CameraYaw = 0.0f;
// Vertical motion is accumulated and kept within +-1.07 radians, but the view does not use it:
// the eye stays at height 1.
float CameraPitch = 0.0f;

// 0.008 + 0.004 + 0.002 + 0.001 radians per count, divided by 10: 0.0015 radians per count.
// The quotients are taken and summed in double precision in exactly this order.
static double MotionToAngle(LONG counts)
{
    double x = (double)counts;
    return (x / 125.0 + x / 250.0 + x / 500.0 + x / 1000.0) / 10.0;
}

void UpdateCamera()
{
    if (pMouse != NULL)
        pMouse->GetDeviceState(sizeof(DIMOUSESTATE), &MouseState);

    CameraPitch = (float)((double)CameraPitch + MotionToAngle(MouseState.lY));
    if (CameraPitch > 1.07f)
        CameraPitch = 1.07f;
    if (CameraPitch < -1.07f)
        CameraPitch = -1.07f;

    if (pKeyboard != NULL)
        pKeyboard->GetDeviceState(sizeof(KeyboardState), KeyboardState);

    CameraYaw = (float)((double)CameraYaw + MotionToAngle(MouseState.lX));

    float cy = (float)cos((double)CameraYaw);
    float sy = (float)sin((double)CameraYaw);

    const float c = 0.0f;
    const float r = 5.0f;
    float eyeX = c - r * sy;
    float e = c - r * cy;

    D3DXVECTOR3 vEye(eyeX, 1.0f, -e);
    D3DXVECTOR3 vAt(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 vUp(0.0f, 1.0f, 0.0f);

    D3DXMATRIX MatCamera;
    D3DXMatrixLookAtLH(&MatCamera, &vEye, &vAt, &vUp);
    pDirect3DDevice->SetTransform(D3DTS_VIEW, &MatCamera);

    D3DXMATRIX MatrixProjection;
    D3DXMatrixPerspectiveFovLH(&MatrixProjection, 0.7853982f, 1.0f, 1.0f, 10000.0f);
    pDirect3DDevice->SetTransform(D3DTS_PROJECTION, &MatrixProjection);
}
