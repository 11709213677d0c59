// The demo picture as snapshot makes it on the GL device against the software device's. Mesa's
// llvmpipe here: the rasterisation rules match, and lighting computed in the shader may round a
// channel the other way, so the pictures agree within one 5:6:5 step rather than exactly.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "Png.h"
#include "Scenario.h"

namespace {

Picture Snapshot(const std::string& device, const std::string& extra) {
  const std::string out = MakeTempFolder() + "/" + device + ".png";
  const std::string command = "cd '" + DemoFolder() + "' && TESSAROK_HOST_STATS=1 '" TESSAROK_SNAPSHOT
                              "' --size 640x512 --frames 3 --device " + device + " " + extra +
                              " --out '" + out + "' 2>&1";
  std::string said;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, p)) said += line;
    EXPECT_EQ(pclose(p), 0) << said;
  }
  EXPECT_NE(said.find("d3d9: device " + device), std::string::npos) << said;
  Picture picture;
  EXPECT_TRUE(ReadPng(out, &picture)) << out;
  return picture;
}

int Channel(uint32_t px, int shift) { return int((px >> shift) & 0xFF); }

TEST(DevicePicture, TheGlDevicesDemoPictureIsTheSoftwareDevicesWithinOneStep) {
  // The first view, and a quarter turn that faces hills beyond the light's range.
  for (const char* view : {"", "--mouse 0,0 --mouse 0,0 --mouse 1047,0"}) {
    const Picture soft = Snapshot("software", view), gl = Snapshot("gl", view);
    ASSERT_EQ(soft.width, gl.width);
    ASSERT_EQ(soft.pixels.size(), gl.pixels.size());
    ASSERT_FALSE(soft.pixels.empty());
    size_t close = 0, same = 0;
    double sum = 0;
    for (size_t i = 0; i < soft.pixels.size(); ++i) {
      const uint32_t a = soft.pixels[i], b = gl.pixels[i];
      // One 5:6:5 step widened to 8 bits is 8 or 9 (red, blue) and 4 or 5 (green).
      const int dr = abs(Channel(a, 16) - Channel(b, 16)), dg = abs(Channel(a, 8) - Channel(b, 8)),
                db = abs(Channel(a, 0) - Channel(b, 0));
      close += dr <= 9 && dg <= 5 && db <= 9;
      same += a == b;
      sum += dr + dg + db;
    }
    const double n = double(soft.pixels.size());
    EXPECT_GE(close / n, 0.99) << view;
    EXPECT_LT(sum / (3 * n), 2.0) << view;
    printf("view '%s': %.4f%% within one step, %.4f%% identical, mean difference %.4f/255\n", view,
           100 * close / n, 100 * same / n, sum / (3 * n));
  }
}

}  // namespace
