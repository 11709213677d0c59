// The D3DX matrix and vector helpers. Everything is single-precision float with sinf/cosf/tanf,
// summed in a fixed order, so a product gives the same bits as the program's own float code on
// every machine (the library is built without FMA contraction).
//
// Row vectors throughout: p' = p * M, and in A * B the left operand acts first.
#include <math.h>
#include <string.h>

#include <d3dx9math.h>

namespace {

// out may alias a or b: the product goes into a temporary first.
void Multiply4x4(D3DMATRIX* out, const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = a.m[i][0] * b.m[0][j];
      s += a.m[i][1] * b.m[1][j];
      s += a.m[i][2] * b.m[2][j];
      s += a.m[i][3] * b.m[3][j];
      r.m[i][j] = s;
    }
  }
  *out = r;
}

void SetIdentity(D3DMATRIX* m) {
  memset(m->m, 0, sizeof(m->m));
  m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

}  // namespace

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
  Multiply4x4(this, *this, mat);
  return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
  D3DXMATRIX r;
  Multiply4x4(&r, *this, mat);
  return r;
}

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  if (pOut == nullptr) return nullptr;
  SetIdentity(pOut);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  if (pOut == nullptr || pM1 == nullptr || pM2 == nullptr) return pOut;
  Multiply4x4(pOut, *pM1, *pM2);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  if (pOut == nullptr || pM == nullptr) return pOut;
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *static_cast<D3DMATRIX*>(pOut) = r;
  return pOut;
}

// Cofactor expansion through the 2x2 minors of the top and bottom row pairs. A singular matrix
// gives null and leaves *pOut as it was; the determinant is still reported.
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  if (pOut == nullptr || pM == nullptr) return nullptr;
  const float(*a)[4] = pM->m;
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (pDeterminant != nullptr) *pDeterminant = det;
  if (det == 0.0f || !isfinite(det)) return nullptr;
  const float inv = 1.0f / det;
  D3DMATRIX r;
  r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  *static_cast<D3DMATRIX*>(pOut) = r;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  if (pOut == nullptr) return nullptr;
  SetIdentity(pOut);
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  if (pOut == nullptr) return nullptr;
  SetIdentity(pOut);
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

// The three rotations turn clockwise when looking along the axis toward the origin (the
// left-handed convention): RotationY(pi/2) takes +x to -z.
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle) {
  if (pOut == nullptr) return nullptr;
  const float c = cosf(Angle), s = sinf(Angle);
  SetIdentity(pOut);
  pOut->_22 = c;
  pOut->_23 = s;
  pOut->_32 = -s;
  pOut->_33 = c;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle) {
  if (pOut == nullptr) return nullptr;
  const float c = cosf(Angle), s = sinf(Angle);
  SetIdentity(pOut);
  pOut->_11 = c;
  pOut->_13 = -s;
  pOut->_31 = s;
  pOut->_33 = c;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle) {
  if (pOut == nullptr) return nullptr;
  const float c = cosf(Angle), s = sinf(Angle);
  SetIdentity(pOut);
  pOut->_11 = c;
  pOut->_12 = s;
  pOut->_21 = -s;
  pOut->_22 = c;
  return pOut;
}

// The view basis goes into the columns: a point's camera-space x is its dot product with the
// camera's right vector, minus the eye's.
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp) {
  if (pOut == nullptr || pEye == nullptr || pAt == nullptr || pUp == nullptr) return pOut;
  D3DXVECTOR3 z = *pAt - *pEye;
  D3DXVec3Normalize(&z, &z);
  D3DXVECTOR3 x;
  D3DXVec3Cross(&x, pUp, &z);
  D3DXVec3Normalize(&x, &x);
  D3DXVECTOR3 y;
  D3DXVec3Cross(&y, &z, &x);
  const D3DXVECTOR3 eye = *pEye;
  pOut->_11 = x.x; pOut->_12 = y.x; pOut->_13 = z.x; pOut->_14 = 0.0f;
  pOut->_21 = x.y; pOut->_22 = y.y; pOut->_23 = z.y; pOut->_24 = 0.0f;
  pOut->_31 = x.z; pOut->_32 = y.z; pOut->_33 = z.z; pOut->_34 = 0.0f;
  pOut->_41 = -D3DXVec3Dot(&x, &eye);
  pOut->_42 = -D3DXVec3Dot(&y, &eye);
  pOut->_43 = -D3DXVec3Dot(&z, &eye);
  pOut->_44 = 1.0f;
  return pOut;
}

// w takes the camera-space z (m34 = 1, m44 = 0), and z/w runs from 0 at the near plane to 1 at
// the far one.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  if (pOut == nullptr) return nullptr;
  const float yScale = 1.0f / tanf(fovy / 2.0f);
  const float xScale = yScale / Aspect;
  memset(pOut->m, 0, sizeof(pOut->m));
  pOut->_11 = xScale;
  pOut->_22 = yScale;
  pOut->_33 = zf / (zf - zn);
  pOut->_34 = 1.0f;
  pOut->_43 = -(zn * zf) / (zf - zn);
  return pOut;
}

FLOAT WINAPI D3DXVec3Length(const D3DXVECTOR3* pV) {
  if (pV == nullptr) return 0.0f;
  return sqrtf(pV->x * pV->x + pV->y * pV->y + pV->z * pV->z);
}

FLOAT WINAPI D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  if (pV1 == nullptr || pV2 == nullptr) return 0.0f;
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  if (pOut == nullptr || pV1 == nullptr || pV2 == nullptr) return pOut;
  const D3DXVECTOR3 a = *pV1, b = *pV2;
  pOut->x = a.y * b.z - a.z * b.y;
  pOut->y = a.z * b.x - a.x * b.z;
  pOut->z = a.x * b.y - a.y * b.x;
  return pOut;
}

// A zero vector has no direction; it comes back as zero rather than as NaNs.
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  if (pOut == nullptr || pV == nullptr) return pOut;
  const D3DXVECTOR3 v = *pV;
  const float len = D3DXVec3Length(&v);
  if (len == 0.0f) {
    pOut->x = pOut->y = pOut->z = 0.0f;
  } else {
    pOut->x = v.x / len;
    pOut->y = v.y / len;
    pOut->z = v.z / len;
  }
  return pOut;
}

// (x, y, z, 1) * M, divided by the resulting w.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  if (pOut == nullptr || pV == nullptr || pM == nullptr) return pOut;
  const D3DXVECTOR3 v = *pV;
  const D3DMATRIX& m = *pM;
  const float w = m._14 * v.x + m._24 * v.y + m._34 * v.z + m._44;
  pOut->x = (m._11 * v.x + m._21 * v.y + m._31 * v.z + m._41) / w;
  pOut->y = (m._12 * v.x + m._22 * v.y + m._32 * v.z + m._42) / w;
  pOut->z = (m._13 * v.x + m._23 * v.y + m._33 * v.z + m._43) / w;
  return pOut;
}

// (x, y, z, 0) * M: the 3x3 part only, no translation, no division.
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  if (pOut == nullptr || pV == nullptr || pM == nullptr) return pOut;
  const D3DXVECTOR3 v = *pV;
  const D3DMATRIX& m = *pM;
  pOut->x = m._11 * v.x + m._21 * v.y + m._31 * v.z;
  pOut->y = m._12 * v.x + m._22 * v.y + m._32 * v.z;
  pOut->z = m._13 * v.x + m._23 * v.y + m._33 * v.z;
  return pOut;
}
