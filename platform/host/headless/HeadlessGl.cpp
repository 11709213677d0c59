// GL for the headless host: a context on EGL's surfaceless platform (Mesa), with no window
// surface; the device reads each frame back and hands it to Present like a software frame.
// libEGL is opened at run time, so a machine without it simply has no GL device.
#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "host/Host.h"

namespace host {
namespace {

struct Egl {
  bool tried = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
  PFNEGLCREATECONTEXTPROC createContext = nullptr;
  PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
  PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
  PFNEGLGETCURRENTCONTEXTPROC currentContext = nullptr;
};
Egl g_egl;

template <typename T>
bool Load(void* library, T* fn, const char* name) {
  *fn = reinterpret_cast<T>(dlsym(library, name));
  return *fn != nullptr;
}

// The display, once per process; EGL_NO_DISPLAY when there is none.
Egl& Display() {
  Egl& e = g_egl;
  if (e.tried) return e;
  e.tried = true;
  void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return e;
  PFNEGLINITIALIZEPROC initialize;
  PFNEGLBINDAPIPROC bindApi;
  PFNEGLCHOOSECONFIGPROC chooseConfig;
  if (!Load(library, &e.getProcAddress, "eglGetProcAddress") ||
      !Load(library, &initialize, "eglInitialize") || !Load(library, &bindApi, "eglBindAPI") ||
      !Load(library, &chooseConfig, "eglChooseConfig") ||
      !Load(library, &e.createContext, "eglCreateContext") ||
      !Load(library, &e.destroyContext, "eglDestroyContext") ||
      !Load(library, &e.makeCurrent, "eglMakeCurrent") ||
      !Load(library, &e.currentContext, "eglGetCurrentContext"))
    return e;
  auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      e.getProcAddress("eglGetPlatformDisplayEXT"));
  if (!platformDisplay) return e;
  EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !initialize(display, &major, &minor)) return e;
  if (!bindApi(EGL_OPENGL_API)) return e;
  // No surface of any kind: the context draws into framebuffer objects only.
  const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                            EGL_NONE};
  EGLint count = 0;
  if (!chooseConfig(display, attribs, &e.config, 1, &count) || count < 1) return e;
  e.display = display;
  return e;
}

void* GetProc(const char* name) {
  return reinterpret_cast<void*>(g_egl.getProcAddress(name));
}

}  // namespace

bool CreateGlContext(WindowId, GlContext* context) {
  Egl& e = Display();
  if (!context || e.display == EGL_NO_DISPLAY) return false;
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                            EGL_NONE};
  EGLContext c = e.createContext(e.display, e.config, EGL_NO_CONTEXT, attribs);
  if (c == EGL_NO_CONTEXT) return false;
  if (!e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
    e.destroyContext(e.display, c);
    return false;
  }
  context->handle = c;
  context->getProcAddress = GetProc;
  context->drawsToWindow = false;
  return true;
}

void UseGlContext(const GlContext& context) {
  if (context.handle && g_egl.currentContext() != EGLContext(context.handle))
    g_egl.makeCurrent(g_egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGLContext(context.handle));
}

void DestroyGlContext(const GlContext& context) {
  if (!context.handle) return;
  g_egl.makeCurrent(g_egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  g_egl.destroyContext(g_egl.display, EGLContext(context.handle));
}

void GetGlWindowSize(WindowId, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
}

void SwapGlWindow(WindowId, bool) {}

}  // namespace host
