// The GL backend's context, target, clears, reads, present and resource bookkeeping.
#include <string.h>

#include <algorithm>
#include <new>

#include "GlState.h"
#include "Output.h"
#include "common/DeviceChoice.h"

namespace gl {
namespace {

bool Is565(uint32_t format) { return format == raster::format::R5G6B5; }

// How the target's colour is kept: X8R8G8B8 without alpha, so blending reads a destination
// alpha of 1 as the software device does, and read back as 0xFF.
struct TargetFormat {
  GLenum internal, format, type;
  int bytes;  // per pixel as GL takes and gives them
};
// Anything that is neither 5:6:5 nor X8R8G8B8 comes out as RGBA8, so SetTarget has to turn
// unsupported formats away before it calls this.
TargetFormat FormatOf(uint32_t format) {
  if (Is565(format)) return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
  if (format == raster::format::X8R8G8B8) return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3};
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
}

}  // namespace

d3d9::Backend* CreateBackend(const host::GlContext& context, bool anyRenderer) {
  GlDevice* device = new (std::nothrow) GlDevice(context);
  if (!device) {
    host::DestroyGlContext(context);
    return nullptr;
  }
  // The device's destructor destroys the context, so deleting the device is enough here; the
  // failed allocation above has to do it itself.
  if (!device->Init(anyRenderer)) {
    delete device;
    return nullptr;
  }
  return device;
}

// More than one device (or another user of GL in the process) may exist: every entry makes
// its context current, which costs nothing when it already is.
void GlDevice::Use() { host::UseGlContext(context_); }

bool GlDevice::Init(bool anyRenderer) {
  // The function table comes first, since every GL call after it goes through f_. The host made
  // the context current, so there is no Use() here.
  if (!LoadFunctions(context_.getProcAddress, &f_)) return false;
  const char* renderer = reinterpret_cast<const char*>(f_.GetString(GL_RENDERER));
  renderer_ = renderer ? renderer : "";
  if (!anyRenderer && devicechoice::IsSoftwareRenderer(renderer)) return false;
  const char* version = reinterpret_cast<const char*>(f_.GetString(GL_VERSION));
  const bool es = version && strncmp(version, "OpenGL ES", 9) == 0;
  char log[1024];
  if (!BuildProgram(f_, es, &program_, log, int(sizeof log))) return false;
  // A core profile draws only with a vertex array object bound. This one stays bound for the
  // device's life, so attribute switches carry over from draw to draw.
  f_.GenVertexArrays(1, &vao_);
  f_.BindVertexArray(vao_);
  f_.GenBuffers(1, &streamVertices_);
  f_.GenBuffers(1, &streamIndices_);
  f_.UseProgram(program_.id);
  // Unit 0 is the unit BindTexture selects. Uniform1i writes to the program in use, so UseProgram
  // has to precede it.
  f_.Uniform1i(program_.texture, 0);
  // D3DRS_DITHERENABLE defaults to FALSE, and the software device never dithers.
  f_.Disable(GL_DITHER);
  // Left on for good: Clear and Draw set only the rectangle. Code that needs it off, as SetTarget
  // and PresentToWindow do, turns it on again.
  f_.Enable(GL_SCISSOR_TEST);
  f_.FrontFace(GL_CCW);
  // D3D's flat shading takes the triangle's first vertex (desktop GL; GLES keeps the last).
  if (f_.ProvokingVertex) f_.ProvokingVertex(0x8E4D /* GL_FIRST_VERTEX_CONVENTION */);
  f_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // Rows may start at any byte. A 3-byte target 5 pixels wide has rows of 15 bytes in
  // TargetWritten's scratch, and the default alignment of 4 would make GL step 16.
  f_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return f_.GetError() == GL_NO_ERROR;
}

GlDevice::~GlDevice() {
  if (context_.handle) {
    Use();
    if (f_.DeleteBuffers) {
      for (auto& b : buffers_) f_.DeleteBuffers(1, &b.second.id);
      for (auto& t : textures_) f_.DeleteTextures(1, &t.second.id);
      DeleteTarget();
      if (streamVertices_) f_.DeleteBuffers(1, &streamVertices_);
      if (streamIndices_) f_.DeleteBuffers(1, &streamIndices_);
      if (vao_) f_.DeleteVertexArrays(1, &vao_);
      if (program_.id) f_.DeleteProgram(program_.id);
    }
    host::DestroyGlContext(context_);
  }
}

// Zeroing the names makes a second call harmless and, for depth_, tells Clear and Draw that there
// is no depth or stencil to touch.
void GlDevice::DeleteTarget() {
  if (framebuffer_) f_.DeleteFramebuffers(1, &framebuffer_);
  if (color_) f_.DeleteTextures(1, &color_);
  if (depth_) f_.DeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
}

bool GlDevice::SetTarget(const raster::RenderTarget& target) {
  Use();
  if (!target.color || target.width <= 0 || target.height <= 0) return false;
  const bool r565 = Is565(target.format);
  if (!r565 && target.format != raster::format::X8R8G8B8 && target.format != raster::format::A8R8G8B8)
    return false;
  // The new objects are built in locals and replace the old ones only once the framebuffer proves
  // complete, so a failed call leaves the previous target in use.
  GLuint fb = 0, color = 0, depth = 0;
  f_.GenTextures(1, &color);
  f_.BindTexture(GL_TEXTURE_2D, color);
  const TargetFormat tf = FormatOf(target.format);
  f_.TexImage2D(GL_TEXTURE_2D, 0, tf.internal, target.width, target.height, 0, tf.format, tf.type,
                nullptr);
  f_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  f_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  f_.GenFramebuffers(1, &fb);
  f_.BindFramebuffer(GL_FRAMEBUFFER, fb);
  f_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (target.depth) {
    f_.GenRenderbuffers(1, &depth);
    f_.BindRenderbuffer(GL_RENDERBUFFER, depth);
    f_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target.depthWidth, target.depthHeight);
    f_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  const bool complete = f_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete || f_.GetError() != GL_NO_ERROR) {
    f_.DeleteFramebuffers(1, &fb);
    f_.DeleteTextures(1, &color);
    if (depth) f_.DeleteRenderbuffers(1, &depth);
    f_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return false;
  }
  DeleteTarget();
  framebuffer_ = fb;
  color_ = color;
  depth_ = depth;
  target_ = target;
  // New buffers start zeroed, as the memory does.
  f_.Disable(GL_SCISSOR_TEST);
  // A GL clear obeys the scissor and the write masks, and an earlier draw may have left any of
  // them restricting it, so they are opened first.
  f_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  f_.DepthMask(GL_TRUE);
  f_.ClearColor(0, 0, 0, 0);
  f_.SetClearDepth(0.0f);
  f_.ClearStencil(0);
  f_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  f_.Enable(GL_SCISSOR_TEST);
  // Both sides count as zero now, so ReadTarget copies nothing until a colour clear or a draw.
  memoryCurrent_ = true;
  return true;
}

// The result is half-open, x1 to x2 and y1 to y2, with y counted from the top. Sums are made in 64
// bits and capped, so a large X plus Width cannot wrap. With X 100, Width 1000 and a target 640
// wide, the box runs from 100 to 640. A scissor outside the viewport gives edges that cross, which
// callers test with Empty().
Box GlDevice::ClipBox(const raster::DeviceState& state) const {
  const raster::Viewport& v = state.viewport;
  Box b{int32_t(std::min<int64_t>(v.X, INT32_MAX)), int32_t(std::min<int64_t>(v.Y, INT32_MAX)),
        int32_t(std::min<int64_t>(int64_t(v.X) + v.Width, INT32_MAX)),
        int32_t(std::min<int64_t>(int64_t(v.Y) + v.Height, INT32_MAX))};
  if (state.renderStates[raster::rs::ScissorTestEnable]) {
    const raster::ScissorRect& s = state.scissor;
    b = Box{std::max(b.x1, s.left), std::max(b.y1, s.top), std::min(b.x2, s.right),
            std::min(b.y2, s.bottom)};
  }
  return Box{std::max(b.x1, 0), std::max(b.y1, 0), std::min(b.x2, target_.width),
             std::min(b.y2, target_.height)};
}

void GlDevice::Clear(const raster::DeviceState& state, const raster::RasterRect* rects,
                     uint32_t rectCount, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  Use();
  GLbitfield bits = 0;
  if (flags & raster::clearflag::Target) {
    bits |= GL_COLOR_BUFFER_BIT;
    // The colour as the software device stores it, given to GL as exact levels.
    if (Is565(target_.format)) {
      // Red sits in the top five bits, green in the middle six, blue in the low five: a v of
      // 0xF800 becomes red 31/31 with green and blue 0.
      const uint16_t v = raster::Pack565(color);
      f_.ClearColor((v >> 11) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f);
    } else {
      f_.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                    (color & 0xFF) / 255.0f, (color >> 24) / 255.0f);
    }
    f_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A depth or stencil clear leaves the colour alone, so only this branch makes the memory
    // stale.
    memoryCurrent_ = false;
  }
  if (depth_ && (flags & raster::clearflag::ZBuffer)) {
    bits |= GL_DEPTH_BUFFER_BIT;
    f_.SetClearDepth(std::min(std::max(z, 0.0f), 1.0f));
    f_.DepthMask(GL_TRUE);
  }
  if (depth_ && (flags & raster::clearflag::Stencil)) {
    bits |= GL_STENCIL_BUFFER_BIT;
    f_.ClearStencil(GLint(stencil & 0xFF));
  }
  if (!bits) return;
  f_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  const Box view = ClipBox(state);
  const uint32_t n = rects && rectCount ? rectCount : 1;
  for (uint32_t i = 0; i < n; ++i) {
    Box b = view;
    if (rects && rectCount) {
      const raster::RasterRect& r = rects[i];
      b = Box{std::max(b.x1, r.x1), std::max(b.y1, r.y1), std::min(b.x2, r.x2), std::min(b.y2, r.y2)};
    }
    if (b.Empty()) continue;
    // No flip is needed: the framebuffer keeps the top row first, so D3D's y is GL's y.
    f_.Scissor(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
    f_.Clear(bits);
  }
}

void GlDevice::ReadTarget(const void* color) {
  // Memory that is not this target's, or is already up to date, costs no read, which would make
  // the CPU wait for the GPU.
  if (color != target_.color || memoryCurrent_) return;
  Use();
  const bool r565 = Is565(target_.format);
  f_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // GL counts the row length in pixels, so a pitch of 2560 bytes is 640 pixels of 4 bytes or 1280
  // of 2. It is set back to 0 afterwards, which means the width itself.
  f_.PixelStorei(GL_PACK_ROW_LENGTH, target_.pitch / (r565 ? 2 : 4));
  // The framebuffer holds the rows top first, as the memory does. RGBA bytes are what every GL
  // reads an 8-bit colour buffer as (alpha 1 where it has none).
  f_.ReadPixels(0, 0, target_.width, target_.height, r565 ? GL_RGB : GL_RGBA,
                r565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, target_.color);
  f_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (!r565) {
    // R, G, B, A bytes to the memory's B, G, R, A.
    for (int32_t y = 0; y < target_.height; ++y) {
      uint8_t* p = static_cast<uint8_t*>(target_.color) + int64_t(y) * target_.pitch;
      for (int32_t x = 0; x < target_.width; ++x, p += 4) std::swap(p[0], p[2]);
    }
  }
  memoryCurrent_ = true;
}

void GlDevice::TargetWritten(const void* color) {
  if (color != target_.color) return;
  Use();
  const TargetFormat tf = FormatOf(target_.format);
  const uint8_t* src = static_cast<const uint8_t*>(target_.color);
  // Only 5:6:5 goes up straight from the memory, with its pitch as the row length; the others go
  // through scratch_, packed to the width.
  int32_t rowLength = target_.pitch / 2;
  if (tf.bytes != 2) {
    // The memory's B, G, R(, A) bytes in GL's order.
    scratch_.resize(size_t(target_.width) * target_.height * tf.bytes);
    uint8_t* d = scratch_.data();
    for (int32_t y = 0; y < target_.height; ++y) {
      const uint8_t* s = src + int64_t(y) * target_.pitch;
      for (int32_t x = 0; x < target_.width; ++x, s += 4, d += tf.bytes) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (tf.bytes == 4) d[3] = s[3];
      }
    }
    src = scratch_.data();
    rowLength = target_.width;
  }
  f_.BindTexture(GL_TEXTURE_2D, color_);
  f_.PixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  f_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target_.width, target_.height, tf.format, tf.type, src);
  f_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  memoryCurrent_ = true;
}

bool GlDevice::PresentToWindow(host::WindowId window, bool paced) {
  if (!context_.drawsToWindow) return false;
  Use();
  int width = 0, height = 0;
  host::GetGlWindowSize(window, &width, &height);
  // A window without area gets no blit but still the swap, and the call still counts as done.
  if (width > 0 && height > 0) {
    // Blits obey the scissor too, and it may still hold the last clear's or draw's rectangle.
    f_.Disable(GL_SCISSOR_TEST);
    f_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    f_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Flipped: GL's window has its first row at the bottom.
    f_.BlitFramebuffer(0, 0, target_.width, target_.height, 0, height, width, 0,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f_.Enable(GL_SCISSOR_TEST);
    f_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }
  host::SwapGlWindow(window, paced);
  return true;
}

// Only marks; the upload waits for the next draw that uses the key, so several changes between
// draws cost one upload. A key never drawn with has no entry and is ignored.
void GlDevice::ResourceChanged(const void* key) {
  auto b = buffers_.find(key);
  if (b != buffers_.end()) b->second.dirty = true;
  auto t = textures_.find(key);
  if (t != textures_.end()) t->second.dirty = true;
}

// The key is an address that a later resource may get again. Dropping the entry keeps that
// resource from being drawn with this one's contents.
void GlDevice::ResourceReleased(const void* key) {
  auto b = buffers_.find(key);
  auto t = textures_.find(key);
  if (b == buffers_.end() && t == textures_.end()) return;
  Use();
  if (b != buffers_.end()) {
    f_.DeleteBuffers(1, &b->second.id);
    buffers_.erase(b);
  }
  if (t != textures_.end()) {
    f_.DeleteTextures(1, &t->second.id);
    textures_.erase(t);
  }
}

}  // namespace gl
