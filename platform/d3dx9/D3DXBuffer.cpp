// ID3DXBuffer: a reference-counted block of bytes. The loaders hand their results out in these.
#include <new>
#include <string.h>
#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <d3dx9mesh.h>

#include "D3DXInternal.h"

namespace {

// The live buffers whose bytes hold names read from inside a file, as [begin, end).
std::mutex g_fileNamesLock;
std::vector<std::pair<const char*, const char*>> g_fileNames;

class D3DXBuffer final : public ID3DXBuffer {
 public:
  D3DXBuffer(void* data, DWORD size) : data_(data), size_(size) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    if (d3dx::IsIUnknown(riid) || IsEqualGUID(riid, IID_ID3DXBuffer)) {
      AddRef();
      *ppvObject = static_cast<ID3DXBuffer*>(this);
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      if (holdsFileNames_) {
        std::lock_guard<std::mutex> lock(g_fileNamesLock);
        const auto at = std::find(g_fileNames.begin(), g_fileNames.end(), Range());
        if (at != g_fileNames.end()) g_fileNames.erase(at);
      }
      free(data_);
      delete this;
    }
    return left;
  }
  LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return data_; }
  DWORD STDMETHODCALLTYPE GetBufferSize() override { return size_; }

  std::pair<const char*, const char*> Range() const {
    return {static_cast<const char*>(data_), static_cast<const char*>(data_) + size_};
  }
  bool holdsFileNames_ = false;

 private:
  ~D3DXBuffer() = default;
  void* data_;
  DWORD size_;
  ULONG refs_ = 1;
};

}  // namespace

// The bytes start zeroed, so a loader that fills only part of a record leaves no garbage. A
// zero-byte buffer is valid and has a null pointer.
HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) {
  if (ppBuffer == nullptr) return D3DERR_INVALIDCALL;
  *ppBuffer = nullptr;
  void* data = nullptr;
  if (NumBytes != 0) {
    data = calloc(1, NumBytes);
    if (data == nullptr) return E_OUTOFMEMORY;
  }
  D3DXBuffer* buffer = new (std::nothrow) D3DXBuffer(data, NumBytes);
  if (buffer == nullptr) {
    free(data);
    return E_OUTOFMEMORY;
  }
  *ppBuffer = buffer;
  return D3D_OK;
}

namespace d3dx {

HRESULT CreateFileNamesBuffer(DWORD bytes, ID3DXBuffer** out) {
  HRESULT hr = D3DXCreateBuffer(bytes, out);
  if (FAILED(hr) || bytes == 0) return hr;
  D3DXBuffer* buffer = static_cast<D3DXBuffer*>(*out);
  try {
    std::lock_guard<std::mutex> lock(g_fileNamesLock);
    g_fileNames.push_back(buffer->Range());
  } catch (const std::bad_alloc&) {
    buffer->Release();
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  buffer->holdsFileNames_ = true;
  return D3D_OK;
}

bool IsNameFromFile(const char* name) {
  std::lock_guard<std::mutex> lock(g_fileNamesLock);
  for (const auto& range : g_fileNames) {
    if (name >= range.first && name < range.second) return true;
  }
  return false;
}

}  // namespace d3dx
