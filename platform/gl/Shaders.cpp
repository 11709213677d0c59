/*
 * Holds the GLSL text of the fixed-function pipeline and turns it into one linked GL program.
 * BuildProgram passes each body through Compile, which puts the context's version lines in front,
 * then links the two shaders and looks up the uniform locations. At draw time the vertex shader
 * places and lights vertices and hands their colours on as a smooth and a flat copy; the fragment
 * shader picks one copy, combines it with the texture, runs the alpha test and rounds. The bodies
 * are joined by the names and types of their varyings, so a change to one of those has to be made
 * in both.
 */
#include "Shaders.h"

#include <stdio.h>

namespace gl {
namespace {

// GLSL 330 core, or GLSL ES 3.00 on a GLES context: only these first lines differ, nothing
// below uses what either lacks.
const char kVersionGl[] = "#version 330 core\n";
// GLSL ES gives fragment shaders no default float precision, so without the precision line the
// fragment body would not compile there. Its default int is mediump, which need not hold the 2^30
// range that FloorToInt produces.
const char kVersionEs[] = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Both paths put D3D pixel centre 0 at GL window coordinate 0.5. With a viewport 640 wide at X =
// 0, a screen x of 0 gives 0.5 / 640 * 2 - 1, and a transformed x of -1 gains 1 / 640, the same
// value. Multiplying by w = 1 / rhw cancels GL's divide and keeps interpolation
// perspective-correct. In Light, a zero attenuation sum becomes the largest float instead of a
// division by zero, and a vertex without a normal still takes ambient light but no diffuse or
// specular. The result is clamped once, after the loop, so bright lights add up first.
const char kVertexShader[] = R"(
layout(location = 0) in vec4 aPosition;  // xyz (w = 1), xyzw, or screen xyz + rhw
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;   // D3DCOLOR bytes B, G, R, A
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTexCoord;

// D3D's row-vector matrices as they are: GLSL reads them transposed, so M * v is v * M.
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;  // the inverse transpose of World*View
uniform bool uPretransformed;
uniform vec4 uViewport;  // X, Y, Width, Height in pixels

uniform bool uLighting;
uniform bool uHasNormal;
uniform bool uNormalize;
uniform bool uSpecularEnable;
uniform bool uLocalViewer;
uniform int uLightCount;
uniform int uLightType[8];        // 1 point, 2 spot, 3 directional
uniform vec3 uLightPosition[8];   // camera space
uniform vec3 uLightToLight[8];    // directional: unit vector towards the light
uniform vec3 uLightSpotDir[8];
uniform float uLightRange[8];
uniform vec3 uLightAtt[8];        // attenuation 0, 1, 2
uniform vec3 uLightSpot[8];       // cos(theta/2), cos(phi/2), falloff
uniform vec3 uLightDiffuse[8];
uniform vec3 uLightSpecular[8];
uniform vec3 uLightAmbient[8];
uniform vec3 uGlobalAmbient;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uPower;
uniform ivec4 uSources;  // diffuse, ambient, specular, emissive: 0 material, 1 vertex diffuse, 2 vertex specular

smooth out vec4 vDiffuse;
smooth out vec4 vSpecular;
smooth out vec2 vTexCoord;
flat out vec4 vFlatDiffuse;
flat out vec4 vFlatSpecular;

// A zero or non-finite vector stays zero.
vec3 SafeNormalize(vec3 v) {
  float len2 = dot(v, v);
  if (!(len2 > 0.0) || isinf(len2)) return vec3(0.0);
  return v * (1.0 / sqrt(len2));
}

vec4 Pick(int source, vec4 material, vec4 vd, vec4 vs) {
  if (source == 1) return vd;
  if (source == 2) return vs;
  return material;
}

void Light(vec3 cam, vec4 vd, vec4 vs) {
  vec3 n = uHasNormal ? uNormalMatrix * aNormal : vec3(0.0);
  if (uNormalize) n = SafeNormalize(n);
  vec3 eye = vec3(0.0, 0.0, -1.0);
  if (uSpecularEnable && uLocalViewer) eye = SafeNormalize(-cam);
  vec3 A = vec3(0.0), D = vec3(0.0), S = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 L;
    float f = 1.0;
    if (uLightType[i] == 3) {
      L = uLightToLight[i];
    } else {
      L = uLightPosition[i] - cam;
      float d = sqrt(dot(L, L));
      if (!(d <= uLightRange[i])) continue;  // out of range: not even the ambient term
      if (d > 0.0) L *= 1.0 / d;
      float denom = uLightAtt[i].x + uLightAtt[i].y * d + uLightAtt[i].z * (d * d);
      f = denom != 0.0 ? 1.0 / denom : 3.402823466e38;
      if (uLightType[i] == 2) {
        float rho = -dot(L, uLightSpotDir[i]);
        float spot;
        if (rho > uLightSpot[i].x) spot = 1.0;
        else if (rho <= uLightSpot[i].y) spot = 0.0;
        else {
          float t = (rho - uLightSpot[i].y) / (uLightSpot[i].x - uLightSpot[i].y);
          spot = uLightSpot[i].z == 1.0 ? t : pow(t, uLightSpot[i].z);
        }
        f *= spot;
      }
    }
    A += uLightAmbient[i] * f;
    if (!uHasNormal) continue;
    float nl = dot(n, L);
    D += uLightDiffuse[i] * (clamp(nl, 0.0, 1.0) * f);
    if (uSpecularEnable && nl > 0.0) {
      float nh = dot(n, SafeNormalize(L + eye));
      if (nh > 0.0) S += uLightSpecular[i] * (pow(nh, uPower) * f);
    }
  }
  vec4 cd = Pick(uSources.x, uMatDiffuse, vd, vs);
  vec4 ca = Pick(uSources.y, uMatAmbient, vd, vs);
  vec4 cs = Pick(uSources.z, uMatSpecular, vd, vs);
  vec4 ce = Pick(uSources.w, uMatEmissive, vd, vs);
  vDiffuse = vec4(clamp(ca.rgb * (uGlobalAmbient + A) + cd.rgb * D + ce.rgb, 0.0, 1.0),
                  clamp(cd.a, 0.0, 1.0));
  vSpecular = uSpecularEnable ? clamp(vec4(cs.rgb * S, cs.a), 0.0, 1.0) : vec4(0.0);
}

void main() {
  vec4 vd = aDiffuse.zyxw;
  vec4 vs = aSpecular.zyxw;
  if (uPretransformed) {
    // Screen position with pixel centres at integers; GL's are at +0.5.
    float w = 1.0 / aPosition.w;
    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
    vDiffuse = vd;
    vSpecular = vs;
  } else {
    vec4 cam = uWorldView * aPosition;
    vec4 pos = uProjection * cam;
    pos.xy += vec2(1.0 / uViewport.z, -1.0 / uViewport.w) * pos.w;
    pos.y = -pos.y;
    pos.z = 2.0 * pos.z - pos.w;
    gl_Position = pos;
    if (uLighting) {
      Light(cam.xyz, vd, vs);
    } else {
      vDiffuse = vd;
      vSpecular = vs;
    }
  }
  vSpecular.a = 0.0;
  vFlatDiffuse = vDiffuse;
  vFlatSpecular = vSpecular;
  vTexCoord = aTexCoord;
}
)";

// Sample fetches by integer index, so the GL texture's wrap mode does not choose the texel;
// Address does. Mirroring with n = 4, index 5 has period 8 and reads 8 - 1 - 5 = 2. FloorToInt
// clamps first because converting a float outside the int range is undefined. Op may return values
// outside 0..1, which main clamps. DOTPRODUCT3 also fills alpha, but the alpha stage then
// overwrites it. The alpha test compares integers 0..255, so alpha 0.5 tests as 128; a 5-bit
// channel at 0.5 is written as 16 / 31.
const char kFragmentShader[] = R"(
smooth in vec4 vDiffuse;
smooth in vec4 vSpecular;
smooth in vec2 vTexCoord;
flat in vec4 vFlatDiffuse;
flat in vec4 vFlatSpecular;

uniform bool uFlat;
uniform sampler2D uTexture;  // level 0, texel bytes B, G, R, A
uniform ivec2 uTextureSize;
uniform bool uSampleTexture;
uniform bool uTextureAlpha;  // false: the format has none, alpha reads 1
uniform ivec2 uAddress;      // D3DTADDRESS_* for u and v
uniform vec4 uBorder;
uniform ivec4 uColorOp;      // op, arg0, arg1, arg2
uniform ivec4 uAlphaOp;
uniform bool uColorFromDiffuse;
uniform bool uAlphaFromDiffuse;
uniform vec4 uTFactor;
uniform vec4 uConstant;
uniform bool uSpecularAdd;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform int uAlphaRef;
uniform vec3 uLevels;  // 31, 63, 31 for a 5:6:5 target, else 255

out vec4 oColor;

vec4 gDiffuse, gSpecular, gTexture;

// Texel index i of n (D3DTADDRESS_*); -1 for the border colour.
int Address(int i, int n, int mode) {
  if (i >= 0 && i < n) return i;
  if (mode == 3) return i < 0 ? 0 : n - 1;  // clamp
  if (mode == 4) return -1;                  // border
  if (mode == 2) {                           // mirror
    int period = 2 * n;
    int m = i % period;
    if (m < 0) m += period;
    return m < n ? m : period - 1 - m;
  }
  if (mode == 5) {  // mirror once
    int m = i < 0 ? -(i + 1) : i;
    return m < n ? m : n - 1;
  }
  int m = i % n;  // wrap
  if (m < 0) m += n;
  return m;
}

int FloorToInt(float f) { return int(floor(clamp(f, -1073741824.0, 1073741824.0))); }

vec4 Sample(vec2 uv) {
  int x = Address(FloorToInt(uv.x * float(uTextureSize.x)), uTextureSize.x, uAddress.x);
  int y = Address(FloorToInt(uv.y * float(uTextureSize.y)), uTextureSize.y, uAddress.y);
  if (x < 0 || y < 0) return uBorder;
  vec4 t = texelFetch(uTexture, ivec2(x, y), 0).zyxw;
  if (!uTextureAlpha) t.a = 1.0;
  return t;
}

vec4 Arg(int arg) {
  int select = arg & 15;
  vec4 c = vec4(0.0);
  if (select == 0 || select == 1) c = gDiffuse;  // stage 0: CURRENT is the diffuse colour
  else if (select == 2) c = gTexture;
  else if (select == 3) c = uTFactor;
  else if (select == 4) c = gSpecular;
  else if (select == 6) c = uConstant;
  if ((arg & 32) != 0) c = vec4(c.a);
  if ((arg & 16) != 0) c = vec4(1.0) - c;
  return c;
}

vec4 Op(int op, vec4 x0, vec4 x1, vec4 x2) {
  if (op == 2) return x1;
  if (op == 3) return x2;
  if (op == 4) return x1 * x2;
  if (op == 5) return 2.0 * (x1 * x2);
  if (op == 6) return 4.0 * (x1 * x2);
  if (op == 7) return x1 + x2;
  if (op == 8) return x1 + x2 - 0.5;
  if (op == 9) return 2.0 * (x1 + x2 - 0.5);
  if (op == 10) return x1 - x2;
  if (op == 11) return x1 + x2 * (1.0 - x1);
  if (op == 12 || op == 16) return x1 * gDiffuse.a + x2 * (1.0 - gDiffuse.a);
  if (op == 13) return x1 * gTexture.a + x2 * (1.0 - gTexture.a);
  if (op == 14) return x1 * uTFactor.a + x2 * (1.0 - uTFactor.a);
  if (op == 15) return x1 + x2 * (1.0 - gTexture.a);
  if (op == 25) return x0 + x1 * x2;
  if (op == 26) return x0 * x1 + (vec4(1.0) - x0) * x2;
  return x1;
}

bool Compare(int func, int value, int ref) {
  if (func == 1) return false;
  if (func == 2) return value < ref;
  if (func == 3) return value == ref;
  if (func == 4) return value <= ref;
  if (func == 5) return value > ref;
  if (func == 6) return value != ref;
  if (func == 7) return value >= ref;
  return true;
}

void main() {
  if (uFlat) {
    gDiffuse = vFlatDiffuse;
    gSpecular = vFlatSpecular;
  } else {
    gDiffuse = clamp(vDiffuse, 0.0, 1.0);
    gSpecular = vec4(clamp(vSpecular.rgb, 0.0, 1.0), 0.0);
  }
  gTexture = uSampleTexture ? Sample(vTexCoord) : vec4(0.0);

  vec4 c;
  if (uColorFromDiffuse) {
    c = gDiffuse;
  } else if (uColorOp.x == 24) {  // DOTPRODUCT3, replicated to every channel
    vec3 a1 = Arg(uColorOp.z).rgb - 0.5, a2 = Arg(uColorOp.w).rgb - 0.5;
    c = vec4(clamp(4.0 * dot(a1, a2), 0.0, 1.0));
  } else {
    c = clamp(Op(uColorOp.x, Arg(uColorOp.y), Arg(uColorOp.z), Arg(uColorOp.w)), 0.0, 1.0);
  }
  if (uAlphaFromDiffuse) {
    c.a = gDiffuse.a;
  } else {
    c.a = clamp(Op(uAlphaOp.x, vec4(Arg(uAlphaOp.y).a), vec4(Arg(uAlphaOp.z).a),
                   vec4(Arg(uAlphaOp.w).a)).a, 0.0, 1.0);
  }
  if (uSpecularAdd) c.rgb = clamp(c.rgb + gSpecular.rgb, 0.0, 1.0);
  if (uAlphaTest && !Compare(uAlphaFunc, int(c.a * 255.0 + 0.5), uAlphaRef)) discard;
  // Round to the target's levels here: the driver's own conversion may truncate.
  c.rgb = floor(c.rgb * uLevels + 0.5) / uLevels;
  c.a = floor(c.a * 255.0 + 0.5) / 255.0;
  oColor = c;
}
)";

// Returns a shader object the caller has to delete, or 0 with the driver's message in log. Nothing
// is left allocated on failure.
GLuint Compile(const Functions& f, bool es, GLenum type, const char* body, char* log, int logSize) {
  GLuint shader = f.CreateShader(type);
  // GL joins the strings in array order, and #version must come before any other statement, so the
  // version part goes first. This lets both kinds of context share one body.
  const char* parts[2] = {es ? kVersionEs : kVersionGl, body};
  // The null length array tells GL that both strings are null-terminated.
  f.ShaderSource(shader, 2, parts, nullptr);
  f.CompileShader(shader);
  GLint ok = 0;
  f.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // The log belongs to the shader object, so it is copied out before the object is deleted.
  if (!ok) {
    f.GetShaderInfoLog(shader, logSize, nullptr, log);
    f.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Needs the context that f was loaded from to be current. When a shader fails to compile, *p is
// untouched; when linking fails, its id is 0 and the locations are not written. They may therefore
// be used only after a true return. The program is not bound here: the caller has to do that
// before setting uniforms.
bool BuildProgram(const Functions& f, bool es, Program* p, char* log, int logSize) {
  // Starts log as an empty string, so it can be printed even when the driver supplies no message.
  // The guard allows a logSize of 0.
  if (logSize > 0) log[0] = 0;
  GLuint vs = Compile(f, es, GL_VERTEX_SHADER, kVertexShader, log, logSize);
  if (!vs) return false;
  GLuint fs = Compile(f, es, GL_FRAGMENT_SHADER, kFragmentShader, log, logSize);
  // The vertex shader has no program to own it yet, so it has to be deleted by hand on this path.
  if (!fs) {
    f.DeleteShader(vs);
    return false;
  }
  p->id = f.CreateProgram();
  f.AttachShader(p->id, vs);
  f.AttachShader(p->id, fs);
  f.LinkProgram(p->id);
  // Deleting an attached shader only marks it. GL frees it when the program is deleted, so neither
  // the failure path below nor the owner of the program has to keep track of the two shaders.
  f.DeleteShader(vs);
  f.DeleteShader(fs);
  GLint ok = 0;
  f.GetProgramiv(p->id, GL_LINK_STATUS, &ok);
  if (!ok) {
    // As in Compile, the message has to be read before the object that holds it goes away.
    f.GetProgramInfoLog(p->id, logSize, nullptr, log);
    f.DeleteProgram(p->id);
    // Clears the deleted name, so that the id cannot be taken for a live program.
    p->id = 0;
    return false;
  }
  // Locations are fixed by a successful link, so the lookups come after the check above. A name
  // that is misspelled, or whose uniform the compiler removed as unused, gives -1, and GL silently
  // ignores uploads to -1. A typo here therefore shows up as a wrong picture, not as an error.
  auto at = [&](const char* name) { return f.GetUniformLocation(p->id, name); };
  p->worldView = at("uWorldView");
  p->projection = at("uProjection");
  p->normalMatrix = at("uNormalMatrix");
  p->pretransformed = at("uPretransformed");
  p->viewport = at("uViewport");
  p->lighting = at("uLighting");
  p->hasNormal = at("uHasNormal");
  p->normalize = at("uNormalize");
  p->specularEnable = at("uSpecularEnable");
  p->localViewer = at("uLocalViewer");
  p->lightCount = at("uLightCount");
  // For an array, the plain name gives the location of element 0; one upload with a count can then
  // fill the following elements.
  p->lightType = at("uLightType");
  p->lightPosition = at("uLightPosition");
  p->lightToLight = at("uLightToLight");
  p->lightSpotDir = at("uLightSpotDir");
  p->lightRange = at("uLightRange");
  p->lightAtt = at("uLightAtt");
  p->lightSpot = at("uLightSpot");
  p->lightDiffuse = at("uLightDiffuse");
  p->lightSpecular = at("uLightSpecular");
  p->lightAmbient = at("uLightAmbient");
  p->globalAmbient = at("uGlobalAmbient");
  p->matDiffuse = at("uMatDiffuse");
  p->matAmbient = at("uMatAmbient");
  p->matSpecular = at("uMatSpecular");
  p->matEmissive = at("uMatEmissive");
  p->power = at("uPower");
  p->sources = at("uSources");
  p->flat = at("uFlat");
  // A sampler uniform takes the number of a texture unit, not a texture's id. It is 0 after
  // linking until it is set.
  p->texture = at("uTexture");
  p->textureSize = at("uTextureSize");
  p->sampleTexture = at("uSampleTexture");
  p->textureAlpha = at("uTextureAlpha");
  p->address = at("uAddress");
  p->border = at("uBorder");
  p->colorOp = at("uColorOp");
  p->alphaOp = at("uAlphaOp");
  p->colorFromDiffuse = at("uColorFromDiffuse");
  p->alphaFromDiffuse = at("uAlphaFromDiffuse");
  p->tfactor = at("uTFactor");
  p->constant = at("uConstant");
  p->specularAdd = at("uSpecularAdd");
  p->alphaTest = at("uAlphaTest");
  p->alphaFunc = at("uAlphaFunc");
  p->alphaRef = at("uAlphaRef");
  // The fragment shader divides by these levels, so each component must be non-zero.
  p->levels = at("uLevels");
  return true;
}

}  // namespace gl
