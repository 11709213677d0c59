/*
 * Turns call arguments and results into short text for the trace. The public functions each build
 * one string, sending floating-point fields through AppendFloat so that numbers look the same
 * everywhere. Those taking a pointer accept null and, apart from PointerText's "set" for the rest,
 * print "NULL" for it before reading any field.
 */
#include "TraceText.h"

#include <stdio.h>

namespace d3d9 {
namespace {

// %g keeps integers short (5, not 5.000000) and stays exact enough to tell values apart.
void AppendFloat(std::string* out, float v) {
  // Six significant digits keep even "-1.17549e-38" well inside the buffer; 1234567 comes out as
  // 1.23457e+06.
  char buf[32];
  snprintf(buf, sizeof buf, "%g", double(v));
  *out += buf;
}

void AppendColour(std::string* out, const D3DCOLORVALUE& c) {
  AppendFloat(out, c.r);
  *out += ',';
  AppendFloat(out, c.g);
  *out += ',';
  AppendFloat(out, c.b);
  *out += ',';
  AppendFloat(out, c.a);
}

void AppendVector(std::string* out, const D3DVECTOR& v) {
  AppendFloat(out, v.x);
  *out += ',';
  AppendFloat(out, v.y);
  *out += ',';
  AppendFloat(out, v.z);
}

}  // namespace

std::string HandleText(const void* handle) {
  if (!handle) return "NULL";
  char buf[32];
  // Widening to long long lets one format serve 32-bit and 64-bit pointers; the longest text is 18
  // characters plus the terminator.
  snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)(uintptr_t)handle);
  return buf;
}

const char* PointerText(const void* p) { return p ? "set" : "NULL"; }

std::string MatrixText(const D3DMATRIX* m) {
  if (!m) return "NULL";
  std::string out = "[";
  // Values are separated by spaces and rows by semicolons, with neither after the last one. In
  // Direct3D's row-vector layout a translation shows up in the fourth row.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      AppendFloat(&out, m->m[r][c]);
      if (c < 3) out += ' ';
    }
    if (r < 3) out += "; ";
  }
  out += ']';
  return out;
}

std::string MaterialText(const D3DMATERIAL9* m) {
  if (!m) return "NULL";
  std::string out = "{d ";
  AppendColour(&out, m->Diffuse);
  out += " a ";
  AppendColour(&out, m->Ambient);
  out += " s ";
  AppendColour(&out, m->Specular);
  out += " e ";
  AppendColour(&out, m->Emissive);
  out += " p ";
  AppendFloat(&out, m->Power);
  out += '}';
  return out;
}

// Specular comes before ambient here, the reverse of MaterialText; the letters tell them apart.
std::string LightText(const D3DLIGHT9* l) {
  if (!l) return "NULL";
  std::string out = "{type " + std::to_string(unsigned(l->Type)) + " d ";
  AppendColour(&out, l->Diffuse);
  out += " s ";
  AppendColour(&out, l->Specular);
  out += " a ";
  AppendColour(&out, l->Ambient);
  out += " pos ";
  AppendVector(&out, l->Position);
  out += " dir ";
  AppendVector(&out, l->Direction);
  out += " range ";
  AppendFloat(&out, l->Range);
  out += " falloff ";
  AppendFloat(&out, l->Falloff);
  out += " att ";
  AppendFloat(&out, l->Attenuation0);
  out += ',';
  AppendFloat(&out, l->Attenuation1);
  out += ',';
  AppendFloat(&out, l->Attenuation2);
  out += " theta ";
  AppendFloat(&out, l->Theta);
  out += " phi ";
  AppendFloat(&out, l->Phi);
  out += '}';
  return out;
}

std::string PresentParamsText(const D3DPRESENT_PARAMETERS* pp) {
  if (!pp) return "NULL";
  char buf[256];
  // Eleven numbers of at most 11 characters plus the labels fit in 256 bytes. The multisample
  // settings and the device window are not printed.
  snprintf(buf, sizeof buf,
           "{%ux%u fmt %u count %u swap %u windowed %d autods %d dsfmt %u flags %u rate %u "
           "interval %u}",
           pp->BackBufferWidth, pp->BackBufferHeight, unsigned(pp->BackBufferFormat),
           pp->BackBufferCount, unsigned(pp->SwapEffect), pp->Windowed,
           pp->EnableAutoDepthStencil, unsigned(pp->AutoDepthStencilFormat), unsigned(pp->Flags),
           pp->FullScreen_RefreshRateInHz, pp->PresentationInterval);
  return buf;
}

std::string RectsText(DWORD count, const D3DRECT* rects) {
  if (!rects) return "NULL";
  std::string out = "[";
  // A bad count must not make the trace read far past the caller's array.
  const DWORD shown = count < 16 ? count : 16;
  // With a count of 20, sixteen rectangles are printed and " ..." marks the rest; a count of 0
  // with a non-null array gives "[]".
  for (DWORD i = 0; i < shown; ++i) {
    char buf[64];
    snprintf(buf, sizeof buf, "%s%d,%d,%d,%d", i ? " " : "", int(rects[i].x1), int(rects[i].y1),
             int(rects[i].x2), int(rects[i].y2));
    out += buf;
  }
  if (shown < count) out += " ...";
  out += ']';
  return out;
}

std::string ViewportText(const D3DVIEWPORT9* vp) {
  if (!vp) return "NULL";
  std::string out = "{" + std::to_string(vp->X) + "," + std::to_string(vp->Y) + " " +
                    std::to_string(vp->Width) + "x" + std::to_string(vp->Height) + " z ";
  AppendFloat(&out, vp->MinZ);
  out += "..";
  AppendFloat(&out, vp->MaxZ);
  out += '}';
  return out;
}

std::string ResultText(HRESULT hr) {
  // Only D3D_OK is silent, so another success code such as S_FALSE still prints, as " ->
  // 0x00000001". The leading space lets callers put the text straight after the closing bracket.
  if (hr == D3D_OK) return "";
  char buf[32];
  snprintf(buf, sizeof buf, " -> 0x%08x", unsigned(hr));
  return buf;
}

}  // namespace d3d9
