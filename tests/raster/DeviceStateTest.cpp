/*
 * Checks the values a reset leaves in a device state and how light slots are filled, without
 * drawing anything. Each test resets its own local state first, then reads the fields directly.
 * The first samples the defaults, and the second sets and enables lights by slot index.
 */
#include <gtest/gtest.h>

#include "DeviceState.h"
#include "RasterConstants.h"

using namespace raster;

TEST(DeviceState, DefaultsAfterReset) {
  DeviceState s;
  ResetDeviceState(&s, true, 640, 480);
  const uint32_t* r = s.renderStates;
  EXPECT_EQ(r[rs::ZEnable], 1u);
  EXPECT_EQ(r[rs::ZFunc], cmp::LessEqual);
  EXPECT_EQ(r[rs::CullMode], cull::CCW);
  EXPECT_EQ(r[rs::Lighting], 1u);
  EXPECT_EQ(r[rs::SpecularEnable], 0u);
  EXPECT_EQ(r[rs::LocalViewer], 1u);
  EXPECT_EQ(r[rs::DiffuseMaterialSource], mcs::Color1);
  EXPECT_EQ(r[rs::SpecularMaterialSource], mcs::Color2);
  EXPECT_EQ(r[rs::AmbientMaterialSource], mcs::Material);
  EXPECT_EQ(r[rs::TextureFactor], 0xFFFFFFFFu);
  EXPECT_EQ(r[rs::ColorWriteEnable], 0xFu);
  EXPECT_EQ(s.stageStates[0][tss::ColorOp], top::Modulate);
  EXPECT_EQ(s.stageStates[0][tss::AlphaOp], top::SelectArg1);
  EXPECT_EQ(s.stageStates[1][tss::ColorOp], top::Disable);
  // The default follows the stage number, so stage 3 expects 3 where a zero-filled table would
  // give 0.
  EXPECT_EQ(s.stageStates[3][tss::TexCoordIndex], 3u);
  EXPECT_EQ(s.samplerStates[0][samp::AddressU], taddress::Wrap);
  EXPECT_EQ(s.samplerStates[15][samp::MagFilter], texf::Point);
  EXPECT_EQ(s.viewport.Width, 640u);
  EXPECT_EQ(s.viewport.Height, 480u);
  EXPECT_EQ(s.viewport.MaxZ, 1.0f);
  // Identity spot checks: elements 0 and 15 lie on the diagonal, element 1 off it.
  EXPECT_EQ(s.world[0], 1.0f);
  EXPECT_EQ(s.world[1], 0.0f);
  EXPECT_EQ(s.projection[15], 1.0f);
  EXPECT_EQ(s.material.Diffuse[0], 0.0f);
  EXPECT_EQ(s.texture0, nullptr);
  for (const LightSlot& l : s.lights) EXPECT_FALSE(l.set || l.enabled);

  // Reusing the same state shows that a reset overwrites the earlier 1 in ZEnable; the flag picks
  // its default.
  ResetDeviceState(&s, false, 8, 8);
  EXPECT_EQ(s.renderStates[rs::ZEnable], 0u);
}

TEST(DeviceState, EnablingAnUnsetLightMakesTheDefaultLight) {
  DeviceState s;
  ResetDeviceState(&s, true, 8, 8);
  ASSERT_TRUE(EnableLightAt(&s, 3, true));
  const Light& l = s.lights[3].light;
  EXPECT_TRUE(s.lights[3].enabled);
  EXPECT_EQ(l.Type, light::Directional);
  EXPECT_EQ(l.Diffuse[0], 1.0f);
  EXPECT_EQ(l.Diffuse[3], 0.0f);
  EXPECT_EQ(l.Direction[2], 1.0f);

  Light point{};
  point.Type = light::Point;
  point.Range = 5.0f;
  ASSERT_TRUE(SetLightAt(&s, 4, point));
  ASSERT_TRUE(EnableLightAt(&s, 4, true));
  EXPECT_EQ(s.lights[4].light.Type, light::Point);  // a set light is kept as it is

  // Valid slots end at kLightSlots - 1. As a signed int 0xFFFFFFFF would be -1 and slip under an
  // upper-bound check.
  EXPECT_FALSE(EnableLightAt(&s, kLightSlots, true));
  EXPECT_FALSE(SetLightAt(&s, 0xFFFFFFFFu, point));
}
