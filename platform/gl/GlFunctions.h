// The OpenGL entry points the GL backend uses, loaded at run time through the host's
// getProcAddress: nothing links against libGL. Only calls and enums that OpenGL ES 3.0 also has
// (the declarations come from its header), so the same backend can later run on GLES and WebGL2;
// the two that differ by name on desktop GL 3.3 (DepthRange, ClearDepth) are loaded by either.
#pragma once

// Has to stand before the include: with prototypes off, the header gives the types, enums and
// PFNGL pointer types but declares no gl functions, so a direct call such as glClear fails to
// compile instead of asking the linker for a library.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace gl {

// One list, expanded twice with a different X: below into the members of Functions, and in
// LoadFunctions into the lookups. X(PFNGLCLEARPROC, Clear) becomes the member Clear of type
// PFNGLCLEARPROC and a lookup of "glClear". The name must therefore be GL's without the gl prefix,
// and the type the one for that function, as the lookup casts without checking. Every entry is
// required, since one null pointer makes LoadFunctions fail; a function that some contexts lack
// belongs among the separate members. Each line but the last needs its backslash.
#define TESSAROK_GL_FUNCTIONS(X)                                                               \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                     \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                                       \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                           \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                           \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                 \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                               \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                         \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                 \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                                     \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                                             \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                 \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                           \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                   \
  X(PFNGLCLEARPROC, Clear)                                                                     \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                           \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                                                       \
  X(PFNGLCOLORMASKPROC, ColorMask)                                                             \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                                     \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                     \
  X(PFNGLCREATESHADERPROC, CreateShader)                                                       \
  X(PFNGLCULLFACEPROC, CullFace)                                                               \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                     \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                           \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                     \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                         \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                                       \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                   \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                           \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                             \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                             \
  X(PFNGLDISABLEPROC, Disable)                                                                 \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                               \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                           \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                       \
  X(PFNGLENABLEPROC, Enable)                                                                   \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                 \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                       \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                             \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                           \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                 \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                               \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                         \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                 \
  X(PFNGLGETERRORPROC, GetError)                                                               \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                             \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                       \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                               \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                         \
  X(PFNGLGETSTRINGPROC, GetString)                                                             \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                           \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                         \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                         \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                           \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                         \
  X(PFNGLSCISSORPROC, Scissor)                                                                 \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                       \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                           \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                     \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                     \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                             \
  X(PFNGLUNIFORM1FVPROC, Uniform1fv)                                                           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                             \
  X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                                           \
  X(PFNGLUNIFORM2IVPROC, Uniform2iv)                                                           \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                           \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                           \
  X(PFNGLUNIFORM4IVPROC, Uniform4iv)                                                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                               \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                               \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                           \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                                   \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                         \
  X(PFNGLVIEWPORTPROC, Viewport)

// A table of pointers filled by LoadFunctions; each GlDevice keeps its own as f_, because pointers
// obtained for one context need not work in another. Calls read much like GL's own: f_.Clear(bits)
// calls glClear. They act on whatever context is current, not on the one the table was loaded
// from, so the device has to call Use() before it goes through them.
struct Functions {
// Turns each list entry into one member declaration; it is undefined again right after, as the
// list is its only use.
#define TESSAROK_GL_MEMBER(type, name) type name;
  TESSAROK_GL_FUNCTIONS(TESSAROK_GL_MEMBER)
#undef TESSAROK_GL_MEMBER
  // GLES and GL 4.1 take floats, GL 3.3 doubles: whichever the context has.
  void (*DepthRangef)(GLfloat, GLfloat);
  // The GLES header has no pointer type for this desktop form, so it is written out. It is called
  // only where DepthRangef is missing; LoadFunctions fails when both are.
  void (*DepthRange)(double, double);
  // Paired like the depth range: either of the two satisfies LoadFunctions, and SetClearDepth
  // prefers this one.
  void (*ClearDepthf)(GLfloat);
  void (*ClearDepth)(double);
  // Desktop GL only (GLES has the last vertex's colour for flat shading, and no choice): null
  // where missing.
  void (*ProvokingVertex)(GLenum);

  // Call only after LoadFunctions returned true, which guarantees one of the two pointers: the
  // float one is tried first and the other called without a test. Draw passes 0 to 1 for
  // pretransformed vertices and the viewport's MinZ and MaxZ otherwise.
  void SetDepthRange(float nearZ, float farZ) const;
  // The same rule about loading applies. It sets only the value; a GL clear with the depth bit has
  // to follow to write it. SetTarget passes 0, and GlDevice's Clear first holds its z within 0 to
  // 1.
  void SetClearDepth(float z) const;
};

// False when an entry point is missing (the context is not GL 3.3 / GLES 3.0).
bool LoadFunctions(void* (*getProcAddress)(const char*), Functions* out);

}  // namespace gl
