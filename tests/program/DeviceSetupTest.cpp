// Device set-up and release: the two modes, the question, the failure paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "ProgramTestUtil.h"
#include "graphics/Direct3D.h"
#include "host/headless/Headless.h"

namespace {

// SetUp makes no device, since the set-up itself is under test. TearDown may run after a test has
// already released everything, so ReleaseDirect3D has to accept being called again.
class DeviceSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { ReleaseDirect3D(); }
};

// Reads the global d3dpp as InitialDirect3D leaves it, so it must run after that call and before
// another one. The NULL device window makes Direct3D use the focus window, and zero for refresh
// rate and interval asks for the defaults.
void ExpectFullScreenParameters(int width, int height) {
  EXPECT_EQ(d3dpp.BackBufferWidth, (UINT)width);
  EXPECT_EQ(d3dpp.BackBufferHeight, (UINT)height);
  EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_EQ(d3dpp.BackBufferCount, 3u);
  EXPECT_EQ(d3dpp.MultiSampleType, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_FLIP);
  EXPECT_EQ(d3dpp.hDeviceWindow, (HWND)NULL);
  EXPECT_FALSE(d3dpp.Windowed);
  EXPECT_TRUE(d3dpp.EnableAutoDepthStencil);
  EXPECT_EQ(d3dpp.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(d3dpp.Flags, 0u);
  EXPECT_EQ(d3dpp.FullScreen_RefreshRateInHz, 0u);
  EXPECT_EQ(d3dpp.PresentationInterval, 0u);
}

TEST_F(DeviceSetupTest, FullScreenWithoutAQuestion) {
  HWND hWnd = MakeMainWindow();
  EXPECT_EQ(InitialDirect3D(hWnd, 1280, 1024, TRUE), S_OK);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  ExpectFullScreenParameters(1280, 1024);
  ASSERT_NE(pDirect3DDevice, nullptr);
  EXPECT_EQ(VertexProcessing, (DWORD)D3DCREATE_HARDWARE_VERTEXPROCESSING);

  // Both variables start at values other than the expected ones (D3DCULL_NONE is 1, FALSE is 0),
  // so a read that fails to write them can't pass.
  DWORD cull = 0, lighting = 1;
  pDirect3DDevice->GetRenderState(D3DRS_CULLMODE, &cull);
  pDirect3DDevice->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(cull, (DWORD)D3DCULL_NONE);
  EXPECT_EQ(lighting, (DWORD)FALSE);
}

TEST_F(DeviceSetupTest, AnswerYesGivesTheFullScreenDevice) {
  HWND hWnd = MakeMainWindow();
  // The answer must be queued first, because the question is asked and answered inside
  // InitialDirect3D.
  headless::QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(InitialDirect3D(hWnd, 1280, 1024, FALSE), S_OK);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  const headless::MessageBoxRecord& box = headless::MessageBoxes()[0];
  // The text asks in Russian whether to turn on full-screen mode; it must match exactly, as must
  // the spaced-out caption.
  EXPECT_EQ(box.text, "Хотите включить полноэкраный режим?");
  EXPECT_EQ(box.caption, "S c r e e n");
  EXPECT_EQ(box.type, (unsigned)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_NE(box.owner, 0) << "the main window owns the question";
  ExpectFullScreenParameters(1280, 1024);
}

TEST_F(DeviceSetupTest, AnyOtherAnswerGivesAWindowedDeviceAndGrowsTheWindow) {
  // Only IDYES selects full screen. Zero is what MessageBox returns when it can't show the box,
  // and it has to lead to a window just as IDNO does.
  for (int answer : {IDNO, 0}) {
    HWND hWnd = MakeMainWindow(800, 600);
    RECT before, client;
    GetWindowRect(hWnd, &before);
    GetClientRect(hWnd, &client);
    // A client rectangle starts at 0,0, so its right and bottom are its size, and outer size minus
    // client size is what the borders and title take.
    const int frameW = (before.right - before.left) - client.right;
    const int frameH = (before.bottom - before.top) - client.bottom;
    // Without a frame the client area would already be 800 by 600 and the growth checked below
    // would prove nothing.
    ASSERT_GT(frameW, 0);
    ASSERT_GT(frameH, 0);

    headless::QueueMessageBoxAnswer(answer);
    EXPECT_EQ(InitialDirect3D(hWnd, 800, 600, FALSE), S_OK) << "answer " << answer;
    RECT after;
    GetWindowRect(hWnd, &after);
    GetClientRect(hWnd, &client);
    // The window grows to the right and down with its corner fixed. If the frame took 20 pixels
    // across, the client area would go from 780 to 800 and the window from 800 to 820.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(after.right - after.left, 800 + frameW);

    EXPECT_EQ(d3dpp.BackBufferWidth, 800u);
    EXPECT_EQ(d3dpp.BackBufferHeight, 600u);
    EXPECT_EQ(d3dpp.BackBufferFormat, D3DFMT_X8R8G8B8) << "the display's format";
    EXPECT_EQ(d3dpp.BackBufferCount, 3u);
    EXPECT_EQ(d3dpp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(d3dpp.Windowed);
    EXPECT_EQ(d3dpp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(d3dpp.PresentationInterval, 0u);
    EXPECT_NE(pDirect3DDevice, nullptr);
    // The next round needs a fresh device and window, and the device goes before the window it was
    // made for.
    ReleaseDirect3D();
    DestroyWindow(hWnd);
  }
}

TEST_F(DeviceSetupTest, NoDirect3DObject) {
  headless::SetFault("Direct3DCreate9");
  // FALSE would normally bring up the question, so the empty list below shows that the Direct3D
  // object is created before the user is asked.
  EXPECT_EQ(InitialDirect3D(MakeMainWindow(), 1280, 1024, FALSE), E_FAIL);
  EXPECT_TRUE(headless::MessageBoxes().empty()) << "no question without a Direct3D object";
  EXPECT_EQ(pDirect3D, nullptr);
  EXPECT_EQ(pDirect3DDevice, nullptr);
  ReleaseDirect3D();
  EXPECT_EQ(pDirect3D, nullptr);
}

TEST_F(DeviceSetupTest, NoDeviceKeepsTheObjectUntilRelease) {
  headless::SetFault("CreateDevice");
  // A failed call may still leave pDirect3D set, so a caller has to run ReleaseDirect3D after
  // E_FAIL too.
  EXPECT_EQ(InitialDirect3D(MakeMainWindow(), 1280, 1024, TRUE), E_FAIL);
  EXPECT_NE(pDirect3D, nullptr);
  EXPECT_EQ(pDirect3DDevice, nullptr);
  // Recording starts only now, so the trace holds the release calls and none from the set-up.
  TraceRecorder trace;
  ReleaseDirect3D();
  EXPECT_EQ(pDirect3D, nullptr);
  EXPECT_EQ(pDirect3DDevice, nullptr);
  // The object is released once, its last reference; there is no device to release.
  EXPECT_EQ(std::count(trace.Lines().begin(), trace.Lines().end(), "IDirect3D9.Release() -> 0"), 1);
  for (const std::string& line : trace.Lines()) EXPECT_EQ(line.find("IDirect3DDevice9.Release"), std::string::npos);
  trace.Clear();
  ReleaseDirect3D();  // a second time does nothing
  // The streamed part is evaluated only when the check fails, and then there is at least one line,
  // so the index is in range.
  EXPECT_TRUE(trace.Lines().empty()) << trace.Lines()[0];
}

TEST_F(DeviceSetupTest, ScreenSizeTheAdapterDoesNotOfferFails) {
  // Full screen needs a mode the adapter lists, and 1000 by 700 is not one. TRUE keeps the
  // question out of the way.
  EXPECT_EQ(InitialDirect3D(MakeMainWindow(), 1000, 700, TRUE), E_FAIL);
  EXPECT_EQ(pDirect3DDevice, nullptr);
}

}  // namespace
