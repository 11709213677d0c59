// Which Direct3D 9 device draws: TESSAROK_DEVICE=software|gl in the environment, auto when unset
// (or anything else). The platform's own setting, read by the device and by the hosts that make
// a GL context; the program itself has no configuration.
#pragma once

namespace devicechoice {

enum class Device { Auto, Software, Gl };

Device Chosen();
// Whether a GL context is worth trying: always for gl, never for software; for auto only where
// the machine has a GPU's device node (a render node or NVIDIA's), since without one the only
// renderer is a software rasteriser, which auto does not take.
bool TryGl();
// llvmpipe, softpipe, swrast: the renderers auto turns down.
bool IsSoftwareRenderer(const char* renderer);

}  // namespace devicechoice
