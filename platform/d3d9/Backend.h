// The seam between the Direct3D 9 device and what draws for it. The device (Direct3DDevice9.h)
// keeps the API's state and behaviour in one place: argument checks, the lost-device and reset
// rules, reference counts, the bound resources, the states as a raster::DeviceState. It hands
// every clear, draw, present and target read to one Backend, chosen when the device is made
// (DeviceBackend.cpp, from TESSAROK_DEVICE): the software rasteriser in platform/raster
// (SoftwareBackend.cpp, the reference the pixel tests pin), or OpenGL 3.3 in platform/gl
// (gl/GlBackend.h). Everything runs on the program's one thread.
//
// What the device promises a backend:
//  - Every call comes checked: a draw names a usable FVF, stride, index size and primitive type,
//    and counts that fit the buffers; the device is not lost (a lost device draws nothing and
//    never reaches the backend).
//  - The target is the back buffer's and the depth buffer's memory (raster::RenderTarget). It is
//    the truth for the program: a backend that draws elsewhere copies its picture into that
//    memory in ReadTarget, and takes the memory back after TargetWritten.
//  - Resources are named by a key that stays the same for the resource's lifetime: a buffer's
//    memory, a texture's raster::RasterTexture. ResourceChanged follows the Unlock of a lock
//    that may have written (not D3DLOCK_READONLY), ResourceReleased comes before the memory
//    goes. A draw from the program's own memory (the *UP calls) has null keys: its data is
//    good for that call only.
//  - Finish comes first whenever the target or a resource is about to be read or changed from
//    outside the backend: Present, a lock of the back buffer, Reset, a texture's Lock, a
//    buffer's Lock that may write (draws only read buffers, so a D3DLOCK_READONLY lock of one
//    does not wait), a resource's release, the device's end. A backend that defers work (bins draws and
//    draws them later) finishes it there; one that works at once has nothing to do.
#pragma once

#include <stdint.h>

#include "DeviceState.h"
#include "Raster.h"
#include "host/Host.h"

namespace d3d9 {

// One draw, as the software rasteriser's DrawIndexed takes it, plus the resource keys.
struct DrawCall {
  uint32_t primitiveType;  // D3DPT_*
  raster::VertexStream vertices;
  raster::IndexStream indices;  // data == null: not indexed
  int32_t baseVertex;
  uint32_t startIndex;
  uint32_t primitiveCount;
  const void* vertexKey;  // the vertex buffer's memory, or null for the program's memory
  const void* indexKey;   // the index buffer's memory, or null
};

class Backend {
 public:
  virtual ~Backend() = default;

  // "software" or "gl"; Renderer() names the GL renderer ("" for software).
  virtual const char* Name() const = 0;
  virtual const char* Renderer() const = 0;

  // The back and depth buffers were made (device creation) or made again (Reset): the target
  // to draw into from now on. False when the backend cannot have one of that size or format;
  // the device then fails the call as out of video memory.
  virtual bool SetTarget(const raster::RenderTarget& target) = 0;

  // Clear over the viewport (rectCount 0) or the rectangles, as raster::Clear / ClearRects.
  virtual void Clear(const raster::DeviceState& state, const raster::RasterRect* rects,
                     uint32_t rectCount, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil) = 0;
  // raster::kOk, or raster::kInvalidCall for what the device's checks let through but the
  // pipeline cannot draw.
  virtual int32_t Draw(const raster::DeviceState& state, const DrawCall& call) = 0;

  // Finish pending work before the target or a resource is read or changed (see above).
  virtual void Finish() = 0;

  // The picture into the target memory, when `color` is the current target's colour memory
  // (a surface the program kept from before a Reset is left as it is).
  virtual void ReadTarget(const void* color) = 0;
  // The program wrote the colour memory `color` (an unlocked back buffer).
  virtual void TargetWritten(const void* color) = 0;
  // Shows the picture in the host window itself (a GL context that draws into the window),
  // true then; false when the device is to hand the target memory to host::Present. paced:
  // the presentation interval waits for the retrace (not D3DPRESENT_INTERVAL_IMMEDIATE).
  virtual bool PresentToWindow(host::WindowId window, bool paced) = 0;

  virtual void ResourceChanged(const void* key) = 0;
  virtual void ResourceReleased(const void* key) = 0;
};

// The software rasteriser (SoftwareBackend.cpp).
Backend* CreateSoftwareBackend();
// The backend TESSAROK_DEVICE asks for, drawing for the host window (DeviceBackend.cpp):
// software, gl (software when no GL context can be made), or auto (unset): GL when a context
// can be made whose renderer is not a software rasteriser, else software.
Backend* ChooseBackend(host::WindowId window);

}  // namespace d3d9
