// D3DX math as the program uses it: the camera matrices, the world-matrix products and the
// colour conversions.
#include <gtest/gtest.h>

#include <math.h>

#include <d3dx9.h>

namespace {

// want is written row by row, as D3DX stores a matrix. The label counts from 1 like the member
// names: i = 6 prints "element 23", which is _23. A tolerance of 0 demands equal values.
void ExpectMatrixNear(const D3DXMATRIX& m, const float (&want)[16], float tol) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i / 4][i % 4], want[i], tol) << "element " << i / 4 + 1 << i % 4 + 1;
}

TEST(D3DXMath, LookAtLHAtTheFirstCameraPose) {
  const D3DXVECTOR3 eye(0.0f, 1.0f, 5.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  ASSERT_EQ(D3DXMatrixLookAtLH(&view, &eye, &at, &up), &view);
  // Looking down -z: right is -x, forward is -z, and the eye moves to the origin.
  const float want[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, -1, 5, 1};
  // The last row is minus the eye's dot product with each axis. For the eye (0,1,5), right
  // (-1,0,0) gives 0, up gives -1 and forward (0,0,-1) gives 5.
  ExpectMatrixNear(view, want, 0.0f);
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &at, &view);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, 5.0f, 1e-6f);
}

TEST(D3DXMath, LookAtLHBasisGoesIntoTheColumns) {
  // An oblique view is needed here: the rotation of the first pose is symmetric, so a transposed
  // basis would go unnoticed there. The eye is sqrt(9 + 4 + 16) = sqrt(29) from the target, which
  // is the expected depth.
  const D3DXVECTOR3 eye(3.0f, 2.0f, -4.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The eye lands on the origin and the look-at point straight ahead on +z.
  D3DXVECTOR3 e, a;
  D3DXVec3TransformCoord(&e, &eye, &view);
  D3DXVec3TransformCoord(&a, &at, &view);
  EXPECT_NEAR(e.x, 0.0f, 1e-5f);
  EXPECT_NEAR(e.y, 0.0f, 1e-5f);
  EXPECT_NEAR(e.z, 0.0f, 1e-5f);
  EXPECT_NEAR(a.x, 0.0f, 1e-5f);
  EXPECT_NEAR(a.y, 0.0f, 1e-5f);
  EXPECT_NEAR(a.z, sqrtf(29.0f), 1e-5f);
  EXPECT_EQ(view._14, 0.0f);
  EXPECT_EQ(view._24, 0.0f);
  EXPECT_EQ(view._34, 0.0f);
  EXPECT_EQ(view._44, 1.0f);
}

TEST(D3DXMath, PerspectiveFovLHOfTheProgram) {
  D3DXMATRIX proj;
  ASSERT_EQ(D3DXMatrixPerspectiveFovLH(&proj, 0.7853982f, 1.0f, 1.0f, 10000.0f), &proj);
  // s is the cotangent of half the field of view, about 2.414, and serves both axes because the
  // aspect ratio is 1. q is far / (far - near). After the division by w = z, depth is q - q = 0 at
  // z = 1 and (10000q - q) / 10000 = 1 at z = 10000.
  const float s = float(1.0 / tan(0.7853982 / 2.0));
  const float q = float(10000.0 / 9999.0);
  const float want[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
  ExpectMatrixNear(proj, want, 2e-6f);
  EXPECT_EQ(proj._44, 0.0f);
  // Depth runs from 0 at the near plane to 1 at the far plane.
  const D3DXVECTOR3 nearP(0.0f, 0.0f, 1.0f), farP(0.0f, 0.0f, 10000.0f);
  D3DXVECTOR3 n, f;
  D3DXVec3TransformCoord(&n, &nearP, &proj);
  D3DXVec3TransformCoord(&f, &farP, &proj);
  EXPECT_NEAR(n.z, 0.0f, 1e-6f);
  EXPECT_NEAR(f.z, 1.0f, 1e-6f);
}

// Fixes the direction of positive angles for row vectors: about X, y turns towards +z; about Y, x
// turns towards -z; about Z, x turns towards +y. A transposed matrix would flip the sign of the
// sine.
TEST(D3DXMath, RotationSigns) {
  const float a = 0.3f, c = cosf(a), s = sinf(a);
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Case {
    D3DXMATRIX* (*rotate)(D3DXMATRIX*, FLOAT);
    const D3DXVECTOR3* in;
    D3DXVECTOR3 out;
  } cases[] = {
      {D3DXMatrixRotationX, &y, D3DXVECTOR3(0, c, s)},
      {D3DXMatrixRotationY, &x, D3DXVECTOR3(c, 0, -s)},
      {D3DXMatrixRotationZ, &x, D3DXVECTOR3(c, s, 0)},
      {D3DXMatrixRotationZ, &y, D3DXVECTOR3(-s, c, 0)},
      {D3DXMatrixRotationX, &z, D3DXVECTOR3(0, -s, c)},
  };
  for (const Case& k : cases) {
    D3DXMATRIX m;
    D3DXVECTOR3 p;
    k.rotate(&m, a);
    D3DXVec3TransformCoord(&p, k.in, &m);
    EXPECT_FLOAT_EQ(p.x, k.out.x);
    EXPECT_FLOAT_EQ(p.y, k.out.y);
    EXPECT_FLOAT_EQ(p.z, k.out.z);
  }
}

// The program's world matrix: rotate about X, then Y, then scale, then translate, multiplied
// from the left with D3DXMatrixMultiply into the same matrix.
TEST(D3DXMath, WorldMatrixProducts) {
  const float h = D3DX_PI / 2;
  // In the second row (1,0,0) turns to (0,0,-1), scales to (0,0,-2) and moves to (1,0,-2). The
  // third row pins the order: scaling x before the turn would give (0,0,-2) instead of (0,0,-1).
  struct Case {
    float rotX, rotY, tx, ty, tz, sx, sy, sz;
    D3DXVECTOR3 in, out;
  } cases[] = {
      {0, 0, 0, 0, 0, 5, 5, 5, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(5, 10, 15)},
      {0, h, 1, 0, 0, 2, 2, 2, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, -2)},
      {0, h, 0, 0, 0, 2, 1, 1, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -1)},
      {h, h, 0, 0, 0, 1, 1, 1, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0)},
  };
  for (const Case& k : cases) {
    D3DXMATRIX rx, ry, s, t, world;
    D3DXMatrixRotationX(&rx, k.rotX);
    D3DXMatrixRotationY(&ry, k.rotY);
    D3DXMatrixScaling(&s, k.sx, k.sy, k.sz);
    D3DXMatrixTranslation(&t, k.tx, k.ty, k.tz);
    D3DXMatrixMultiply(&world, &rx, &ry);
    D3DXMatrixMultiply(&world, &world, &s);
    D3DXMatrixMultiply(&world, &world, &t);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &k.in, &world);
    EXPECT_NEAR(p.x, k.out.x, 1e-6f);
    EXPECT_NEAR(p.y, k.out.y, 1e-6f);
    EXPECT_NEAR(p.z, k.out.z, 1e-6f);
    // The operators give the very same bits as the function.
    EXPECT_EQ(rx * ry * s * t, world);
  }
}

TEST(D3DXMath, MultiplyIsSafeWhenTheOutputAliasesEitherInput) {
  D3DXMATRIX a, b, want;
  D3DXMatrixRotationX(&a, 0.7f);
  D3DXMatrixTranslation(&b, 1.0f, -2.0f, 3.0f);
  // This element makes column 2 of the product depend on column 1 of the left matrix. Writing left
  // in place without a copy would then give _42 = 0.25 - 2 = -1.75 instead of -2.
  b._12 = 0.25f;
  D3DXMatrixMultiply(&want, &a, &b);
  D3DXMATRIX left = a, right = b, both = a;
  D3DXMatrixMultiply(&left, &left, &b);
  D3DXMatrixMultiply(&right, &a, &right);
  EXPECT_EQ(left, want);
  EXPECT_EQ(right, want);
  D3DXMATRIX square;
  D3DXMatrixMultiply(&square, &a, &a);
  D3DXMatrixMultiply(&both, &both, &both);
  EXPECT_EQ(both, square);
  D3DXMATRIX op = a;
  op *= b;
  EXPECT_EQ(op, want);
}

TEST(D3DXMath, InverseAndTranspose) {
  D3DXMATRIX r, s, t, m, inv, product, identity;
  D3DXMatrixRotationY(&r, 0.9f);
  D3DXMatrixScaling(&s, 2.0f, 0.5f, 4.0f);
  D3DXMatrixTranslation(&t, 3.0f, -1.0f, 7.0f);
  m = r * s * t;
  float det = 0.0f;
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  // The determinant is the product of the scales, 2 * 0.5 * 4 = 4; rotation and translation do not
  // change it.
  EXPECT_NEAR(det, 4.0f, 1e-5f);
  D3DXMatrixMultiply(&product, &m, &inv);
  D3DXMatrixIdentity(&identity);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i / 4][i % 4], identity.m[i / 4][i % 4], 1e-5f);

  // A zero scale flattens y, so no inverse exists. The call returns null and still stores the
  // determinant, but must leave the output matrix as it was, so callers have to check the result.
  D3DXMATRIX singular;
  D3DXMatrixScaling(&singular, 1.0f, 0.0f, 1.0f);
  D3DXMATRIX untouched = identity;
  EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(untouched, identity);

  D3DXMATRIX tr;
  D3DXMatrixTranspose(&tr, &t);
  EXPECT_EQ(tr._14, 3.0f);
  EXPECT_EQ(tr._41, 0.0f);
  // Transposing in place must bring back t exactly, which fails if an element is overwritten
  // before its mirror is read.
  D3DXMatrixTranspose(&tr, &tr);
  EXPECT_EQ(tr, t);
}

TEST(D3DXMath, Vectors) {
  const D3DXVECTOR3 a(3, 0, 4), b(0, 1, 0);
  EXPECT_EQ(D3DXVec3Length(&a), 5.0f);
  EXPECT_EQ(D3DXVec3Dot(&a, &b), 0.0f);
  D3DXVECTOR3 c = a;
  D3DXVec3Cross(&c, &c, &b);  // aliased
  EXPECT_EQ(c, D3DXVECTOR3(-4, 0, 3));
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &a);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  const D3DXVECTOR3 zero(0, 0, 0);
  // A zero vector has no direction; the result is zero again and not a division by zero.
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n, zero);
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  D3DXVec3TransformNormal(&n, &a, &t);  // directions ignore translation
  EXPECT_EQ(n, a);
}

TEST(D3DXMath, ColourConversions) {
  // The background colour survives the trip through D3DXCOLOR unchanged.
  EXPECT_EQ(DWORD(D3DXCOLOR(0x006464C8)), 0x006464C8u);
  const D3DXCOLOR c(0x80FF0001);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 1.0f / 255.0f);
  // Channels are clamped to 0..1, multiplied by 255 and rounded: 0.5 gives 127.5 and becomes 128
  // (0x80), 0.1 gives 25.5 and becomes 26 (0x1A).
  struct Case {
    D3DXCOLOR in;
    DWORD out;
  } cases[] = {
      {D3DXCOLOR(0.5f, 0.5f, 0.5f, 0.5f), 0x80808080u},  // rounds half up
      {D3DXCOLOR(1.5f, -0.2f, 0.0f, 1.0f), 0xFFFF0000u},  // clamps
      {D3DXCOLOR(0.1f, 0.3f, 0.7f, 0.0f), 0x001A4DB3u},
  };
  for (const Case& k : cases) EXPECT_EQ(DWORD(k.in), k.out);
  // The SDK macro truncates instead: one unit less for 0.5.
  EXPECT_EQ(D3DCOLOR_COLORVALUE(0.5f, 0.5f, 0.5f, 0.5f), 0x7F7F7F7Fu);
  // Assigned into a material colour as the program does.
  D3DMATERIAL9 m;
  // The channels are copied as floats and do not pass through bytes, so 0.5 stays exact.
  m.Diffuse = D3DXCOLOR(1.0f, 0.5f, 0.25f, 1.0f);
  EXPECT_EQ(m.Diffuse.g, 0.5f);
}

}  // namespace
