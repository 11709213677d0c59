// D3DX math and colour types. Matrices transform row vectors: p' = p * M, so in A * B the left
// operand acts first.
#pragma once

#include <d3d9.h>

// Supplies vectors, 4 by 4 matrices and float colours that can be handed to Direct3D. D3DXVECTOR3
// and D3DXMATRIX derive from Direct3D's own structs and add no fields, so a pointer to one fits
// where the base is expected. Vector arithmetic and colour packing are inline, while matrix
// products and the D3DX functions are only declared. Functions with a pOut parameter also return a
// pointer to the result, which lets calls be nested. The default constructors set nothing, so a
// value must be written before it is read.
#define D3DX_PI ((FLOAT)3.141592654f)
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

struct D3DXVECTOR2 {
  FLOAT x, y;
  D3DXVECTOR2() {}
  D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}
};

struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() {}
  D3DXVECTOR3(const D3DVECTOR& v) { x = v.x; y = v.y; z = v.z; }
  D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) { x = fx; y = fy; z = fz; }
  // Reads three floats from f. Being explicit, it keeps a bare pointer or a literal 0 from
  // silently becoming a vector.
  explicit D3DXVECTOR3(const FLOAT* f) { x = f[0]; y = f[1]; z = f[2]; }
  // Also makes v[1] work as y, relying on x, y and z lying next to each other in D3DVECTOR.
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }
  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  D3DXVECTOR3& operator*=(FLOAT f) { x *= f; y *= f; z *= f; return *this; }
  // Divides once and multiplies three times, so the last bit can differ from a true division. With
  // f zero, inv is infinite and a zero component becomes NaN.
  D3DXVECTOR3& operator/=(FLOAT f) { FLOAT inv = 1.0f / f; x *= inv; y *= inv; z *= inv; return *this; }
  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  D3DXVECTOR3 operator*(FLOAT f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(FLOAT f) const { FLOAT inv = 1.0f / f; return D3DXVECTOR3(x * inv, y * inv, z * inv); }
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};
inline D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return v * f; }

struct D3DXVECTOR4 {
  FLOAT x, y, z, w;
  D3DXVECTOR4() {}
  D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
};

struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() {}
  D3DXMATRIX(const D3DMATRIX& mat) { memcpy(m, mat.m, sizeof(m)); }
  explicit D3DXMATRIX(const FLOAT* f) { memcpy(m, f, sizeof(m)); }
  D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
             FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
  }
  // Indices are zero-based and unchecked, one less than in the field names: (3, 0) is _41, where a
  // translation keeps its x.
  FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
  FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }
  operator FLOAT*() { return &_11; }
  operator const FLOAT*() const { return &_11; }
  D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
  D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
  // Compares bytes, unlike the vector's ==: 0.0f and -0.0f count as different here, and a NaN
  // equals the same NaN.
  bool operator==(const D3DXMATRIX& mat) const { return memcmp(m, mat.m, sizeof(m)) == 0; }
  bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

// Four floats, red, green, blue and alpha, nominally 0..1.
struct D3DXCOLOR {
  FLOAT r, g, b, a;
  D3DXCOLOR() {}
  // The BYTE cast cuts off the higher channels after each shift. 0xFF804000 gives a = 1, r =
  // 128/255, about 0.502, g = 64/255, about 0.251, and b = 0.
  D3DXCOLOR(DWORD argb) {
    const FLOAT f = 1.0f / 255.0f;
    r = f * (FLOAT)(BYTE)(argb >> 16);
    g = f * (FLOAT)(BYTE)(argb >> 8);
    b = f * (FLOAT)(BYTE)(argb >> 0);
    a = f * (FLOAT)(BYTE)(argb >> 24);
  }
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}
  // Clamps each channel, then rounds half up: 0.5 becomes 0x80.
  operator DWORD() const {
    // The range tests come before the scaling because 1.5 would give 383, which needs nine bits
    // and would spill into the neighbouring channel. In range, 0.25 gives 63.75 + 0.5, cut to 64.
    DWORD dr = r >= 1.0f ? 0xff : r <= 0.0f ? 0x00 : (DWORD)(r * 255.0f + 0.5f);
    DWORD dg = g >= 1.0f ? 0xff : g <= 0.0f ? 0x00 : (DWORD)(g * 255.0f + 0.5f);
    DWORD db = b >= 1.0f ? 0xff : b <= 0.0f ? 0x00 : (DWORD)(b * 255.0f + 0.5f);
    DWORD da = a >= 1.0f ? 0xff : a <= 0.0f ? 0x00 : (DWORD)(a * 255.0f + 0.5f);
    return (da << 24) | (dr << 16) | (dg << 8) | db;
  }
  operator FLOAT*() { return &r; }
  operator const FLOAT*() const { return &r; }
  operator D3DCOLORVALUE*() { return (D3DCOLORVALUE*)&r; }
  operator const D3DCOLORVALUE*() const { return (const D3DCOLORVALUE*)&r; }
  // The casts treat r, g, b and a as a D3DCOLORVALUE in place, so the fields here must keep that
  // struct's order and type.
  operator D3DCOLORVALUE&() { return *(D3DCOLORVALUE*)&r; }
  operator const D3DCOLORVALUE&() const { return *(const D3DCOLORVALUE*)&r; }
  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut);
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
// D3DX returns null for a matrix without an inverse, so test the result before using it.
// pDeterminant may be null.
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z);
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp);
// fovy is the full vertical angle in radians, and Aspect is width over height. An angle of pi/2
// with aspect 4/3 gives _22 = 1 and _11 = 0.75. Depth zn maps to 0 and zf to 1.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf);

FLOAT WINAPI D3DXVec3Length(const D3DXVECTOR3* pV);
FLOAT WINAPI D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);
// Takes the vector as a point with w = 1 and divides by the resulting w, so it also suits
// projections. D3DXVec3TransformNormal uses w = 0, which leaves out translation.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
