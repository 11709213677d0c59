// D3DXCreateTextureFromFileA / InMemory and D3DXGetImageInfoFromFileA: an image file decoded by
// the image module into a mip chain, copied into a managed-pool texture level by level.
//
// With the default arguments these loaders stand for, the texture takes the file's size rounded
// up to powers of two, the full chain down to 1x1 and the format the module picks for the file.
// Every way a file can fail to become an image -- no such name, a refused name, an empty name,
// an empty or undecodable file -- is D3DXERR_INVALIDDATA.
#include "common/Trace.h"
#include <new>
#include <string>
#include <vector>

#include <d3dx9.h>

#include "D3DXInternal.h"
#include "common/pixelformat.h"
#include "common/winpath.h"
#include "d3dx9/image/ImageDecode.h"

namespace {

// The name as Windows would find it (either separator, any case), relative to the working
// directory. A material's texture name from a loaded model stays inside it; a name the caller
// wrote may be absolute or contain "..". False for anything that does not lead to a readable,
// non-empty file.
bool ReadNamedFile(const char* name, std::vector<uint8_t>* bytes) {
  std::string path;
  const PathOrigin origin = d3dx::IsNameFromFile(name) ? PathOrigin::File : PathOrigin::Caller;
  if (!ResolveWindowsPath(name, origin, &path)) return false;
  return ReadWholeFile(path, d3dx::kMaxFileBytes, bytes) && !bytes->empty();
}

// Rows are copied one by one: the texture's pitch may be wider than the packed rows.
HRESULT CopyLevel(IDirect3DTexture9* texture, UINT level, const image::Level& src, uint32_t format) {
  D3DSURFACE_DESC desc;
  HRESULT hr = texture->GetLevelDesc(level, &desc);
  if (FAILED(hr)) return hr;
  if (desc.Width != UINT(src.width) || desc.Height != UINT(src.height)) return E_FAIL;
  D3DLOCKED_RECT locked;
  hr = texture->LockRect(level, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (locked.pBits == nullptr || locked.Pitch < 0 || UINT(locked.Pitch) < src.pitch) {
    texture->UnlockRect(level);
    return E_FAIL;
  }
  const uint32_t rows = pixel::RowCount(format, uint32_t(src.height));
  if (size_t(rows) * src.pitch > src.bytes.size()) {
    texture->UnlockRect(level);
    return E_FAIL;
  }
  uint8_t* dst = static_cast<uint8_t*>(locked.pBits);
  for (uint32_t y = 0; y < rows; ++y) {
    memcpy(dst + size_t(y) * UINT(locked.Pitch), src.bytes.data() + size_t(y) * src.pitch, src.pitch);
  }
  return texture->UnlockRect(level);
}

HRESULT CreateFromTexture(IDirect3DDevice9* device, const image::Texture& decoded, IDirect3DTexture9** out) {
  if (decoded.levels.empty()) return D3DXERR_INVALIDDATA;
  const image::Level& top = decoded.levels[0];
  IDirect3DTexture9* texture = nullptr;
  HRESULT hr = device->CreateTexture(UINT(top.width), UINT(top.height), UINT(decoded.levels.size()), 0,
                                     D3DFORMAT(decoded.format), D3DPOOL_MANAGED, &texture, nullptr);
  if (FAILED(hr)) return hr;
  const UINT levels = texture->GetLevelCount();
  for (UINT i = 0; i < levels && i < decoded.levels.size(); ++i) {
    hr = CopyLevel(texture, i, decoded.levels[i], decoded.format);
    if (FAILED(hr)) {
      texture->Release();
      return hr;
    }
  }
  *out = texture;
  return D3D_OK;
}

}  // namespace

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE9* ppTexture) {
  if (pDevice == nullptr || pSrcData == nullptr || SrcDataSize == 0 || ppTexture == nullptr)
    return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  try {
    image::Texture decoded;
    if (!image::DecodeTexture(static_cast<const uint8_t*>(pSrcData), SrcDataSize, &decoded))
      return D3DXERR_INVALIDDATA;
    return CreateFromTexture(pDevice, decoded, ppTexture);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

static HRESULT CreateTextureFromFile(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture) {
  if (pDevice == nullptr || pSrcFile == nullptr || ppTexture == nullptr) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  try {
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(pSrcFile, &bytes)) return D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemory(pDevice, bytes.data(), UINT(bytes.size()), ppTexture);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE9* ppTexture) {
  HRESULT hr = CreateTextureFromFile(pDevice, pSrcFile, ppTexture);
  TRACE_CALL("D3DXCreateTextureFromFileA(\"%s\") -> 0x%08x", pSrcFile ? pSrcFile : "(null)", (unsigned)hr);
  return hr;
}

// Only the header is decoded. A null info just checks that the file is an image we load.
HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo) {
  if (pSrcFile == nullptr) return D3DERR_INVALIDCALL;
  try {
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(pSrcFile, &bytes)) return D3DXERR_INVALIDDATA;
    image::Info info;
    if (!image::GetImageInfo(bytes.data(), bytes.size(), &info)) return D3DXERR_INVALIDDATA;
    if (pSrcInfo != nullptr) {
      pSrcInfo->Width = info.width;
      pSrcInfo->Height = info.height;
      pSrcInfo->Depth = 1;
      pSrcInfo->MipLevels = info.mipLevels;
      pSrcInfo->Format = D3DFORMAT(info.format);
      pSrcInfo->ResourceType = D3DRTYPE_TEXTURE;
      pSrcInfo->ImageFileFormat = D3DXIMAGE_FILEFORMAT(info.fileFormat);
    }
    return D3D_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
