/*
 * Picks the renderer from the environment setting, looking at the machine's device nodes only when
 * the setting leaves the choice open.
 */
#include "DeviceChoice.h"

#include <glob.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

namespace devicechoice {

// Reads the environment on each call and compares exactly, so "GL" in capitals gives Auto.
Device Chosen() {
  const char* v = getenv("TESSAROK_DEVICE");
  if (!v) return Device::Auto;
  if (strcmp(v, "software") == 0) return Device::Software;
  if (strcmp(v, "gl") == 0) return Device::Gl;
  return Device::Auto;
}

bool TryGl() {
  switch (Chosen()) {
    case Device::Software: return false;
    case Device::Gl: return true;
    default: break;
  }
  if (access("/dev/nvidia0", F_OK) == 0) return true;
  glob_t found;
  const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

bool IsSoftwareRenderer(const char* renderer) {
  // A context that reports no renderer name counts as software.
  if (!renderer) return true;
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (strstr(renderer, name)) return true;
  return false;
}

}  // namespace devicechoice
