/*
 * Creates, maps and fills vertex, index and shader buffers over shared ElementBuffer code. Usage
 * decides the path of a write: dynamic and staging buffers map device memory, while usage 0 and
 * not yet created immutable buffers collect the bytes in a CPU copy, which Unmap uploads or makes
 * the device buffer from. AppendMap is a streaming path for dynamic buffers that fills them front
 * to back and restarts with a discard. Map is closed by Unmap, AppendMap by AppendUnmap. Map,
 * unmap and update calls on the context run under the owner's DeviceMutex.
 */
#include "src/render/zrn_rendvertexbuffer.h"

#include <mutex>

#include "core/profiler/profiler.h"
#include "src/render/zrn_renderer.h"
#include "src/system/engine_log.h"

namespace zrn {

const TypeInfo VertexBuffer::kTypeInfo{"VertexBuffer"};
const TypeInfo IndexBuffer::kTypeInfo{"IndexBuffer"};

namespace {

constexpr uint32_t kRawViewFormat = 39;

// The map type a buffer's usage and the caller's flags ask for.
uint32_t BufferMapType(uint32_t usage, uint32_t flags) {
  // Flag 8 is the caller's promise to leave alone the bytes the GPU may still read; without it the
  // old contents are discarded.
  if (usage & kBufferDynamic) return (flags & 8) ? kGpuMapWriteNoOverwrite : kGpuMapWriteDiscard;
  if (usage & kBufferStaging) {
    switch (flags & 3) {
      case 0:
        return kGpuMapWriteDiscard;
      case 1:
        return kGpuMapRead;
      case 2:
        return kGpuMapWrite;
      default:
        return kGpuMapReadWrite;
    }
  }
  return kGpuMapNone;
}

}  // namespace

// ---- element buffers --------------------------------------------------------------------

int32_t ElementBuffer::Construct(RenderBufferKind kind, const void* data,
                                 std::atomic<int32_t>& counter) {
  kind_ = kind;
  // Kept because Unmap may create an immutable buffer's device buffer long after construction and
  // needs the same counter then.
  counter_ = &counter;
  ReleaseDeviceObject();
  if (Owner().Device() == nullptr) return IRenderer::kFailed;
  usage_ = EffectiveBufferUsage(usage_);
  // Made from the CPU copy at the first Unmap.
  if (usage_ == kBufferImmutable && data == nullptr) return IRenderer::kOk;
  return CreateDeviceBuffer(kind, usage_, count_ * ElementSize(), 0, data, false, counter);
}

uint8_t* ElementBuffer::MapDevice(uint32_t mapType, uint32_t flags, uint32_t byteOffset) {
  RenderContext* const context = Owner().Context();
  if (context == nullptr) return nullptr;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  DeviceMapped mapped;
  if (GpuFailed(context->Map(*buffer_, 0, mapType, flags & kGpuMapDoNotWait, mapped)) ||
      mapped.data == nullptr)
    return nullptr;
  // Set on success alone, so Unmap calls the context just for a mapping that was made. The mutex
  // is not held between the two.
  mapped_ = true;
  StampUse(RenderUseStamp());
  return mapped.data + byteOffset;
}

// The range is in elements, and 0, 0 means the whole buffer. The bounds check subtracts instead of
// adding: first 4 with count 0xFFFFFFFF would sum to 3 and pass.
uint8_t* ElementBuffer::Map(uint32_t first, uint32_t count, uint32_t flags) {
  const ProfilerScope scope(MapTag(), MapName());
  if (first == 0 && count == 0) count = count_;
  // A range past the buffer maps nothing.
  if (first > count_ || count > count_ - first) return nullptr;
  const uint32_t size = ElementSize();
  // Usage bits other than immutable lead to device memory. An immutable buffer that already exists
  // matches neither branch and answers null, as does a dynamic one without a device buffer.
  if ((usage_ & ~kBufferImmutable) != 0 && buffer_ != nullptr)
    return MapDevice(BufferMapType(usage_, flags), flags, first * size);
  if (usage_ == 0 || (usage_ == kBufferImmutable && buffer_ == nullptr))
    return AllocateCpuCopy(count * size, first * size);
  return nullptr;
}

int32_t ElementBuffer::Unmap() {
  // The CPU copy is freed whether or not the creation succeeds; a further Unmap finds no copy and
  // returns kOk.
  if (usage_ == kBufferImmutable) {
    if (cpuCopy_ == nullptr) return IRenderer::kOk;
    const int32_t result = CreateDeviceBuffer(kind_, usage_, count_ * ElementSize(), 0,
                                              cpuCopy_.get(), false, *counter_);
    FreeCpuCopy();
    return result;
  }
  RenderContext* const context = Owner().Context();
  if (mapped_) {
    mapped_ = false;
    if (context != nullptr && buffer_ != nullptr) {
      const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
      context->Unmap(*buffer_, 0);
    }
    return IRenderer::kOk;
  }
  if (usage_ == 0 && cpuCopy_ != nullptr) {
    if (context != nullptr && buffer_ != nullptr) {
      const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
      // A null box updates the whole buffer; otherwise the box limits the upload to the mapped
      // bytes. With 16-byte elements, first 4 and count 2 give left 64 and right 96. Bottom and
      // back are 1 because a box without height or depth is empty.
      const bool whole = cpuCopyOffset_ == 0 && cpuCopyBytes_ == count_ * ElementSize();
      DeviceBox box;
      box.left = cpuCopyOffset_;
      box.right = cpuCopyOffset_ + cpuCopyBytes_;
      box.bottom = 1;
      box.back = 1;
      context->UpdateSubresource(*buffer_, 0, whole ? nullptr : &box, cpuCopy_.get());
    }
    FreeCpuCopy();
  }
  return IRenderer::kOk;
}

// The room check is strict. With count_ 100 and the position at 60, 30 elements start at 60; the
// next 10 would end exactly at 100, so they restart at 0 with a new generation and a discard.
// VCacheBuffer::Advance uses this by setting the position to the element count.
uint8_t* ElementBuffer::AppendMap(uint32_t count, int32_t* generation) {
  if ((usage_ & kBufferImmutable) != 0 || (usage_ & kBufferDynamic) == 0 || count >= count_)
    return nullptr;
  uint32_t mapType = kGpuMapWriteNoOverwrite;
  if (appendPosition_ + count < count_) {
    appendStart_ = appendPosition_;
    appendPosition_ += count;
  } else {
    appendStart_ = 0;
    AdvanceGeneration();
    appendPosition_ = count;
    mapType = kGpuMapWriteDiscard;
  }
  // Position and generation have moved by now, so they advance the same way without a device
  // buffer.
  if (buffer_ == nullptr) return nullptr;
  uint8_t* const data = MapDevice(mapType, 0, appendStart_ * ElementSize());
  if (data != nullptr && generation != nullptr) *generation = Generation();
  return data;
}

// The answer is the append's first element, not its byte offset.
uint32_t ElementBuffer::AppendUnmap() {
  Unmap();
  return appendStart_;
}

// ---- vertex buffers -----------------------------------------------------------------------

VertexBuffer::VertexBuffer(IRenderer& renderer, const void* data, uint32_t usage, uint32_t count,
                           uint32_t stride)
    : ElementBuffer(renderer, usage), stride_(stride) {
  // Must precede Construct, which sizes the device buffer as count_ x ElementSize().
  count_ = count;
  result_ = Construct(RenderBufferKind::kVertex, data, BufferTotals().vertexBytes);
}

// Makes no device buffer: ShaderBuffer builds on this and creates its own, with its own kind and
// the shaderBytes total.
VertexBuffer::VertexBuffer(IRenderer& renderer, uint32_t usage, uint32_t count, uint32_t stride)
    : ElementBuffer(renderer, usage), stride_(stride) {
  count_ = count;
}

VertexBuffer::~VertexBuffer() {
  // For a ShaderBuffer, its own destructor has already run and released the buffer against
  // shaderBytes.
  VertexBuffer::ReleaseDeviceObject();
}

void VertexBuffer::ReleaseDeviceObject() {
  ReleaseDeviceBuffer(BufferTotals().vertexBytes);
}

// ---- index buffers ------------------------------------------------------------------------

IndexBuffer::IndexBuffer(IRenderer& renderer, const void* data, uint32_t format, uint32_t usage,
                         uint32_t count)
    : ElementBuffer(renderer, usage), format_(format) {
  count_ = count;
  result_ = Construct(RenderBufferKind::kIndex, data, BufferTotals().indexBytes);
}

IndexBuffer::~IndexBuffer() {
  IndexBuffer::ReleaseDeviceObject();
}

void IndexBuffer::ReleaseDeviceObject() {
  ReleaseDeviceBuffer(BufferTotals().indexBytes);
}

// ---- shader buffers -----------------------------------------------------------------------

ShaderBuffer::ShaderBuffer(IRenderer& renderer, RenderBufferKind kind, uint32_t usage,
                           uint32_t bytes, uint32_t stride, const void* data)
    : VertexBuffer(renderer, usage, bytes / stride, stride) {
  // The base gets bytes / stride as its count, so stride must not be 0 and a remainder is dropped:
  // 100 bytes at stride 16 make 6 elements, 96 bytes.
  kind_ = kind;
  // This range test relies on the shader kinds standing together in RenderBufferKind between these
  // two.
  const bool shaderKind =
      kind >= RenderBufferKind::kShaderRaw && kind <= RenderBufferKind::kShaderReadWriteStructured;
  if (!shaderKind || renderer.Device() == nullptr) {
    result_ = IRenderer::kFailed;
    return;
  }
  result_ = CreateDeviceBuffer(kind, usage_, count_ * stride_, stride_, data, false,
                               BufferTotals().shaderBytes);
  if (result_ == IRenderer::kOk) result_ = CreateViews();
}

ShaderBuffer::~ShaderBuffer() {
  ShaderBuffer::ReleaseDeviceObject();
}

void ShaderBuffer::ReleaseDeviceObject() {
  shaderView_.reset();
  unorderedView_.reset();
  ReleaseDeviceBuffer(BufferTotals().shaderBytes);
}

int32_t ShaderBuffer::CreateViews() {
  RenderDevice& device = *Owner().Device();
  const bool raw =
      kind_ == RenderBufferKind::kShaderRaw || kind_ == RenderBufferKind::kShaderReadWriteRaw;
  const std::lock_guard<std::recursive_mutex> lock(Owner().DeviceMutex());
  GpuViewDesc view;
  view.format = raw ? kRawViewFormat : 0;
  view.dimension = raw ? kGpuViewBufferEx : kGpuViewBuffer;
  view.count = count_;
  view.flags = raw ? 1 : 0;
  if (GpuFailed(device.CreateShaderResourceView(*buffer_, view, shaderView_)) ||
      shaderView_ == nullptr) {
    EngineLog(kLogError, kRenderLogChannel,
              "Cannot create GPU buffer SRV (%s), %d items of %d stride", "",
              static_cast<int>(count_), static_cast<int>(stride_));
    // Gives up the device buffer as well, so a failed ShaderBuffer does not keep a buffer without
    // its views.
    ReleaseDeviceObject();
    return IRenderer::kFailed;
  }
  // Read-only kinds need just the shader view; the two read-write kinds go on to get an unordered
  // access view.
  if (kind_ != RenderBufferKind::kShaderReadWriteRaw &&
      kind_ != RenderBufferKind::kShaderReadWriteStructured)
    return IRenderer::kOk;
  GpuViewDesc access;
  access.format = raw ? kRawViewFormat : 0;
  access.dimension = kGpuViewBuffer;
  access.count = count_;
  access.flags = raw ? 1 : 0;
  if (GpuFailed(device.CreateUnorderedAccessView(*buffer_, access, unorderedView_)) ||
      unorderedView_ == nullptr) {
    EngineLog(kLogError, kRenderLogChannel,
              "Cannot create GPU buffer UAV (%s), %d items of %d stride", "",
              static_cast<int>(count_), static_cast<int>(stride_));
    // Also drops the shader view made above, so the result is both views or neither.
    ReleaseDeviceObject();
    return IRenderer::kFailed;
  }
  return IRenderer::kOk;
}

}  // namespace zrn
