// The software backend: platform/raster draws straight into the target memory, so reads and
// presents find the picture already there.
#include <new>

#include "Backend.h"

namespace d3d9 {
namespace {

class SoftwareBackend final : public Backend {
 public:
  const char* Name() const override { return "software"; }
  const char* Renderer() const override { return ""; }

  bool SetTarget(const raster::RenderTarget& target) override {
    target_ = target;
    return true;
  }

  void Clear(const raster::DeviceState& state, const raster::RasterRect* rects, uint32_t rectCount,
             uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
    if (rectCount == 0)
      raster::Clear(state, target_, flags, color, z, stencil);
    else
      raster::ClearRects(state, target_, rects, rectCount, flags, color, z, stencil);
  }

  // A buffer's memory (a non-null key) is read where it is until the queue is drawn: the device
  // calls Finish before anything locks, changes or frees it (Backend.h). The program's memory
  // is copied.
  int32_t Draw(const raster::DeviceState& state, const DrawCall& c) override {
    raster::VertexStream vertices = c.vertices;
    vertices.untilFlush = c.vertexKey != nullptr;
    raster::IndexStream indices = c.indices;
    indices.untilFlush = c.indexKey != nullptr;
    return raster::DrawIndexed(state, target_, vertices, c.primitiveType, indices, c.baseVertex,
                               c.startIndex, c.primitiveCount);
  }

  // The rasteriser queues the frame's clears and draws (Raster.h): they are drawn here.
  void Finish() override { raster::Flush(); }

  void ReadTarget(const void*) override {}
  void TargetWritten(const void*) override {}
  bool PresentToWindow(host::WindowId, bool) override { return false; }
  void ResourceChanged(const void*) override {}
  // Finish has already run: nothing queued refers to the memory any more.
  void ResourceReleased(const void*) override {}

 private:
  raster::RenderTarget target_{};
};

}  // namespace

Backend* CreateSoftwareBackend() { return new (std::nothrow) SoftwareBackend(); }

}  // namespace d3d9
