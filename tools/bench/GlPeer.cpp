#include "GlPeer.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "Camera.h"

namespace bench {
namespace {

// Entry points past GL 1.1, taken from the driver: the dispatch library need not export them.
struct GlFunctions {
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLDELETEBUFFERSPROC DeleteBuffers;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
};
GlFunctions gl;

template <typename T>
bool Load(T* fn, const char* name) {
  *fn = reinterpret_cast<T>(eglGetProcAddress(name));
  return *fn != nullptr;
}

bool LoadFunctions() {
  return Load(&gl.GenBuffers, "glGenBuffers") && Load(&gl.DeleteBuffers, "glDeleteBuffers") &&
         Load(&gl.BindBuffer, "glBindBuffer") && Load(&gl.BufferData, "glBufferData") &&
         Load(&gl.GenFramebuffers, "glGenFramebuffers") && Load(&gl.DeleteFramebuffers, "glDeleteFramebuffers") &&
         Load(&gl.BindFramebuffer, "glBindFramebuffer") && Load(&gl.GenRenderbuffers, "glGenRenderbuffers") &&
         Load(&gl.DeleteRenderbuffers, "glDeleteRenderbuffers") && Load(&gl.BindRenderbuffer, "glBindRenderbuffer") &&
         Load(&gl.RenderbufferStorage, "glRenderbufferStorage") &&
         Load(&gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
         Load(&gl.CheckFramebufferStatus, "glCheckFramebufferStatus");
}

// Byte offsets of the attributes an FVF vertex holds, in FVF order.
struct Layout {
  int normal = -1, diffuse = -1, tex0 = -1;
};
Layout LayoutOf(DWORD fvf) {
  Layout l;
  int at = 12;  // D3DFVF_XYZ
  if (fvf & D3DFVF_NORMAL) l.normal = at, at += 12;
  if (fvf & D3DFVF_PSIZE) at += 4;
  if (fvf & D3DFVF_DIFFUSE) l.diffuse = at, at += 4;
  if (fvf & D3DFVF_SPECULAR) at += 4;
  if ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) l.tex0 = at;
  return l;
}

const GLvoid* Offset(size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); }

void Colour(GLenum what, const D3DCOLORVALUE& c) {
  const GLfloat v[4] = {c.r, c.g, c.b, c.a};
  glMaterialfv(GL_FRONT_AND_BACK, what, v);
}

}  // namespace

GlPeer::~GlPeer() {
  FreeScene();
  if (display_ != nullptr) {
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    if (colour_) gl.DeleteRenderbuffers(1, &colour_);
    if (depth_) gl.DeleteRenderbuffers(1, &depth_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }
}

bool GlPeer::Init(std::string* error) {
  // Mesa's software rasteriser, whatever the machine has; a value the user set wins.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    *error = "no eglGetPlatformDisplayEXT";
    return false;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    *error = "no surfaceless EGL display";
    return false;
  }
  display_ = display;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    *error = "eglBindAPI(EGL_OPENGL_API) failed";
    return false;
  }
  // The default surface type asks for windows, which the surfaceless platform has none of.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    *error = "no EGL config for desktop GL";
    return false;
  }
  // 2.1 is a compatibility context: the fixed-function pipeline is there.
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
  context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    *error = "cannot make a surfaceless GL context current";
    return false;
  }
  if (!LoadFunctions()) {
    *error = "missing buffer or framebuffer object entry points";
    return false;
  }

  // The device's states the program relies on: culling off, depth test LESSEQUAL, no dither,
  // no global ambient (D3DRS_AMBIENT 0), specular off (D3DRS_SPECULARENABLE FALSE), normals
  // not renormalised (D3DRS_NORMALIZENORMALS FALSE), modulate the texture with the lit colour.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_DITHER);
  glDisable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  const GLfloat zero[4] = {0, 0, 0, 0};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  // The program's light. GL has no range: within 100 of the light, where the scenes are,
  // attenuation0 = 1 alone gives the same factor 1.
  const D3DLIGHT9 light = ProgramLight();
  const GLfloat diffuse[4] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a};
  const GLfloat ambient[4] = {light.Ambient.r, light.Ambient.g, light.Ambient.b, light.Ambient.a};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.Attenuation0);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, light.Attenuation1);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  if (glGetError() != GL_NO_ERROR) {
    *error = "GL state set-up failed";
    return false;
  }
  return true;
}

std::string GlPeer::Renderer() const { return CurrentGlRenderer(); }

std::string CurrentGlRenderer() {
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "?";
}

bool GlPeer::SetSize(int width, int height, std::string* error) {
  if (!fbo_) {
    gl.GenFramebuffers(1, &fbo_);
    gl.GenRenderbuffers(1, &colour_);
    gl.GenRenderbuffers(1, &depth_);
  }
  gl.BindRenderbuffer(GL_RENDERBUFFER, colour_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, width, height);
  gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *error = "incomplete framebuffer";
    return false;
  }
  glViewport(0, 0, width, height);
  width_ = width;
  height_ = height;
  pixels_.assign(size_t(width) * height, 0);
  return true;
}

bool GlPeer::Upload(const Scene& scene, std::string* error) {
  FreeScene();
  scene_ = &scene;
  objects_.resize(scene.objects.size());
  for (size_t k = 0; k < scene.objects.size(); ++k) {
    const Object& o = scene.objects[k];
    GpuObject& g = objects_[k];
    gl.GenBuffers(1, &g.vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(o.vertices.size()), o.vertices.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &g.ibo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(o.indices.size()), o.indices.data(), GL_STATIC_DRAW);
    g.textures.assign(o.texels.size(), 0);
    for (size_t i = 0; i < o.texels.size(); ++i) {
      const Texels& t = o.texels[i];
      if (t.argb.empty()) continue;
      glGenTextures(1, &g.textures[i]);
      glBindTexture(GL_TEXTURE_2D, g.textures[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      // 0xAARRGGBB words are B, G, R, A bytes; row 0 (v = 0) first in both APIs.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.argb.data());
    }
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    *error = "uploading the scene failed";
    return false;
  }
  return true;
}

void GlPeer::FreeScene() {
  for (GpuObject& g : objects_) {
    if (g.vbo) gl.DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl.DeleteBuffers(1, &g.ibo);
    for (unsigned t : g.textures)
      if (t) glDeleteTextures(1, &t);
  }
  objects_.clear();
  scene_ = nullptr;
}

void GlPeer::Frame(float yaw) {
  D3DXMATRIX view, projection;
  CameraMatrices(yaw, &view, &projection);
  // D3D's clip depth runs 0..w, GL's -w..w: z' = 2z - w keeps the same depth values in the
  // window. D3D's pixel centres sit at integer window coordinates, GL's half a pixel further
  // on (and GL's rows run upwards): moving the picture by half a pixel right and up makes both
  // sample the same points. Row vectors in D3D's layout are what glLoadMatrixf reads as
  // column-major.
  D3DXMATRIX clipFix;
  D3DXMatrixIdentity(&clipFix);
  clipFix._33 = 2.0f;
  clipFix._43 = -1.0f;
  clipFix._41 = 1.0f / float(width_);
  clipFix._42 = -1.0f / float(height_);
  D3DXMATRIX glProjection;
  D3DXMatrixMultiply(&glProjection, &projection, &clipFix);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&glProjection._11);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&view._11);
  // Transformed by the view now, as D3D transforms it by the view current at draw time.
  const D3DLIGHT9 light = ProgramLight();
  const GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);

  glClearColor(100 / 255.0f, 100 / 255.0f, 200 / 255.0f, 0.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const GLfloat black[4] = {0, 0, 0, 0};
  glEnableClientState(GL_VERTEX_ARRAY);
  for (size_t k = 0; k < objects_.size(); ++k) {
    const Object& o = scene_->objects[k];
    const GpuObject& g = objects_[k];
    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, &o.world, &view);
    glLoadMatrixf(&worldView._11);

    const Layout l = LayoutOf(o.fvf);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glVertexPointer(3, GL_FLOAT, GLsizei(o.stride), Offset(0));
    if (l.normal >= 0) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, GLsizei(o.stride), Offset(size_t(l.normal)));
    } else {
      glDisableClientState(GL_NORMAL_ARRAY);
      // D3D lights a vertex without a normal with a zero dot product.
      glNormal3f(0, 0, 0);
    }
    if (l.diffuse >= 0) {
      // D3DRS_COLORVERTEX with the diffuse source COLOR1: the vertex colour is the diffuse.
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(o.stride), Offset(size_t(l.diffuse)));
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
      glDisable(GL_COLOR_MATERIAL);
    }
    if (l.tex0 >= 0) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, GLsizei(o.stride), Offset(size_t(l.tex0)));
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    const size_t indexBytes = o.index32 ? 4 : 2;
    for (size_t i = 0; i < o.materials.size(); ++i) {
      const D3DMATERIAL9& m = o.materials[i];
      Colour(GL_AMBIENT, m.Ambient);
      Colour(GL_DIFFUSE, m.Diffuse);
      Colour(GL_EMISSION, m.Emissive);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
      if (i < g.textures.size() && g.textures[i]) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g.textures[i]);
      } else {
        glDisable(GL_TEXTURE_2D);
      }
      for (const D3DXATTRIBUTERANGE& r : o.ranges) {
        if (r.AttribId != i || r.FaceCount == 0) continue;
        glDrawElements(GL_TRIANGLES, GLsizei(r.FaceCount * 3), o.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       Offset(size_t(r.FaceStart) * 3 * indexBytes));
      }
    }
  }
  glDisable(GL_TEXTURE_2D);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // The frame into memory, as our Present hands it to the host; this also waits for the draws.
  glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels_.data());
}

int CountLlvmpipeThreads() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  int n = 0;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    char path[300];
    snprintf(path, sizeof path, "/proc/self/task/%s/comm", e->d_name);
    FILE* f = fopen(path, "r");
    if (f == nullptr) continue;
    char name[64] = {};
    if (fgets(name, sizeof name, f) && strncmp(name, "llvmpipe", 8) == 0) ++n;
    fclose(f);
  }
  closedir(dir);
  return n;
}

}  // namespace bench
