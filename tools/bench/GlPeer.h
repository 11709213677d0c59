// The peer: the same frame drawn by Mesa's llvmpipe through OpenGL's fixed-function pipeline,
// on EGL's surfaceless platform into a framebuffer object, read back into memory every frame.
//
// The scene's vertices and indices go into buffer objects once, as our meshes sit in system
// memory once; each material's texels become a texture (point sampling, wrap, level 0 only).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "Scene.h"

namespace bench {

class GlPeer {
 public:
  ~GlPeer();
  // The EGL display and a compatibility-profile context; false with the reason.
  bool Init(std::string* error);
  std::string Renderer() const;
  // A colour (R5G6B5, our back buffer's format) and depth (D24S8) framebuffer of this size.
  bool SetSize(int width, int height, std::string* error);
  bool Upload(const Scene& scene, std::string* error);
  void FreeScene();

  // Clear, the camera at yaw, per object the world*view matrix and per material its colours,
  // texture and ranges, then glReadPixels of the whole frame.
  void Frame(float yaw);

  // The frame last read, rows bottom to top as GL keeps them.
  const std::vector<uint16_t>& pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct GpuObject {
    unsigned vbo = 0, ibo = 0;
    std::vector<unsigned> textures;  // per material, 0 where none
  };
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  const Scene* scene_ = nullptr;
  std::vector<GpuObject> objects_;
  std::vector<uint16_t> pixels_;
};

// Threads named llvmpipe-N in this process: the rasteriser threads llvmpipe started.
int CountLlvmpipeThreads();
// GL_RENDERER of the context current on this thread (our GL device's, on its side).
std::string CurrentGlRenderer();

}  // namespace bench
