/*
 * Keeps the pixels of one image in memory and lends out pointers to them. Create works out the
 * pitch and allocates; Lock checks the request, brings the pixels up to date and returns an
 * address inside them; Unlock passes on what was written. Whether container_ is set decides who
 * counts the references, whether a lock first reads the backend's picture, and who hears of the
 * unlock. LockRect and UnlockRect are the same operations with a trace line.
 */
#include "Direct3DSurface9.h"

#include <new>

#include "Direct3DDevice9.h"
#include "Direct3DTexture9.h"
#include "TraceText.h"
#include "common/Trace.h"
#include "common/pixelformat.h"

namespace d3d9 {

// The answer is stored in isDepth_ at construction, where it selects the pitch rule in Create and
// makes Lock refuse the surface.
bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
      return true;
    default:
      return false;
  }
}

// Leaves pitch_ at 0 and bits_ empty; Create must fill both before the surface is used.
Direct3DSurface9::Direct3DSurface9(Device* device, Direct3DTexture9* container, UINT level,
                                   D3DFORMAT format, UINT width, UINT height, DWORD usage,
                                   D3DPOOL pool)
    : DeviceChild(device, pool, false, container == nullptr),
      container_(container),
      level_(level),
      format_(format),
      width_(width),
      height_(height),
      usage_(usage),
      isDepth_(IsDepthFormat(format)) {}

Direct3DSurface9::~Direct3DSurface9() = default;

Direct3DSurface9* Direct3DSurface9::Create(Device* device, Direct3DTexture9* container,
                                           UINT level, D3DFORMAT format, UINT width, UINT height,
                                           DWORD usage, D3DPOOL pool) {
  if (width == 0 || height == 0) return nullptr;
  Direct3DSurface9* s =
      new (std::nothrow) Direct3DSurface9(device, container, level, format, width, height, usage, pool);
  if (!s) return nullptr;
  uint64_t bytes = 0;
  if (s->isDepth_) {
    // The rasteriser reads one 32-bit depth/stencil word per pixel.
    s->pitch_ = width * 4u;
    // Widened before multiplying, since 32 bits can overflow: a pitch of 65536 times a height of
    // 65536 is 4294967296, which would wrap to 0.
    bytes = uint64_t(s->pitch_) * height;
  } else if (!pixel::RowPitch(format, width, &s->pitch_)) {
    delete s;
    return nullptr;
  } else {
    // Rows are counted by format, because Lock steps one pitch per four pixel rows in a block
    // compressed surface.
    bytes = uint64_t(s->pitch_) * pixel::RowCount(format, height);
  }
  try {
    // The vector throws when it cannot get the memory; the catch turns that into null so that no
    // exception reaches the program.
    s->bits_.assign(size_t(bytes), 0);
  } catch (...) {
    delete s;
    return nullptr;
  }
  return s;
}

std::string Direct3DSurface9::TraceName() const {
  if (container_) return "tex" + std::to_string(container_->Serial()) + ".level" + std::to_string(level_);
  return "surf" + std::to_string(Serial());
}

bool Direct3DSurface9::HasStencil() const {
  return format_ == D3DFMT_D24S8 || format_ == D3DFMT_D15S1 || format_ == D3DFMT_D24X4S4;
}

HRESULT Direct3DSurface9::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9) {
    AddRef();
    *ppvObject = static_cast<IDirect3DSurface9*>(this);
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

// Holding a level holds the whole texture, and the count returned is the texture's.
ULONG Direct3DSurface9::AddRef() {
  return container_ ? container_->AddRef() : AddRefPublic();
}

// The texture may go with its last reference, so nothing in this object is touched after the call.
ULONG Direct3DSurface9::Release() {
  return container_ ? container_->Release() : ReleasePublic();
}

HRESULT Direct3DSurface9::GetDevice(IDirect3DDevice9** ppDevice) { return HandOutDevice(ppDevice); }

D3DRESOURCETYPE Direct3DSurface9::GetType() { return D3DRTYPE_SURFACE; }

HRESULT Direct3DSurface9::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  pDesc->Format = format_;
  pDesc->Type = D3DRTYPE_SURFACE;
  pDesc->Usage = usage_;
  pDesc->Pool = Pool();
  pDesc->MultiSampleType = D3DMULTISAMPLE_NONE;
  pDesc->MultiSampleQuality = 0;
  pDesc->Width = width_;
  pDesc->Height = height_;
  return D3D_OK;
}

HRESULT Direct3DSurface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  const HRESULT hr = Lock(pLockedRect, pRect, Flags);
  TRACE_CALL("%s.LockRect(%s, 0x%x)%s", TraceName().c_str(), pRect ? "rect" : "NULL",
             unsigned(Flags), ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3DSurface9::UnlockRect() {
  const HRESULT hr = Unlock();
  TRACE_CALL("%s.UnlockRect()%s", TraceName().c_str(), ResultText(hr).c_str());
  return hr;
}

HRESULT Direct3DSurface9::Lock(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) {
  {
    if (!pLockedRect) return D3DERR_INVALIDCALL;
    // Cleared before the other checks, so a refused lock leaves a null pointer and a pitch of 0.
    pLockedRect->pBits = nullptr;
    pLockedRect->Pitch = 0;
    // Depth buffers are not lockable (only the *_LOCKABLE formats would be, and we offer none).
    if (isDepth_ || locked_) return D3DERR_INVALIDCALL;
    // Textures in video memory can only be locked when made dynamic.
    if (container_ && Pool() == D3DPOOL_DEFAULT && !(usage_ & D3DUSAGE_DYNAMIC))
      return D3DERR_INVALIDCALL;
    uint32_t x = 0, y = 0;
    if (pRect) {
      // The signs are tested before the casts to unsigned. Right and bottom are exclusive: on a
      // surface 64 wide, 60 to 64 passes, 65 as the right edge fails, and an empty rectangle is
      // refused.
      if (pRect->left < 0 || pRect->top < 0 || pRect->left >= pRect->right ||
          pRect->top >= pRect->bottom || uint32_t(pRect->right) > width_ ||
          uint32_t(pRect->bottom) > height_)
        return D3DERR_INVALIDCALL;
      x = uint32_t(pRect->left);
      y = uint32_t(pRect->top);
    }
    size_t offset;
    if (pixel::IsBlockCompressed(format_)) {
      // A block surface is addressed by whole 4x4 blocks.
      if ((x & 3) || (y & 3)) return D3DERR_INVALIDCALL;
      // The pitch covers a row of blocks here: x 4, y 8 lies two pitches and one block into the
      // data.
      offset = size_t(y / 4) * pitch_ + size_t(x / 4) * pixel::BytesPerBlock(format_);
    } else {
      // With a pitch of 400 and 4 bytes per pixel, x 10, y 2 gives 800 + 40 = 840.
      offset = size_t(y) * pitch_ + size_t(x) * pixel::BytesPerPixel(format_);
    }
    // The backend's picture is what a back buffer holds; a texture level must not change
    // under work that still reads it.
    Backend* backend = OwnerDevice()->DrawBackend();
    backend->Finish();
    // The whole picture is fetched even when a small rectangle is locked, as Unlock hands the
    // whole of it back.
    if (!container_) backend->ReadTarget(bits_.data());
    pLockedRect->pBits = bits_.data() + offset;
    pLockedRect->Pitch = INT(pitch_);
    // Set only once nothing can fail any more. A second Lock is refused until Unlock, so locks on
    // a surface do not nest.
    locked_ = true;
    lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
  }
}

HRESULT Direct3DSurface9::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // A read-only lock ends here, so unchanged pixels are not reported to the texture or the
  // backend.
  if (lockedReadOnly_) return D3D_OK;
  if (container_)
    container_->OnLevelUnlocked(level_);
  else
    OwnerDevice()->DrawBackend()->TargetWritten(bits_.data());
  return D3D_OK;
}

}  // namespace d3d9
