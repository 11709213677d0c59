// The Direct3D 9 device's OpenGL backend (d3d9/Backend.h): OpenGL 3.3 core, using only what
// OpenGL ES 3.0 also has, drawing what the software rasteriser draws (Shaders.h for the
// conventions). The picture lives in a framebuffer object of the back buffer's format (5:6:5 or
// 8:8:8:8) with a 24-bit depth buffer; it reaches the back buffer's memory only when read
// (ReadTarget), and the window through a flipped blit and the host's swap. Buffers and textures
// are uploaded on first use and again only after their contents changed.
#pragma once

#include <stdint.h>

#include "d3d9/Backend.h"
#include "host/Host.h"

namespace gl {

// A backend on a context the host made current. Null when the context cannot draw for us (an
// entry point or the shaders missing), or when anyRenderer is false and the renderer is a
// software rasteriser; the context is destroyed then. From here on the backend owns it.
d3d9::Backend* CreateBackend(const host::GlContext& context, bool anyRenderer);

// For tests: buffers and textures uploaded since the process started.
uint64_t Uploads();

}  // namespace gl
