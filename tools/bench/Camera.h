// The program's camera (Camera.cpp UpdateCamera) at a given yaw, and the light SetLightMaterial
// sets, for both renderers.
#pragma once

#include <d3dx9.h>

namespace bench {

// Eye on the circle of radius 5 at height 1, looking at (0,1,0); fov 0.7853982, aspect 1,
// near 1, far 10000, as the program computes them.
void CameraMatrices(float yaw, D3DXMATRIX* view, D3DXMATRIX* projection);

// Frame k of a run of n frames looks from yaw 2*pi*k/n: every run goes once round the scene,
// so each figure averages all sides of it.
float YawOfFrame(int k, int n);

// Scene/Light.cpp's point light: white, at (2,25,-25), range 100, attenuation0 1, ambient 1.
D3DLIGHT9 ProgramLight();
// The material SetLightMaterial leaves set after the scene.
D3DMATERIAL9 LightMaterial();

}  // namespace bench
