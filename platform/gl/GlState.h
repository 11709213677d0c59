// The GL backend's object, shared by its files: GlBackend.cpp (context, target, clears, reads,
// present, resources) and GlDraw.cpp (draws).
#pragma once

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "GlBackend.h"
#include "GlFunctions.h"
#include "Shaders.h"

namespace gl {

// A buffer or texture as uploaded; `dirty` after the resource's Unlock.
struct Uploaded {
  GLuint id = 0;
  size_t bytes = 0;
  bool dirty = true;
};

// The clip rectangle in pixels: x1, y1 inclusive, x2, y2 exclusive.
struct Box {
  int32_t x1, y1, x2, y2;
  bool Empty() const { return x1 >= x2 || y1 >= y2; }
};

class GlDevice final : public d3d9::Backend {
 public:
  explicit GlDevice(const host::GlContext& context) : context_(context) {}
  ~GlDevice() override;
  // Loads the entry points, builds the program, sets what never changes.
  bool Init(bool anyRenderer);

  const char* Name() const override { return "gl"; }
  const char* Renderer() const override { return renderer_.c_str(); }
  bool SetTarget(const raster::RenderTarget& target) override;
  void Clear(const raster::DeviceState& state, const raster::RasterRect* rects, uint32_t rectCount,
             uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
  int32_t Draw(const raster::DeviceState& state, const d3d9::DrawCall& call) override;
  // GL queues work itself and finishes it before any read; nothing of ours is pending.
  void Finish() override {}
  void ReadTarget(const void* color) override;
  void TargetWritten(const void* color) override;
  bool PresentToWindow(host::WindowId window, bool paced) override;
  void ResourceChanged(const void* key) override;
  void ResourceReleased(const void* key) override;

 private:
  void Use();
  void DeleteTarget();
  // The viewport (and the scissor rectangle when it is on) inside the target.
  Box ClipBox(const raster::DeviceState& state) const;
  // GlDraw.cpp
  GLuint BufferFor(const void* key, const void* data, size_t bytes, GLenum target);
  void StreamTo(GLenum target, const void* data, size_t bytes);
  void BindTexture(const raster::RasterTexture* texture);
  void SetUniforms(const raster::DeviceState& state, const struct DrawSetup& setup);

  host::GlContext context_;
  Functions f_{};
  Program program_;
  std::string renderer_;
  GLuint vao_ = 0, streamVertices_ = 0, streamIndices_ = 0;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
  raster::RenderTarget target_{};
  // The target memory holds the picture (nothing drawn since the last read or upload).
  bool memoryCurrent_ = true;
  std::unordered_map<const void*, Uploaded> buffers_;
  std::unordered_map<const void*, Uploaded> textures_;
  std::vector<uint8_t> scratch_;
  std::vector<uint32_t> indexScratch_;
};

}  // namespace gl
