// meshinfo: loads .x files the way the program does and prints what D3DX made of each.
//
//   meshinfo FILE...
//
// A FILE may be any path. The current folder is the working directory the texture names resolve
// against, as for the program. One line per file:
//   FILE: vertices=V faces=F materials=M subsets=S fvf=0xHEX textures=LOADED/NAMED [missing=A,B]
// where subsets counts the attribute table after OptimizeInplace(ATTRSORT), NAMED the materials
// that name a texture, LOADED those D3DXCreateTextureFromFileA could create and missing the names
// (each once) it could not. A file that does not load prints `FILE: error NAME (0xHEX)`; the
// exit code is then 1.
//
// Runs on the headless host: a hidden window and a windowed device, nothing shown.
#include <stdio.h>

#include <string.h>

#include <string>
#include <vector>

#include <d3dx9.h>
#include <windows.h>

#include "common/ErrorName.h"

namespace {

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
    printf("%s: error %s (0x%08X)\n", file, tools::ErrorName(hr), unsigned(hr));
    if (mesh) mesh->Release();
    if (materialBuffer) materialBuffer->Release();
    return false;
  }
  DWORD subsets = 0;
  mesh->GetAttributeTable(nullptr, &subsets);
  const D3DXMATERIAL* materials = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
  unsigned named = 0, loaded = 0;
  std::vector<std::string> missing;
  for (DWORD i = 0; i < numMaterials; ++i) {
    const char* name = materials[i].pTextureFilename;
    if (name == nullptr) continue;
    ++named;
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileA(device, name, &texture))) {
      ++loaded;
      texture->Release();
    } else {
      bool listed = false;
      for (const std::string& m : missing) listed = listed || m == name;
      if (!listed) missing.push_back(name);
    }
  }
  std::string missingList;
  for (const std::string& m : missing) missingList += (missingList.empty() ? " missing=" : ",") + m;
  printf("%s: vertices=%u faces=%u materials=%u subsets=%u fvf=0x%X textures=%u/%u%s\n", file,
         unsigned(mesh->GetNumVertices()), unsigned(mesh->GetNumFaces()), unsigned(numMaterials), unsigned(subsets),
         unsigned(mesh->GetFVF()), loaded, named, missingList.c_str());
  materialBuffer->Release();
  mesh->Release();
  return true;
}

}  // namespace

const char kUsage[] =
    "usage: meshinfo FILE...\n"
    "  Loads each .x file as the program does (textures relative to the current folder) and prints\n"
    "  FILE: vertices=V faces=F materials=M subsets=S fvf=0xHEX textures=LOADED/NAMED [missing=NAME,...]\n"
    "  or FILE: error NAME (0xHEX); the exit code is 1 when a file did not load. `--` ends the options.\n";

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && strcmp(argv[1], "--") == 0) {
    first = 2;
  } else if (argc > 1 && argv[1][0] == '-' && argv[1][1] != '\0') {
    fprintf(stderr, "meshinfo: unknown option %s\n%s", argv[1], kUsage);
    return 2;
  }
  if (argc <= first) {
    fputs(kUsage, stderr);
    return 2;
  }
  IDirect3DDevice9* device = CreateDevice();
  if (device == nullptr) {
    fprintf(stderr, "meshinfo: no Direct3D device\n");
    return 2;
  }
  bool allLoaded = true;
  for (int i = first; i < argc; ++i) {
    if (!Describe(device, argv[i])) allLoaded = false;
    fflush(stdout);
  }
  device->Release();
  return allLoaded ? 0 : 1;
}
