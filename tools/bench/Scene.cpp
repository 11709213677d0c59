// Loading the bench scenes the way the program loads its objects (Objects.cpp LoadObject):
// D3DXLoadMeshFromXA with D3DXMESH_SYSTEMMEM, ambient = diffuse, D3DXCreateTextureFromFileA per
// material, OptimizeInplace(ATTRSORT).
#include "Scene.h"

#include <math.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "common/pixelformat.h"

namespace bench {
namespace {

// The test-data knot is positions only. Lit and textured it needs normals and texture
// coordinates, so the bench rebuilds it with both and gives its one material this texture.
const char kKnotTexture[] = "tiger.bmp";

// Radius, in world units, of the bounding sphere of the fitted knot and dwarf: the eye is 5 from
// the centre with a 45 degree field of view, so 2 fills the height of the view.
constexpr float kFitRadius = 2.0f;

// The centre is that of the axis-aligned box, not of the smallest enclosing sphere, and radius
// reaches from it to the farthest vertex. A mesh without vertices keeps the zero defaults.
struct Bounds {
  D3DXVECTOR3 centre{0, 0, 0};
  float radius = 0;
};

// Takes two passes, as the distances need the finished box centre. It reads the copy that CopyMesh
// fills, so it must run after LoadObject. With vertices at (0,0,0) and (4,0,0), the centre is
// (2,0,0) and the radius 2.
Bounds MeshBounds(const Object& o) {
  Bounds b;
  const size_t n = o.stride ? o.vertices.size() / o.stride : 0;
  if (n == 0) return b;
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < n; ++i) {
    float p[3];
    // Each vertex starts with its position, whatever else the stride holds. The buffer is plain
    // bytes, so the floats are copied out rather than read through a cast pointer.
    memcpy(p, o.vertices.data() + i * o.stride, sizeof p);
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  b.centre = D3DXVECTOR3((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
  for (size_t i = 0; i < n; ++i) {
    float p[3];
    memcpy(p, o.vertices.data() + i * o.stride, sizeof p);
    const float dx = p[0] - b.centre.x, dy = p[1] - b.centre.y, dz = p[2] - b.centre.z;
    b.radius = std::max(b.radius, sqrtf(dx * dx + dy * dy + dz * dz));
  }
  return b;
}

// Scale so the bounding sphere has kFitRadius, then move its centre to the point the camera
// looks at, (0,1,0): the program's world matrix order, scale before translation.
D3DXMATRIX FitWorld(const Object& o) {
  const Bounds b = MeshBounds(o);
  // A radius of 0 (no vertices, or all at one point) would divide by zero, so such a mesh keeps
  // its size.
  const float s = b.radius > 0 ? kFitRadius / b.radius : 1.0f;
  D3DXMATRIX scale, move, world;
  D3DXMatrixScaling(&scale, s, s, s);
  // The move follows the scaling, so it has to undo the scaled centre. With radius 4 and centre x
  // 6, s is 0.5 and the move is -3: a vertex at x 6 goes to 3, then to 0.
  D3DXMatrixTranslation(&move, -s * b.centre.x, 1.0f - s * b.centre.y, -s * b.centre.z);
  D3DXMatrixMultiply(&world, &scale, &move);
  return world;
}

// Positions-only mesh -> the same triangles with smooth normals (area-weighted face normals,
// the first two edges crossed as in a left-handed clockwise front face) and spherical texture
// coordinates around the bounding centre.
HRESULT AddNormalsAndUv(IDirect3DDevice9* device, ID3DXMesh** mesh) {
  // *mesh is replaced only at the very end. On every failure the caller still owns the untouched
  // source mesh.
  ID3DXMesh* src = *mesh;
  const DWORD nv = src->GetNumVertices(), nf = src->GetNumFaces();
  const DWORD srcStride = src->GetNumBytesPerVertex();
  const bool is32 = (src->GetOptions() & D3DXMESH_32BIT) != 0;
  if (srcStride < 12) return E_FAIL;

  // Positions and indices are copied out first, so the source is unlocked again before the new
  // mesh is made. Indices are widened to 32 bits here, whichever width the source has.
  std::vector<D3DXVECTOR3> pos(nv);
  std::vector<DWORD> idx(size_t(nf) * 3);
  void* data = nullptr;
  if (FAILED(src->LockVertexBuffer(0, &data))) return E_FAIL;
  for (DWORD i = 0; i < nv; ++i) memcpy(&pos[i], static_cast<uint8_t*>(data) + size_t(i) * srcStride, 12);
  src->UnlockVertexBuffer();
  if (FAILED(src->LockIndexBuffer(0, &data))) return E_FAIL;
  for (size_t i = 0; i < idx.size(); ++i)
    idx[i] = is32 ? static_cast<uint32_t*>(data)[i] : static_cast<uint16_t*>(data)[i];
  src->UnlockIndexBuffer();

  std::vector<D3DXVECTOR3> nrm(nv, D3DXVECTOR3(0, 0, 0));
  for (DWORD f = 0; f < nf; ++f) {
    const DWORD a = idx[f * 3], b = idx[f * 3 + 1], c = idx[f * 3 + 2];
    // An index past the vertex count would read and write outside pos and nrm below.
    if (a >= nv || b >= nv || c >= nv) return E_FAIL;
    D3DXVECTOR3 e1 = pos[b] - pos[a], e2 = pos[c] - pos[a], n;
    D3DXVec3Cross(&n, &e1, &e2);
    // The cross product is left unnormalised because its length is twice the triangle's area. That
    // is what weights the sum: legs of 2 and 3 at a right angle add a vector of length 6.
    nrm[a] += n;
    nrm[b] += n;
    nrm[c] += n;
  }
  D3DXVECTOR3 lo = pos[0], hi = pos[0];
  for (const D3DXVECTOR3& p : pos) {
    lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
  }
  const D3DXVECTOR3 centre = (lo + hi) * 0.5f;

  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  ID3DXMesh* out = nullptr;
  HRESULT hr = D3DXCreateMeshFVF(nf, nv, D3DXMESH_SYSTEMMEM | (is32 ? D3DXMESH_32BIT : 0), fvf, device, &out);
  if (FAILED(hr)) return hr;
  // Must match the FVF above field for field: position, normal, one texture coordinate pair, 32
  // bytes in all.
  struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  if (FAILED(out->LockVertexBuffer(0, &data))) {
    out->Release();
    return E_FAIL;
  }
  Vertex* v = static_cast<Vertex*>(data);
  for (DWORD i = 0; i < nv; ++i) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &nrm[i]);
    const D3DXVECTOR3 d = pos[i] - centre;
    const float r = D3DXVec3Length(&d);
    const float kPi = 3.14159265f;
    // u is the angle around the y axis moved from -pi..pi to 0..1, and v runs from 0 at the top to
    // 1 at the bottom. For d = (1,0,0) both are 0.5. The clamp keeps a quotient rounded just past
    // 1 from making acosf return NaN, and a vertex on the centre itself takes v = 0.5.
    v[i] = {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, atan2f(d.z, d.x) / (2 * kPi) + 0.5f,
            r > 0 ? acosf(std::max(-1.0f, std::min(1.0f, d.y / r))) / kPi : 0.5f};
  }
  out->UnlockVertexBuffer();
  if (FAILED(out->LockIndexBuffer(0, &data))) {
    out->Release();
    return E_FAIL;
  }
  // The vertex order and count are unchanged, so the indices carry over as they are, and the new
  // mesh has the source's index width, so narrowing loses nothing.
  for (size_t i = 0; i < idx.size(); ++i) {
    if (is32)
      static_cast<uint32_t*>(data)[i] = idx[i];
    else
      static_cast<uint16_t*>(data)[i] = uint16_t(idx[i]);
  }
  out->UnlockIndexBuffer();
  src->Release();
  *mesh = out;
  return D3D_OK;
}

// Rows in the locked surface are Pitch bytes apart, while the copy is packed at width * 4. The
// texture is unlocked whether or not decoding succeeded.
bool CopyTexels(IDirect3DTexture9* texture, Texels* out) {
  D3DSURFACE_DESC desc;
  if (FAILED(texture->GetLevelDesc(0, &desc))) return false;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
  out->width = int(desc.Width);
  out->height = int(desc.Height);
  out->argb.assign(size_t(desc.Width) * desc.Height, 0);
  const bool ok = pixel::DecodeSurface(uint32_t(desc.Format), static_cast<const uint8_t*>(locked.pBits),
                                       uint32_t(locked.Pitch), desc.Width, desc.Height, out->argb.data(),
                                       desc.Width * 4);
  texture->UnlockRect(0);
  return ok;
}

// The peer's copy of the optimised mesh.
bool CopyMesh(Object* o) {
  // Has to follow the attribute sort, which reorders the faces and builds the table read at the
  // end. An earlier copy would not match what DrawSubset draws.
  ID3DXMesh* m = o->mesh;
  o->fvf = m->GetFVF();
  o->stride = m->GetNumBytesPerVertex();
  o->index32 = (m->GetOptions() & D3DXMESH_32BIT) != 0;
  void* data = nullptr;
  if (FAILED(m->LockVertexBuffer(0, &data))) return false;
  o->vertices.resize(size_t(m->GetNumVertices()) * o->stride);
  if (data != nullptr && !o->vertices.empty()) memcpy(o->vertices.data(), data, o->vertices.size());
  m->UnlockVertexBuffer();
  if (data == nullptr) return false;
  if (FAILED(m->LockIndexBuffer(0, &data))) return false;
  o->indices.resize(size_t(m->GetNumFaces()) * 3 * (o->index32 ? 4 : 2));
  if (data != nullptr && !o->indices.empty()) memcpy(o->indices.data(), data, o->indices.size());
  m->UnlockIndexBuffer();
  if (data == nullptr) return false;
  DWORD n = 0;
  // The first call only asks for the number of ranges, the second fills them in.
  if (FAILED(m->GetAttributeTable(nullptr, &n))) return false;
  o->ranges.resize(n);
  if (n && FAILED(m->GetAttributeTable(o->ranges.data(), &n))) return false;
  return true;
}

// On failure, whatever was already created stays in *o, and LoadScene frees it through
// ReleaseScene. Only the material buffer is released here.
bool LoadObject(IDirect3DDevice9* device, const char* file, const char* textureOverride, Object* o,
                std::string* error) {
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  HRESULT hr = D3DXLoadMeshFromXA(file, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr, &count, &o->mesh);
  if (FAILED(hr)) {
    o->mesh = nullptr;
    *error = std::string("D3DXLoadMeshFromXA failed on ") + file;
    return false;
  }
  if (!(o->mesh->GetFVF() & D3DFVF_NORMAL) && FAILED(AddNormalsAndUv(device, &o->mesh))) {
    if (materials) materials->Release();
    *error = std::string("cannot add normals to ") + file;
    return false;
  }
  if (materials != nullptr) {
    const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    for (DWORD i = 0; i < count; ++i) {
      D3DMATERIAL9 mat = m[i].MatD3D;
      mat.Ambient = mat.Diffuse;
      o->materials.push_back(mat);
      const char* name = textureOverride ? textureOverride : m[i].pTextureFilename;
      IDirect3DTexture9* texture = nullptr;
      // A missing or unreadable texture file is not an error: the material gets a null texture and
      // empty texels.
      if (name == nullptr || FAILED(D3DXCreateTextureFromFileA(device, name, &texture))) texture = nullptr;
      // Stored before CopyTexels can fail, so that ReleaseScene finds it. One entry is pushed per
      // material even when null, which keeps materials, textures and texels in step by index.
      o->textures.push_back(texture);
      o->texels.emplace_back();
      if (texture != nullptr && !CopyTexels(texture, &o->texels.back())) {
        materials->Release();
        *error = std::string("cannot read a texture of ") + file;
        return false;
      }
    }
    // The texture file names point into this buffer, so it must outlive the loop.
    materials->Release();
  }
  if (FAILED(o->mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr)) || !CopyMesh(o)) {
    *error = std::string("cannot prepare the mesh of ") + file;
    return false;
  }
  return true;
}

}  // namespace

size_t Scene::Triangles() const {
  size_t n = 0;
  for (const Object& o : objects) n += o.mesh ? o.mesh->GetNumFaces() : 0;
  return n;
}

// The bench builds its figure names from these, such as frame_Dwarf_640x512, and a child process
// finds its figure by that name.
const char* SceneName(SceneKind kind) {
  switch (kind) {
    case SceneKind::Demo: return "demo";
    case SceneKind::Knot: return "knot";
    default: return "Dwarf";
  }
}

// Expects a scene without objects, since LoadObject appends to an object's lists. The working
// directory changes for the whole process and is not restored, so relative paths used later
// resolve against the scene's folder.
bool LoadScene(SceneKind kind, IDirect3DDevice9* device, const std::string& demoDir, const std::string& testDataDir,
               Scene* scene, std::string* error) {
  scene->name = SceneName(kind);
  const std::string& dir = kind == SceneKind::Demo ? demoDir : testDataDir;
  if (chdir(dir.c_str()) != 0) {
    *error = "cannot enter " + dir;
    return false;
  }
  struct Model {
    const char* file;
    const char* texture;
  };
  // The program's three objects, in its slot order.
  static const Model kDemo[] = {{"Object\\QuillastrovenObject.x", nullptr},
                                {"Object\\QuillastrovenObject_1.x", nullptr},
                                {"Object\\QuillastrovenLand.x", nullptr}};
  static const Model kKnot[] = {{"knot.x", kKnotTexture}};
  static const Model kDwarf[] = {{"Dwarf.x", nullptr}};
  const Model* models = kind == SceneKind::Demo ? kDemo : kind == SceneKind::Knot ? kKnot : kDwarf;
  // Must equal the length of the table chosen above.
  const size_t count = kind == SceneKind::Demo ? 3 : 1;

  // Sized once before loading, so an object that fails and those after it still exist with null
  // meshes, which ReleaseScene skips.
  scene->objects.resize(count);
  for (size_t i = 0; i < count; ++i) {
    Object& o = scene->objects[i];
    if (!LoadObject(device, models[i].file, models[i].texture, &o, error)) {
      ReleaseScene(scene);
      return false;
    }
    // The program's SetBallMatrix(0, 0, 0, 0, 0, 5, 5, 5) for its own scene.
    if (kind == SceneKind::Demo)
      D3DXMatrixScaling(&o.world, 5, 5, 5);
    else
      o.world = FitWorld(o);
  }
  return true;
}

// Object has no destructor that releases its mesh and textures, so each loaded scene needs this
// call. Calling it on an empty or partly loaded scene, or twice, does no harm.
void ReleaseScene(Scene* scene) {
  for (Object& o : scene->objects) {
    for (IDirect3DTexture9* t : o.textures)
      if (t) t->Release();
    o.textures.clear();
    if (o.mesh) o.mesh->Release();
    o.mesh = nullptr;
  }
  scene->objects.clear();
}

}  // namespace bench
