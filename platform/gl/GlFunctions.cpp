/*
 * Fills a table of GL function pointers by name and wraps the two calls whose name and argument
 * type differ between desktop GL and GLES, so callers need not know which the context has.
 */
#include "GlFunctions.h"

namespace gl {

bool LoadFunctions(void* (*getProcAddress)(const char*), Functions* f) {
  if (!getProcAddress) return false;
  bool ok = true;
// The lookups go on after a miss, so each listed member ends up set, to null where nothing was
// found.
#define TESSAROK_GL_LOAD(type, name) \
  f->name = reinterpret_cast<type>(getProcAddress("gl" #name)); \
  ok = ok && f->name != nullptr;
  TESSAROK_GL_FUNCTIONS(TESSAROK_GL_LOAD)
#undef TESSAROK_GL_LOAD
  f->DepthRangef = reinterpret_cast<void (*)(GLfloat, GLfloat)>(getProcAddress("glDepthRangef"));
  f->DepthRange = reinterpret_cast<void (*)(double, double)>(getProcAddress("glDepthRange"));
  f->ClearDepthf = reinterpret_cast<void (*)(GLfloat)>(getProcAddress("glClearDepthf"));
  f->ClearDepth = reinterpret_cast<void (*)(double)>(getProcAddress("glClearDepth"));
  f->ProvokingVertex = reinterpret_cast<void (*)(GLenum)>(getProcAddress("glProvokingVertex"));
  return ok && (f->DepthRangef || f->DepthRange) && (f->ClearDepthf || f->ClearDepth);
}

void Functions::SetDepthRange(float nearZ, float farZ) const {
  if (DepthRangef) DepthRangef(nearZ, farZ);
  else DepthRange(nearZ, farZ);
}

void Functions::SetClearDepth(float z) const {
  if (ClearDepthf) ClearDepthf(z);
  else ClearDepth(z);
}

}  // namespace gl
