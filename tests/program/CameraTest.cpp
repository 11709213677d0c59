// The orbit camera: yaw arithmetic, the view and projection it sets, what vertical motion does.
#include <gtest/gtest.h>
#include <math.h>

#include "ProgramTestUtil.h"
#include "graphics/Direct3D.h"
#include "host/headless/Headless.h"
#include "input/Camera.h"
#include "input/Input.h"

namespace {

// Each test starts from a reset headless host, a real full-screen device and no input devices.
// With pMouse NULL, UpdateCamera works from whatever MouseState already holds, so a test sets the
// motion by writing that global.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    MakeFullScreenDevice();
    ASSERT_NE(pDirect3DDevice, nullptr);
    pMouse = NULL;
    pKeyboard = NULL;
    ZeroMemory(&MouseState, sizeof(MouseState));
    // Yaw and pitch are globals that add up from frame to frame, so what one test turned would
    // otherwise show in the next.
    CameraYaw = 0.0f;
    CameraPitch = 0.0f;
  }
  void TearDown() override { ReleaseDirect3D(); }

  D3DXMATRIX Transform(D3DTRANSFORMSTATETYPE state) {
    D3DXMATRIX m;
    pDirect3DDevice->GetTransform(state, &m);
    return m;
  }
};

// The eye is where the view matrix maps to the origin: eye = -(row 3) * transpose(rotation).
D3DXVECTOR3 EyeOf(const D3DXMATRIX& v) {
  // For the first frame's view the translation row is (0, -1, 5) and the third rotation row is (0,
  // 0, -1), so eye z = -(5 * -1) = 5.
  D3DXVECTOR3 t(v._41, v._42, v._43);
  return D3DXVECTOR3(-(t.x * v._11 + t.y * v._12 + t.z * v._13), -(t.x * v._21 + t.y * v._22 + t.z * v._23),
                     -(t.x * v._31 + t.y * v._32 + t.z * v._33));
}

TEST_F(CameraTest, FirstFrameLooksFromZFiveAtTheCentre) {
  UpdateCamera();
  D3DXMATRIX expectedView;
  D3DXVECTOR3 eye(0, 1, 5), at(0, 1, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&expectedView, &eye, &at, &up);
  EXPECT_EQ(Transform(D3DTS_VIEW), expectedView);
  D3DXVECTOR3 e = EyeOf(Transform(D3DTS_VIEW));
  EXPECT_NEAR(e.x, 0.0f, 1e-6);
  EXPECT_NEAR(e.y, 1.0f, 1e-6);
  EXPECT_NEAR(e.z, 5.0f, 1e-6);

  D3DXMATRIX p = Transform(D3DTS_PROJECTION);
  // The vertical scale is the cotangent of half the field of view: 45 degrees gives about 2.4142.
  // With the near plane at 1 and the far plane at 10000, _33 is far / (far - near) and _43 is
  // -near * far / (far - near), which is why the two differ only in sign.
  const float yScale = (float)(1.0 / tan(0.7853982 / 2));
  EXPECT_NEAR(p._11, yScale, 1e-5);  // aspect 1.0 whatever the screen
  EXPECT_NEAR(p._22, yScale, 1e-5);
  EXPECT_NEAR(p._33, 10000.0f / 9999.0f, 1e-6);
  EXPECT_EQ(p._34, 1.0f);
  EXPECT_NEAR(p._43, -10000.0f / 9999.0f, 1e-6);
  EXPECT_EQ(p._44, 0.0f);
}

TEST_F(CameraTest, YawFollowsHorizontalCounts) {
  // One count is 0.0015 radians. 4189 counts give 6.2835, just past a full turn of 6.2832, so a
  // yaw wrapped to one turn would come out near 0.0003 and fail.
  struct Case {
    LONG counts;
    float yaw;
  } cases[] = {{1000, 1.5f}, {-1000, -1.5f}, {1, 0.0015f}, {-1, -0.0015f}, {0, 0.0f}, {4189, 6.2835f}};
  for (const Case& c : cases) {
    CameraYaw = 0.0f;
    MouseState.lX = c.counts;
    UpdateCamera();
    EXPECT_NEAR(CameraYaw, c.yaw, 1e-6) << c.counts << " counts";
  }
  CameraYaw = 0.0f;
  MouseState.lX = 1000;
  UpdateCamera();
  EXPECT_EQ(CameraYaw, 1.5f) << "8 + 4 + 2 + 1 = 15 tenths of a radian, exactly";
}

TEST_F(CameraTest, ManyTurnsKeepGrowingWithoutWrapping) {
  // No device overwrites lX, so each of the 20 calls adds the same 15 radians.
  MouseState.lX = 10000;  // 15 radians a frame
  for (int i = 0; i < 20; i++) UpdateCamera();
  EXPECT_NEAR(CameraYaw, 300.0f, 1e-3);
  D3DXVECTOR3 e = EyeOf(Transform(D3DTS_VIEW));
  // The expected eye is taken from the yaw actually reached, not from 300, so rounding in the sum
  // doesn't count against the view. The eye circles at radius 5 as (-5 sin, 1, 5 cos).
  const float cy = (float)cos((double)CameraYaw), sy = (float)sin((double)CameraYaw);
  EXPECT_NEAR(e.x, -5.0f * sy, 1e-4);
  EXPECT_NEAR(e.y, 1.0f, 1e-5);
  EXPECT_NEAR(e.z, 5.0f * cy, 1e-4);
}

TEST_F(CameraTest, QuarterTurnStandsOnMinusX) {
  CameraYaw = (float)(M_PI / 2);
  UpdateCamera();
  D3DXVECTOR3 e = EyeOf(Transform(D3DTS_VIEW));
  EXPECT_NEAR(e.x, -5.0f, 1e-5);
  EXPECT_NEAR(e.z, 0.0f, 1e-5);
}

TEST_F(CameraTest, VerticalMotionWheelAndButtonsLeaveTheViewAlone) {
  UpdateCamera();
  const D3DXMATRIX before = Transform(D3DTS_VIEW);
  MouseState.lY = 5000;
  MouseState.lZ = 120;
  MouseState.rgbButtons[0] = 0x80;
  UpdateCamera();
  EXPECT_EQ(Transform(D3DTS_VIEW), before);
  EXPECT_EQ(CameraYaw, 0.0f);
  EXPECT_EQ(CameraPitch, 1.07f) << "the pitch is kept within its bound";
  // The motion has to be large enough to carry the pitch from the upper bound past the lower one.
  // The view still matches, because the pitch is kept but does not enter the matrix.
  MouseState.lY = -50000;
  UpdateCamera();
  EXPECT_EQ(CameraPitch, -1.07f);
  EXPECT_EQ(Transform(D3DTS_VIEW), before);
}

TEST_F(CameraTest, MouseDeviceMotionTurnsTheCamera) {
  ASSERT_EQ(DirectInput8Create(NULL, DIRECTINPUT_VERSION, IID_IDirectInput8A, (void**)&pInput, NULL), DI_OK);
  InitialInput();
  ASSERT_NE(pMouse, nullptr);
  ASSERT_NE(pKeyboard, nullptr);
  // Here the motion passes through the device: UpdateCamera reads it into MouseState, and 1000
  // counts again make 1.5 radians. A read takes the motion with it, so the next frame adds
  // nothing.
  headless::AddMouseMotion(1000, 300);
  UpdateCamera();
  EXPECT_EQ(CameraYaw, 1.5f);
  UpdateCamera();  // the motion was taken by the previous read
  EXPECT_EQ(CameraYaw, 1.5f);
  headless::SetKeyDown(DIK_A, true);
  const D3DXMATRIX before = Transform(D3DTS_VIEW);
  UpdateCamera();
  EXPECT_EQ(KeyboardState[DIK_A], 0x80);
  EXPECT_EQ(Transform(D3DTS_VIEW), before) << "keys change nothing";
}

}  // namespace
