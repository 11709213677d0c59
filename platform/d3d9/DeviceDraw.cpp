// Scenes, Clear and the four Draw calls: checked here, drawn by the backend.
//
// Drawing outside BeginScene/EndScene is allowed: the runtime leaves it to the driver, and the
// drivers of the time drew such calls. While the device is lost, draws and clears succeed and
// draw nothing, as the runtime's lost-device rules say.
#include "Direct3DDevice9.h"
#include "Direct3DIndexBuffer9.h"
#include "Direct3DSurface9.h"
#include "Direct3DVertexBuffer9.h"
#include "TraceText.h"
#include "common/Fvf.h"
#include "common/Trace.h"
#include "host/Host.h"

namespace d3d9 {
namespace {

// The most primitives one call may draw (the caps' MaxPrimitiveCount): bounds the work a bad
// count can ask for.
constexpr uint64_t kMaxPrimitives = 0xFFFFF;

// Vertices (or indices) a primitive count needs; 0 for an unknown type.
uint64_t VerticesFor(D3DPRIMITIVETYPE type, UINT count) {
  // The count is widened to 64 bits before the arithmetic, so a huge one cannot wrap to a small
  // number: 0x60000000 triangles give 0x120000000 vertices. The callers rely on that, because they
  // call this before they compare the count with kMaxPrimitives.
  switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return uint64_t(count) * 2;
    case D3DPT_LINESTRIP: return uint64_t(count) + 1;
    case D3DPT_TRIANGLELIST: return uint64_t(count) * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return uint64_t(count) + 2;
    default: return 0;
  }
}


}  // namespace

// Describes the current back buffer and, if there is one, the depth buffer. The pointers are
// borrowed from those surfaces, so the result is good only while they live. Without a depth
// buffer, the zeroed struct leaves depth null and its sizes 0.
raster::RenderTarget Device::Target() const {
  raster::RenderTarget t{};
  t.color = const_cast<uint8_t*>(backBuffer_->Bits());
  t.width = int32_t(backBuffer_->Width());
  t.height = int32_t(backBuffer_->Height());
  t.pitch = int32_t(backBuffer_->Pitch());
  t.format = uint32_t(backBuffer_->Format());
  if (depthStencil_) {
    t.depth = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(depthStencil_->Bits()));
    t.depthWidth = int32_t(depthStencil_->Width());
    t.depthHeight = int32_t(depthStencil_->Height());
    t.depthPitch = int32_t(depthStencil_->Pitch());
  }
  return t;
}

// Scenes are only a flag here and do not nest: a second BeginScene fails and leaves the open scene
// open. A call that host::Fault makes fail does not open one.
HRESULT Device::BeginScene() {
  HRESULT hr = D3D_OK;
  if (host::Fault("BeginScene") || inScene_)
    hr = D3DERR_INVALIDCALL;
  else
    inScene_ = true;
  TRACE_CALL("BeginScene()%s", ResultText(hr).c_str());
  return hr;
}

// Tells the backend nothing, so draws it has deferred stay pending until a Finish.
HRESULT Device::EndScene() {
  HRESULT hr = D3D_OK;
  if (!inScene_)
    hr = D3DERR_INVALIDCALL;
  else
    inScene_ = false;
  TRACE_CALL("EndScene()%s", ResultText(hr).c_str());
  return hr;
}

HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                      DWORD Stencil) {
  // The checks run in a lambda so that each early return still reaches the trace below with its
  // result. The draw calls use the same shape.
  HRESULT hr = [&]() -> HRESULT {
    if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
    // Has to come before the stencil check, which dereferences depthStencil_.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && !depthStencil_->HasStencil()) return D3DERR_INVALIDCALL;
    // Asked after the argument checks, so a bad call fails even on a lost device, while a good one
    // succeeds without clearing.
    if (UpdateCooperative() != Cooperative::Ok) return D3D_OK;
    // Bits other than these three are dropped rather than refused.
    const uint32_t flags = Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // The rectangles are handed over by a cast, not converted, so the two structs must match; this
    // catches a difference in size but not in field order.
    static_assert(sizeof(raster::RasterRect) == sizeof(D3DRECT), "rect layouts differ");
    backend_->Clear(state_, reinterpret_cast<const raster::RasterRect*>(pRects), pRects ? Count : 0,
                    flags, Color, Z, Stencil);
    return D3D_OK;
  }();
  if (pRects && Count > 0)
    TRACE_CALL("Clear(%u, %s, %u, 0x%08x, %g, %u)%s", unsigned(Count), RectsText(Count, pRects).c_str(),
               unsigned(Flags), unsigned(Color), double(Z), unsigned(Stencil), ResultText(hr).c_str());
  else
    TRACE_CALL("Clear(%u, %u, 0x%08x, %g, %u)%s", unsigned(Count), unsigned(Flags), unsigned(Color),
               double(Z), unsigned(Stencil), ResultText(hr).c_str());
  return hr;
}

// The common end of the four draw calls, which have checked their arguments by now. Any backend
// result but kOk becomes D3DERR_INVALIDCALL.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, const raster::VertexStream& stream,
                     const raster::IndexStream& indices, INT baseVertex, UINT startIndex,
                     UINT primCount, const void* vertexKey, const void* indexKey) {
  if (UpdateCooperative() != Cooperative::Ok) return D3D_OK;
  const DrawCall call{uint32_t(type), stream, indices, int32_t(baseVertex), startIndex, primCount,
                      vertexKey, indexKey};
  return backend_->Draw(state_, call) == raster::kOk ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  HRESULT hr = [&]() -> HRESULT {
    const uint64_t needed = VerticesFor(PrimitiveType, PrimitiveCount);
    // A need of 0 means an unknown type or a list of no primitives.
    if (needed == 0 || PrimitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
    const Stream& s = streams_[0];
    // A stride may exceed the FVF's vertex size, leaving unused bytes between vertices, but a
    // smaller one would make vertices overlap and the last one run past its slot.
    if (!s.buffer || s.stride == 0 || FvfVertexSize(fvf_) == 0 || s.stride < FvfVertexSize(fvf_))
      return D3DERR_INVALIDCALL;
    // Keeps the unsigned subtraction below from wrapping. An offset equal to the size passes, but
    // leaves 0 vertices and fails the range check.
    if (s.offset > s.buffer->Size()) return D3DERR_INVALIDCALL;
    // Whole strides only: 100 bytes from offset 4 with stride 20 hold 4 vertices, and the last 16
    // bytes are not counted.
    const uint32_t vertexCount = (s.buffer->Size() - s.offset) / s.stride;
    // With 4 vertices, one triangle from vertex 2 needs 2 + 3 = 5 and is refused. The sum is
    // 64-bit, so a large StartVertex cannot wrap past the check.
    if (uint64_t(StartVertex) + needed > vertexCount) return D3DERR_INVALIDCALL;
    const raster::VertexStream stream{s.buffer->Data() + s.offset, s.stride, fvf_, vertexCount};
    const raster::IndexStream none{nullptr, 0, 0};
    // The key is the start of the buffer's memory, without the stream offset, so draws at
    // different offsets name the same resource. StartVertex travels in the startIndex slot.
    return Draw(PrimitiveType, stream, none, 0, StartVertex, PrimitiveCount, s.buffer->Data(), nullptr);
  }();
  TRACE_CALL("DrawPrimitive(%u, %u, %u)%s", unsigned(PrimitiveType), StartVertex, PrimitiveCount,
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                     UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                     UINT primCount) {
  HRESULT hr = [&]() -> HRESULT {
    const uint64_t needed = VerticesFor(PrimitiveType, primCount);
    // NumVertices is only tested for zero, and MinVertexIndex is only traced; neither narrows what
    // is drawn.
    if (needed == 0 || primCount > kMaxPrimitives || NumVertices == 0) return D3DERR_INVALIDCALL;
    const Stream& s = streams_[0];
    if (!s.buffer || !indices_ || s.stride == 0 || FvfVertexSize(fvf_) == 0 ||
        s.stride < FvfVertexSize(fvf_))
      return D3DERR_INVALIDCALL;
    if (s.offset > s.buffer->Size()) return D3DERR_INVALIDCALL;
    const uint32_t indexSize = indices_->IndexSize();
    const uint32_t indexCount = indices_->Size() / indexSize;
    // Bounds the reads of the index buffer: 3 triangles from index 6 need 6 + 9 = 15 indices.
    if (uint64_t(startIndex) + needed > indexCount) return D3DERR_INVALIDCALL;
    // Indices outside the vertex range the program named are skipped by the rasteriser (it
    // checks every vertex against the buffer), so a wrong range cannot read past the memory.
    const uint32_t vertexCount = (s.buffer->Size() - s.offset) / s.stride;
    const raster::VertexStream stream{s.buffer->Data() + s.offset, s.stride, fvf_, vertexCount};
    const raster::IndexStream idx{indices_->Data(), indexSize, indexCount};
    return Draw(PrimitiveType, stream, idx, BaseVertexIndex, startIndex, primCount, s.buffer->Data(),
                indices_->Data());
  }();
  TRACE_CALL("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)%s", unsigned(PrimitiveType),
             BaseVertexIndex, MinVertexIndex, NumVertices, startIndex, primCount,
             ResultText(hr).c_str());
  return hr;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  HRESULT hr = [&]() -> HRESULT {
    const uint64_t needed = VerticesFor(PrimitiveType, PrimitiveCount);
    if (needed == 0 || PrimitiveCount > kMaxPrimitives || !pVertexStreamZeroData) return D3DERR_INVALIDCALL;
    if (FvfVertexSize(fvf_) == 0 || VertexStreamZeroStride < FvfVertexSize(fvf_)) return D3DERR_INVALIDCALL;
    // The runtime unbinds stream 0 after a draw from user memory.
    if (streams_[0].buffer) streams_[0].buffer->ReleasePrivate();
    // Follows the release at once, since that may have deleted the buffer. Offset and stride are
    // reset too. A call refused above keeps its binding, but one on a lost device loses it.
    streams_[0] = Stream{};
    // The size of the program's array is unknown, so the count the primitives need serves as its
    // bound. It fits 32 bits, as kMaxPrimitives * 3 is 3145725.
    const raster::VertexStream stream{pVertexStreamZeroData, VertexStreamZeroStride, fvf_,
                                      uint32_t(needed)};
    const raster::IndexStream none{nullptr, 0, 0};
    return Draw(PrimitiveType, stream, none, 0, 0, PrimitiveCount, nullptr, nullptr);
  }();
  TRACE_CALL("DrawPrimitiveUP(%u, %u, %s, %u)%s", unsigned(PrimitiveType), PrimitiveCount,
             PointerText(pVertexStreamZeroData), VertexStreamZeroStride, ResultText(hr).c_str());
  return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                       UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                       D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                       UINT VertexStreamZeroStride) {
  HRESULT hr = [&]() -> HRESULT {
    const uint64_t needed = VerticesFor(PrimitiveType, PrimitiveCount);
    if (needed == 0 || PrimitiveCount > kMaxPrimitives || !pIndexData || !pVertexStreamZeroData ||
        NumVertices == 0)
      return D3DERR_INVALIDCALL;
    // Must precede the index size choice below, which takes anything but INDEX32 as 2 bytes.
    if (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    if (FvfVertexSize(fvf_) == 0 || VertexStreamZeroStride < FvfVertexSize(fvf_)) return D3DERR_INVALIDCALL;
    // Indices count from the start of the program's array, not from MinVertexIndex, so a minimum
    // of 10 with 20 vertices makes 30 addressable. The sum is checked before it is narrowed to 32
    // bits.
    const uint64_t vertexCount = uint64_t(MinVertexIndex) + NumVertices;
    if (vertexCount > 0xFFFFFFFFu) return D3DERR_INVALIDCALL;
    // Stream 0 and the index buffer are both unbound afterwards, as the runtime does.
    if (streams_[0].buffer) streams_[0].buffer->ReleasePrivate();
    streams_[0] = Stream{};
    if (indices_) indices_->ReleasePrivate();
    // Cleared right after the release for the same reason as the stream: the pointer may no longer
    // be valid.
    indices_ = nullptr;
    const raster::VertexStream stream{pVertexStreamZeroData, VertexStreamZeroStride, fvf_,
                                      uint32_t(vertexCount)};
    const raster::IndexStream idx{pIndexData, IndexDataFormat == D3DFMT_INDEX32 ? 4u : 2u,
                                  uint32_t(needed)};
    // Null keys mark both arrays as the program's own memory, good for this call only.
    return Draw(PrimitiveType, stream, idx, 0, 0, PrimitiveCount, nullptr, nullptr);
  }();
  TRACE_CALL("DrawIndexedPrimitiveUP(%u, %u, %u, %u, %s, %u, %s, %u)%s", unsigned(PrimitiveType),
             MinVertexIndex, NumVertices, PrimitiveCount, PointerText(pIndexData),
             unsigned(IndexDataFormat), PointerText(pVertexStreamZeroData), VertexStreamZeroStride,
             ResultText(hr).c_str());
  return hr;
}

}  // namespace d3d9
