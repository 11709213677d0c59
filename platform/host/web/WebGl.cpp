// The page offers no GL context to the device yet: it draws in software and presents through
// the canvas (WebPresent.cpp). WebGL2 is GLES 3.0, which the GL device's shaders already keep
// to, so this is where a context would come from.
#include "host/Host.h"

namespace host {

bool CreateGlContext(WindowId, GlContext*) { return false; }
void UseGlContext(const GlContext&) {}
void DestroyGlContext(const GlContext&) {}
void GetGlWindowSize(WindowId, int* width, int* height) { *width = *height = 0; }
void SwapGlWindow(WindowId, bool) {}

}  // namespace host
