// meshinfo: loads .x files the way the program does and prints what D3DX made of each.
//
//   meshinfo FILE...
//
// The current folder is the working directory the texture names resolve against, as for the
// program. One line per file:
//   FILE: vertices=V faces=F materials=M subsets=S fvf=0xHEX textures=LOADED/NAMED
// where subsets counts the attribute table after OptimizeInplace(ATTRSORT), NAMED the materials
// that name a texture and LOADED those D3DXCreateTextureFromFileA could create. A file that does
// not load prints `FILE: error NAME (0xHEX)`; the exit code is then 1.
//
// Runs on the headless host: a hidden window and a windowed device, nothing shown.
#include <stdio.h>

#include <vector>

#include <d3dx9.h>
#include <windows.h>

namespace {

const char* ErrorName(HRESULT hr) {
  switch (hr) {
    case D3DXERR_INVALIDDATA: return "D3DXERR_INVALIDDATA";
    case D3DXERR_LOADEDMESHASNODATA: return "D3DXERR_LOADEDMESHASNODATA";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    case D3DERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case E_FAIL: return "E_FAIL";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_INVALIDARG: return "E_INVALIDARG";
    default: return "HRESULT";
  }
}

IDirect3DDevice9* CreateDevice() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "meshinfo";
  if (!RegisterClassExA(&wc)) return nullptr;
  HWND window = CreateWindowExA(0, "meshinfo", "meshinfo", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (window == nullptr) return nullptr;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (d3d == nullptr) return nullptr;
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               &device))) {
    device = nullptr;
  }
  d3d->Release();
  return device;
}

// Prints the file's line; false when it did not load.
bool Describe(IDirect3DDevice9* device, const char* file) {
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materialBuffer = nullptr;
  DWORD numMaterials = 0;
  HRESULT hr = D3DXLoadMeshFromXA(file, D3DXMESH_SYSTEMMEM, device, nullptr, &materialBuffer, nullptr,
                                  &numMaterials, &mesh);
  if (SUCCEEDED(hr)) hr = mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) {
    printf("%s: error %s (0x%08X)\n", file, ErrorName(hr), unsigned(hr));
    if (mesh) mesh->Release();
    if (materialBuffer) materialBuffer->Release();
    return false;
  }
  DWORD subsets = 0;
  mesh->GetAttributeTable(nullptr, &subsets);
  const D3DXMATERIAL* materials = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
  unsigned named = 0, loaded = 0;
  for (DWORD i = 0; i < numMaterials; ++i) {
    if (materials[i].pTextureFilename == nullptr) continue;
    ++named;
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileA(device, materials[i].pTextureFilename, &texture))) {
      ++loaded;
      texture->Release();
    }
  }
  printf("%s: vertices=%u faces=%u materials=%u subsets=%u fvf=0x%X textures=%u/%u\n", file,
         unsigned(mesh->GetNumVertices()), unsigned(mesh->GetNumFaces()), unsigned(numMaterials), unsigned(subsets),
         unsigned(mesh->GetFVF()), loaded, named);
  materialBuffer->Release();
  mesh->Release();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: meshinfo FILE...\n");
    return 2;
  }
  IDirect3DDevice9* device = CreateDevice();
  if (device == nullptr) {
    fprintf(stderr, "meshinfo: no Direct3D device\n");
    return 2;
  }
  bool allLoaded = true;
  for (int i = 1; i < argc; ++i) {
    if (!Describe(device, argv[i])) allLoaded = false;
    fflush(stdout);
  }
  device->Release();
  return allLoaded ? 0 : 1;
}
