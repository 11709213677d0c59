/*
 * Computes the camera matrices, light and material of a benchmark frame from constants and a yaw,
 * so callers passing the same yaw get the same values.
 */
#include "Camera.h"

#include <math.h>
#include <string.h>

namespace bench {

void CameraMatrices(float yaw, D3DXMATRIX* view, D3DXMATRIX* projection) {
  const float cy = float(cos(double(yaw)));
  const float sy = float(sin(double(yaw)));
  const float r = 5.0f;
  // Yaw 0 puts the eye at (0,1,5), yaw pi/2 at (-5,1,0).
  D3DXVECTOR3 eye(-r * sy, 1.0f, r * cy);
  D3DXVECTOR3 at(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(projection, 0.7853982f, 1.0f, 1.0f, 10000.0f);
}

// Multiplying by the double first keeps k / n from truncating: k 1, n 4 gives 1.5708.
float YawOfFrame(int k, int n) { return n > 0 ? float(6.283185307179586 * k / n) : 0.0f; }

D3DLIGHT9 ProgramLight() {
  D3DLIGHT9 light;
  memset(&light, 0, sizeof light);
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Ambient = {1, 1, 1, 1};
  light.Position = D3DXVECTOR3(2.0f, 25.0f, -25.0f);
  light.Range = 100.0f;
  light.Attenuation0 = 1.0f;
  return light;
}

D3DMATERIAL9 LightMaterial() {
  D3DMATERIAL9 m;
  memset(&m, 0, sizeof m);
  m.Diffuse = {1, 1, 1, 1};
  m.Ambient = {1, 1, 0, 0};
  m.Specular = {1, 0, 0, 1};
  return m;
}

}  // namespace bench
