// A draw on GL: the same checks and the same vertex and pixel set-up as the software pipeline
// (raster's PrepareVertexStage and PreparePixelStage decide lighting, colour sources, texture
// coordinates and the stage's operations), then uniforms, GL state and one GL draw call.
#include <string.h>

#include <cmath>

#include <algorithm>

#include "Assembly.h"
#include "Clip.h"
#include "GlState.h"
#include "PixelStage.h"
#include "VertexFetch.h"
#include "VertexStage.h"

namespace gl {
namespace {
// One count for every device in the process. BufferFor and BindTexture add to it; data sent
// through StreamTo is not counted.
uint64_t g_uploads = 0;
}  // namespace

uint64_t Uploads() { return g_uploads; }

// What one draw works out: Draw fills it, SetUniforms turns it into uniforms, and Draw takes the
// depth, blend and write mask state from its pixel part.
struct DrawSetup {
  raster::VertexStageSetup vertex;
  raster::PixelContext pixel;
  bool flat;
};

namespace {

using raster::rs::CullMode;
using raster::rs::ShadeMode;

// Values without a case, among them those outside D3D's range, act as One, so a bad render state
// still gives GL a valid factor.
GLenum BlendFactor(uint32_t f) {
  switch (f) {
    case raster::blend::Zero: return GL_ZERO;
    case raster::blend::SrcColor: return GL_SRC_COLOR;
    case raster::blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case raster::blend::SrcAlpha: return GL_SRC_ALPHA;
    case raster::blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case raster::blend::DestAlpha: return GL_DST_ALPHA;
    case raster::blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case raster::blend::DestColor: return GL_DST_COLOR;
    case raster::blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(uint32_t op) {
  switch (op) {
    case raster::blendop::Subtract: return GL_FUNC_SUBTRACT;
    case raster::blendop::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case raster::blendop::Min: return GL_MIN;
    case raster::blendop::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255.
void Argb(uint32_t c, float* rgba) {
  rgba[0] = ((c >> 16) & 0xFF) / 255.0f;
  rgba[1] = ((c >> 8) & 0xFF) / 255.0f;
  rgba[2] = (c & 0xFF) / 255.0f;
  rgba[3] = (c >> 24) / 255.0f;
}

}  // namespace

// Leaves the buffer bound to target, which the attribute pointers and DrawElements that follow
// rely on. The upload starts at data and is remembered by its length: after 400 bytes, a draw
// needing 1000 uploads again, and a later one needing 400 does not unless ResourceChanged marked
// the key.
GLuint GlDevice::BufferFor(const void* key, const void* data, size_t bytes, GLenum target) {
  Uploaded& u = buffers_[key];
  if (!u.id) f_.GenBuffers(1, &u.id);
  f_.BindBuffer(target, u.id);
  // Uploaded again after a change, or when a draw reaches further into the memory than before.
  if (u.dirty || bytes > u.bytes) {
    f_.BufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    ++g_uploads;
    u.bytes = bytes;
    u.dirty = false;
  }
  return u.id;
}

// For memory without a key, whose changes nothing reports. BufferData replaces the whole store
// each time, so offsets into it start at 0.
void GlDevice::StreamTo(GLenum target, const void* data, size_t bytes) {
  f_.BindBuffer(target, target == GL_ARRAY_BUFFER ? streamVertices_ : streamIndices_);
  f_.BufferData(target, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

void GlDevice::BindTexture(const raster::RasterTexture* t) {
  Uploaded& u = textures_[t];
  f_.ActiveTexture(GL_TEXTURE0);
  if (!u.id) f_.GenTextures(1, &u.id);
  f_.BindTexture(GL_TEXTURE_2D, u.id);
  if (!u.dirty) return;
  // 0xAARRGGBB words are the bytes B, G, R, A: uploaded as they are, swizzled in the shader.
  f_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                t->pixels);
  ++g_uploads;
  // GL's default minifying filter reads mipmaps, and with just level 0 uploaded the texture would
  // be incomplete. These settings belong to the texture object, so setting them with the upload is
  // enough. The addressing modes and border colour go to the program as uniforms instead.
  f_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  f_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  f_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  u.bytes = size_t(t->width) * t->height * 4;
  u.dirty = false;
}

// Uniforms go to the program in use, so Draw calls UseProgram just before. They are sent again on
// each draw except the groups whose switch is off: the old light or sampler values then stay in
// the program.
void GlDevice::SetUniforms(const raster::DeviceState& state, const DrawSetup& s) {
  const Program& p = program_;
  const raster::VertexStageSetup& v = s.vertex;
  const raster::PixelContext& px = s.pixel;
  const raster::Viewport& vp = state.viewport;
  f_.UniformMatrix4fv(p.worldView, 1, GL_FALSE, v.wv);
  f_.UniformMatrix4fv(p.projection, 1, GL_FALSE, state.projection);
  f_.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, v.normalMatrix);
  f_.Uniform1i(p.pretransformed, v.layout.rhw);
  const float viewport[4] = {float(vp.X), float(vp.Y), float(vp.Width), float(vp.Height)};
  f_.Uniform4fv(p.viewport, 1, viewport);

  f_.Uniform1i(p.lighting, v.lighting);
  if (v.lighting) {
    const raster::LightingSetup& l = v.light;
    f_.Uniform1i(p.hasNormal, v.layout.normal >= 0);
    f_.Uniform1i(p.normalize, l.normalizeNormals);
    f_.Uniform1i(p.specularEnable, l.specularEnable);
    f_.Uniform1i(p.localViewer, l.localViewer);
    const int n = std::min(l.lightCount, kLights);
    f_.Uniform1i(p.lightCount, n);
    GLint type[kLights];
    float pos[kLights * 3], to[kLights * 3], dir[kLights * 3], range[kLights], att[kLights * 3],
        spot[kLights * 3], dif[kLights * 3], spec[kLights * 3], amb[kLights * 3];
    for (int i = 0; i < n; ++i) {
      const raster::CameraLight& c = l.lights[i];
      type[i] = GLint(c.type);
      range[i] = c.range;
      // Three floats for each light, end to end as Uniform3fv takes them: light 2's y lands at 2 *
      // 3 + 1 = 7.
      for (int k = 0; k < 3; ++k) {
        pos[i * 3 + k] = c.position[k];
        to[i * 3 + k] = c.toLight[k];
        dir[i * 3 + k] = c.spotDir[k];
        dif[i * 3 + k] = c.diffuse[k];
        spec[i * 3 + k] = c.specular[k];
        amb[i * 3 + k] = c.ambient[k];
      }
      att[i * 3] = c.att0, att[i * 3 + 1] = c.att1, att[i * 3 + 2] = c.att2;
      spot[i * 3] = c.cosHalfTheta, spot[i * 3 + 1] = c.cosHalfPhi, spot[i * 3 + 2] = c.falloff;
    }
    // With no lights the arrays hold nothing yet, so they are not sent.
    if (n > 0) {
      f_.Uniform1iv(p.lightType, n, type);
      f_.Uniform3fv(p.lightPosition, n, pos);
      f_.Uniform3fv(p.lightToLight, n, to);
      f_.Uniform3fv(p.lightSpotDir, n, dir);
      f_.Uniform1fv(p.lightRange, n, range);
      f_.Uniform3fv(p.lightAtt, n, att);
      f_.Uniform3fv(p.lightSpot, n, spot);
      f_.Uniform3fv(p.lightDiffuse, n, dif);
      f_.Uniform3fv(p.lightSpecular, n, spec);
      f_.Uniform3fv(p.lightAmbient, n, amb);
    }
    f_.Uniform3fv(p.globalAmbient, 1, l.globalAmbient);
    f_.Uniform4fv(p.matDiffuse, 1, l.matDiffuse);
    f_.Uniform4fv(p.matAmbient, 1, l.matAmbient);
    f_.Uniform4fv(p.matSpecular, 1, l.matSpecular);
    f_.Uniform4fv(p.matEmissive, 1, l.matEmissive);
    f_.Uniform1f(p.power, l.power);
    const GLint sources[4] = {l.diffuseSource, l.ambientSource, l.specularSource, l.emissiveSource};
    f_.Uniform4iv(p.sources, 1, sources);
  }

  f_.Uniform1i(p.flat, s.flat);
  f_.Uniform1i(p.sampleTexture, px.sampleTexture);
  if (px.sampleTexture) {
    const GLint size[2] = {px.sampler.width, px.sampler.height};
    f_.Uniform2iv(p.textureSize, 1, size);
    f_.Uniform1i(p.textureAlpha, px.sampler.alphaOr == 0);
    const GLint address[2] = {GLint(px.sampler.addressU), GLint(px.sampler.addressV)};
    f_.Uniform2iv(p.address, 1, address);
    float border[4];
    Argb(px.sampler.border, border);
    f_.Uniform4fv(p.border, 1, border);
  }
  const GLint colorOp[4] = {GLint(px.colorOp.op), GLint(px.colorOp.arg0), GLint(px.colorOp.arg1),
                            GLint(px.colorOp.arg2)};
  const GLint alphaOp[4] = {GLint(px.alphaOp.op), GLint(px.alphaOp.arg0), GLint(px.alphaOp.arg1),
                            GLint(px.alphaOp.arg2)};
  f_.Uniform4iv(p.colorOp, 1, colorOp);
  f_.Uniform4iv(p.alphaOp, 1, alphaOp);
  f_.Uniform1i(p.colorFromDiffuse, px.colorFromDiffuse);
  f_.Uniform1i(p.alphaFromDiffuse, px.alphaFromDiffuse);
  const float tfactor[4] = {px.tfactor.r, px.tfactor.g, px.tfactor.b, px.tfactor.a};
  const float constant[4] = {px.constant.r, px.constant.g, px.constant.b, px.constant.a};
  f_.Uniform4fv(p.tfactor, 1, tfactor);
  f_.Uniform4fv(p.constant, 1, constant);
  f_.Uniform1i(p.specularAdd, px.specularAdd);
  f_.Uniform1i(p.alphaTest, px.alphaTest);
  f_.Uniform1i(p.alphaFunc, GLint(px.alphaFunc));
  f_.Uniform1i(p.alphaRef, GLint(px.alphaRef));
  const bool r565 = px.format == raster::format::R5G6B5;
  // The highest level of each channel: green has six bits in 5:6:5, so 63 against 31 for red and
  // blue.
  const float levels[3] = {r565 ? 31.0f : 255.0f, r565 ? 63.0f : 255.0f, r565 ? 31.0f : 255.0f};
  f_.Uniform3fv(p.levels, 1, levels);
}

// Everything that can refuse or drop the draw comes before the GL state is set; in between lies
// the choice of handing the vertices to GL as given or listing triangles. A draw that ends early
// returns before memoryCurrent_ is cleared, so it causes no read-back.
int32_t GlDevice::Draw(const raster::DeviceState& state, const d3d9::DrawCall& c) {
  raster::FvfLayout layout;
  if (!raster::DecodeFvf(c.vertices.fvf, &layout)) return raster::kInvalidCall;
  if (c.vertices.vertexCount > 0 && (!c.vertices.data || c.vertices.stride < layout.size))
    return raster::kInvalidCall;
  if (c.indices.data && c.indices.indexSize != 2 && c.indices.indexSize != 4) return raster::kInvalidCall;
  const uint32_t type = c.primitiveType;
  if (type < raster::prim::PointList || type > raster::prim::TriangleFan) return raster::kInvalidCall;
  // Points and lines draw nothing, as in the software device.
  if (type < raster::prim::TriangleList || c.primitiveCount == 0) return raster::kOk;

  // The entries the primitives need, cut to what the buffers hold (as DrawIndexed does).
  uint64_t needed = type == raster::prim::TriangleList ? uint64_t(c.primitiveCount) * 3
                                                       : uint64_t(c.primitiveCount) + 2;
  const int64_t vertexCount = c.vertices.vertexCount;
  if (c.indices.data) {
    // Ten listed triangles need 30 entries; with startIndex 6 in a buffer of 24 indices, 18 remain
    // and six triangles are drawn. A start at or past the end leaves 0.
    needed = std::min<uint64_t>(needed, c.startIndex < c.indices.indexCount
                                            ? c.indices.indexCount - c.startIndex : 0);
  } else {
    // Without indices baseVertex and startIndex simply add up to the first vertex. In 64 bits the
    // sum cannot wrap, and a negative one draws nothing.
    const int64_t first = int64_t(c.baseVertex) + c.startIndex;
    if (first < 0 || first >= vertexCount) return raster::kOk;
    needed = std::min<uint64_t>(needed, uint64_t(vertexCount - first));
  }
  if (needed < 3) return raster::kOk;
  const uint32_t entries = uint32_t(needed);

  Use();
  const Box box = ClipBox(state);
  if (box.Empty()) return raster::kOk;

  DrawSetup s;
  const raster::Viewport& vp = state.viewport;
  const raster::ViewportMap map = raster::MakeViewportMap(float(vp.X), float(vp.Y), float(vp.Width),
                                                          float(vp.Height), vp.MinZ, vp.MaxZ);
  raster::PrepareVertexStage(state, layout, map, &s.vertex);
  raster::PreparePixelStage(state, target_, &s.pixel);
  s.flat = state.renderStates[ShadeMode] == raster::shade::Flat;

  // Which entries can go to GL as they are: all of them when every vertex they name is in the
  // stream (and, pretransformed, on the screen with a usable 1/w). Otherwise the triangles whose
  // vertices all are are listed here, as the software device skips the others, so GL never
  // reads past the memory nor draws what the software device drops.
  const uint8_t* data = static_cast<const uint8_t*>(c.vertices.data);
  const uint32_t stride = c.vertices.stride;
  // Transformed vertices need only exist in the stream. Pretransformed ones are read here as x, y,
  // z, rhw from the first 16 bytes; a NaN in any of them fails its test, as every ordered
  // comparison with NaN is false.
  auto usable = [&](int64_t v) {
    if (v < 0 || v >= vertexCount) return false;
    if (!layout.rhw) return true;
    const uint8_t* p = data + size_t(v) * stride;
    const float x = raster::ReadFloat(p), y = raster::ReadFloat(p + 4), z = raster::ReadFloat(p + 8),
                rhw = raster::ReadFloat(p + 12);
    const float limit = 32768.0f;  // what the software device's fixed point holds
    return std::isfinite(z) && rhw > 0.0f && std::isfinite(rhw) && x > -limit && x < limit && y > -limit &&
           y < limit;
  };
  // Entry k of the draw: the vertex it names (base included), as the software device reads it.
  const raster::IndexReader entry{static_cast<const uint8_t*>(c.indices.data), c.indices.indexSize,
                                  c.baseVertex, c.startIndex};
  // A negative base cannot be added to an attribute offset, so such an indexed draw takes the list
  // below, where the base is already inside each vertex number.
  bool direct = !c.indices.data || c.baseVertex >= 0;
  // Without indices and without rhw the range check above has settled the matter. Otherwise the
  // first unusable entry ends the search.
  if (c.indices.data || layout.rhw)
    for (uint32_t k = 0; k < entries && direct; ++k) direct = usable(entry.Get(k));
  GLenum mode = type == raster::prim::TriangleList ? GL_TRIANGLES
                : type == raster::prim::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN;
  uint32_t drawCount = entries;
  if (!direct) {
    indexScratch_.clear();
    // 18 entries are 6 triangles as a list but 16 as a strip or fan, where each vertex after the
    // second adds one.
    const uint32_t prims = type == raster::prim::TriangleList ? entries / 3 : entries - 2;
    for (uint32_t p = 0; p < prims; ++p) {
      uint32_t e[3];
      // Odd strip triangles swap their last two vertices to keep the winding: p = 1 gives 1, 3, 2.
      // A fan triangle starts at p + 1 and ends at the hub, 0. The first vertex of each is the one
      // D3D's flat shading takes, so the order matters as well as the set.
      if (type == raster::prim::TriangleList) e[0] = 3 * p, e[1] = 3 * p + 1, e[2] = 3 * p + 2;
      else if (type == raster::prim::TriangleStrip && (p & 1)) e[0] = p, e[1] = p + 2, e[2] = p + 1;
      else if (type == raster::prim::TriangleStrip) e[0] = p, e[1] = p + 1, e[2] = p + 2;
      else e[0] = p + 1, e[1] = p + 2, e[2] = 0;
      int64_t v[3];
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        v[i] = entry.Get(e[i]);
        inside = inside && usable(v[i]);
      }
      if (!inside) continue;
      for (int i = 0; i < 3; ++i) indexScratch_.push_back(uint32_t(v[i]));
    }
    if (indexScratch_.empty()) return raster::kOk;
    mode = GL_TRIANGLES;
    drawCount = uint32_t(indexScratch_.size());
  }

  // Vertices: the buffer's memory from its start (the key), or the program's memory.
  size_t attribBase = 0;
  const size_t streamBytes = size_t(vertexCount) * stride;
  if (c.vertexKey) {
    const uint8_t* key = static_cast<const uint8_t*>(c.vertexKey);
    // The data may lie inside the keyed memory: 64 bytes in, attribBase is 64, and the upload runs
    // from the key to the end of the stream, so draws at different offsets share one buffer.
    attribBase = size_t(data - key);
    BufferFor(c.vertexKey, key, attribBase + streamBytes, GL_ARRAY_BUFFER);
  } else {
    StreamTo(GL_ARRAY_BUFFER, data, streamBytes);
  }
  // An indexed draw that goes to GL as it is takes its base vertex in the attribute offsets.
  if (c.indices.data && direct) attribBase += size_t(c.baseVertex) * stride;
  auto at = [&](int32_t offset) { return reinterpret_cast<const void*>(attribBase + size_t(offset)); };
  f_.EnableVertexAttribArray(kPosition);
  f_.VertexAttribPointer(kPosition, layout.rhw || layout.hasW ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(0));
  // An offset below 0 means the vertex lacks the element. Texture coordinates send at most two
  // components; GL fills absent ones from 0, 0, 0, 1, which the fallback matches.
  const struct {
    GLuint location;
    int32_t offset;
    GLint size;
    GLenum type;
    float fallback[4];  // the value when the vertex has none
  } attributes[] = {
      {kNormal, layout.normal, 3, GL_FLOAT, {0, 0, 0, 0}},
      {kDiffuse, layout.diffuse, 4, GL_UNSIGNED_BYTE, {1, 1, 1, 1}},
      {kSpecular, layout.specular, 4, GL_UNSIGNED_BYTE, {0, 0, 0, 0}},
      {kTexCoord, s.vertex.texOffset, GLint(std::min<uint32_t>(s.vertex.texDim, 2)), GL_FLOAT, {0, 0, 0, 1}},
  };
  for (const auto& a : attributes) {
    if (a.offset >= 0 && a.size > 0) {
      f_.EnableVertexAttribArray(a.location);
      // Colour bytes are normalised, 255 becoming 1.0; floats pass unchanged.
      f_.VertexAttribPointer(a.location, a.size, a.type, a.type == GL_UNSIGNED_BYTE, GLsizei(stride), at(a.offset));
    } else {
      // The vertex array object remembers the switches of the last draw, so an array this vertex
      // lacks has to be turned off for the constant value to apply.
      f_.DisableVertexAttribArray(a.location);
      f_.VertexAttrib4f(a.location, a.fallback[0], a.fallback[1], a.fallback[2], a.fallback[3]);
    }
  }

  if (s.pixel.sampleTexture) BindTexture(state.texture0);
  f_.UseProgram(program_.id);
  SetUniforms(state, s);

  f_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  f_.Viewport(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
  f_.Scissor(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
  // Pretransformed depth is used as it is; the viewport's range maps only transformed vertices.
  if (layout.rhw) f_.SetDepthRange(0.0f, 1.0f);
  else f_.SetDepthRange(vp.MinZ, vp.MaxZ);
  const raster::PixelContext& px = s.pixel;
  if (depth_ && px.depthTest) {
    f_.Enable(GL_DEPTH_TEST);
    // Both APIs list the comparisons in the same order, so the distance from Never carries over:
    // D3D's LESSEQUAL is three on, and GL_NEVER + 3 is GL_LEQUAL. A value outside the range always
    // passes.
    f_.DepthFunc(px.zFunc >= raster::cmp::Never && px.zFunc <= raster::cmp::Always
                     ? GLenum(GL_NEVER + (px.zFunc - raster::cmp::Never)) : GL_ALWAYS);
    f_.DepthMask(px.depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    // GL writes no depth while the test is off, so the depth mask needs no change.
    f_.Disable(GL_DEPTH_TEST);
  }
  // With the y flip, GL's counter-clockwise is D3D's clockwise.
  const uint32_t cull = state.renderStates[CullMode];
  if (cull == raster::cull::CW || cull == raster::cull::CCW) {
    f_.Enable(GL_CULL_FACE);
    // CCW culls D3D's counter-clockwise faces. Those are clockwise to GL, and with
    // FrontFace(GL_CCW) from Init clockwise means back.
    f_.CullFace(cull == raster::cull::CCW ? GL_BACK : GL_FRONT);
  } else {
    f_.Disable(GL_CULL_FACE);
  }
  if (px.blend) {
    f_.Enable(GL_BLEND);
    f_.BlendFunc(BlendFactor(px.srcBlend), BlendFactor(px.destBlend));
    f_.BlendEquation(BlendEquation(px.blendOp));
  } else {
    f_.Disable(GL_BLEND);
  }
  // The write mask has red in bit 0, then green, blue and alpha. Clear opens the mask again for
  // itself.
  f_.ColorMask(px.writeMask & 1 ? GL_TRUE : GL_FALSE, px.writeMask & 2 ? GL_TRUE : GL_FALSE,
               px.writeMask & 4 ? GL_TRUE : GL_FALSE, px.writeMask & 8 ? GL_TRUE : GL_FALSE);

  if (!direct) {
    StreamTo(GL_ELEMENT_ARRAY_BUFFER, indexScratch_.data(), indexScratch_.size() * 4);
    f_.DrawElements(mode, GLsizei(drawCount), GL_UNSIGNED_INT, nullptr);
  } else if (c.indices.data) {
    const GLenum indexType = c.indices.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const size_t first = size_t(c.startIndex) * c.indices.indexSize;
    if (c.indexKey) {
      // The whole index buffer goes up, so later draws from other positions reuse it, and first
      // becomes the byte offset: startIndex 6 with 2-byte indices is 12.
      BufferFor(c.indexKey, c.indexKey, size_t(c.indices.indexCount) * c.indices.indexSize,
                GL_ELEMENT_ARRAY_BUFFER);
      f_.DrawElements(mode, GLsizei(drawCount), indexType, reinterpret_cast<const void*>(first));
    } else {
      // Only the part this draw reads is sent, so the offset below is null.
      StreamTo(GL_ELEMENT_ARRAY_BUFFER, static_cast<const uint8_t*>(c.indices.data) + first,
               size_t(drawCount) * c.indices.indexSize);
      f_.DrawElements(mode, GLsizei(drawCount), indexType, nullptr);
    }
  } else {
    f_.DrawArrays(mode, GLint(int64_t(c.baseVertex) + c.startIndex), GLsizei(drawCount));
  }
  // The picture is now newer than the memory, until ReadTarget or TargetWritten brings them
  // together.
  memoryCurrent_ = false;
  return raster::kOk;
}

}  // namespace gl
