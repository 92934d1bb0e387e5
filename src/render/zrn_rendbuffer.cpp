/*
 * Turns a buffer kind and usage flags into a device description, makes the device buffer from it
 * and keeps the byte totals in step. CreateDeviceBuffer remembers in bufferBytes_ what it added to
 * a counter, and ReleaseDeviceBuffer takes off that same amount, so both must be given the same
 * counter. The CPU copy is separate storage with its own size and offset.
 */
#include "src/render/zrn_rendbuffer.h"

#include <new>

#include "core/memory/out_of_memory.h"
#include "src/render/zrn_renderer.h"

namespace zrn {

const TypeInfo RenderBuffer::kTypeInfo{"RenderBuffer"};

CountedDeviceResource::CountedDeviceResource(IRenderer& renderer) : DeviceResource(renderer) {}

IRenderer& CountedDeviceResource::Owner() const {
  return static_cast<IRenderer&>(Renderer());
}

// fetch_sub gives the count before the drop, so the last reference sees 1 and left becomes 0.
// Acquire-release order lets the thread handling the last release see what other threads wrote
// before theirs. The result is a local, so returning it does not touch the object after the
// renderer has taken it.
int32_t CountedDeviceResource::Release() {
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) Owner().LastReferenceReleased(*this);
  return left;
}

// The product is taken in 64 bits so that overflow shows: 65536 x 65536 is one more than
// UINT32_MAX, so the answer is false and out is left unchanged.
bool MultiplyBytes(uint32_t a, uint32_t b, uint32_t& out) {
  const uint64_t product = uint64_t{a} * b;
  if (product > UINT32_MAX) return false;
  out = static_cast<uint32_t>(product);
  return true;
}

uint32_t EffectiveBufferUsage(uint32_t usage) {
  // Usage 2 becomes 0 and 6 becomes 4, but 10 (dynamic with CPU write) stays 10.
  if (usage == kBufferCpuWrite || (usage & kBufferImmutable) != 0) usage &= ~kBufferCpuWrite;
  return usage;
}

GpuBufferDesc DescribeBuffer(RenderBufferKind kind, uint32_t usage, uint32_t bytes,
                             uint32_t structureStride) {
  GpuBufferDesc desc;
  desc.bytes = bytes;
  desc.structureStride = structureStride;
  // Immutable wins over the other flags and gets no CPU access. Otherwise staging wins over
  // dynamic: usage 18 gives staging with read and write, 10 gives dynamic with write.
  if (usage & kBufferImmutable) {
    desc.usage = kGpuUsageImmutable;
  } else if (usage & (kBufferCpuRead | kBufferCpuWrite | kBufferDynamic | kBufferStaging)) {
    if (usage & (kBufferCpuRead | kBufferStaging)) {
      desc.usage = kGpuUsageStaging;
      desc.cpuAccess |= kGpuCpuRead;
    } else if (usage & kBufferDynamic) {
      desc.usage = kGpuUsageDynamic;
    } else {
      desc.usage = kGpuUsageDefault;
    }
    if (usage & kBufferCpuWrite) desc.cpuAccess |= kGpuCpuWrite;
  }
  switch (kind) {
    case RenderBufferKind::kVertex:
      desc.bindFlags = kGpuBindVertexBuffer;
      break;
    case RenderBufferKind::kIndex:
      desc.bindFlags = kGpuBindIndexBuffer;
      break;
    case RenderBufferKind::kConstant:
      desc.bindFlags = kGpuBindConstantBuffer;
      break;
    case RenderBufferKind::kShaderRaw:
      desc.bindFlags = kGpuBindShaderResource;
      desc.miscFlags = kGpuMiscAllowRawViews;
      break;
    case RenderBufferKind::kShaderStructured:
      desc.bindFlags = kGpuBindShaderResource;
      desc.miscFlags = kGpuMiscStructured;
      break;
    case RenderBufferKind::kShaderReadWriteRaw:
      desc.bindFlags = kGpuBindShaderResource | kGpuBindUnorderedAccess;
      desc.miscFlags = kGpuMiscAllowRawViews;
      break;
    case RenderBufferKind::kShaderReadWriteStructured:
      desc.bindFlags = kGpuBindShaderResource | kGpuBindUnorderedAccess;
      desc.miscFlags = kGpuMiscStructured;
      break;
  }
  return desc;
}

RenderBufferTotals& BufferTotals() {
  static RenderBufferTotals totals;
  return totals;
}

RenderBuffer::~RenderBuffer() = default;

void RenderBuffer::AlignedFree::operator()(uint8_t* data) const {
  ::operator delete[](data, std::align_val_t{16});
}

int32_t RenderBuffer::CreateDeviceBuffer(RenderBufferKind kind, uint32_t usage, uint32_t bytes,
                                         uint32_t structureStride, const void* data, bool unlimited,
                                         std::atomic<int32_t>& counter) {
  RenderDevice* const device = Owner().Device();
  if (device == nullptr) return IRenderer::kFailed;
  const GpuBufferDesc desc = DescribeBuffer(kind, usage, bytes, structureStride);
  const int line = unlimited ? 92 : 80;
  for (int attempt = 0;; ++attempt) {
    std::shared_ptr<GpuBuffer> made;
    const int32_t result = device->CreateBuffer(desc, data, made);
    // A success code without a buffer counts as a failed try.
    if (!GpuFailed(result) && made != nullptr) {
      buffer_ = std::move(made);
      bufferBytes_ = bytes;
      counter.fetch_add(static_cast<int32_t>(bytes), std::memory_order_relaxed);
      return IRenderer::kOk;
    }
    // Tries are numbered from 0, so the limited form asks the handler at most three times and
    // stops after the fourth failure.
    if (!unlimited && attempt >= 3) return IRenderer::kFailed;
    if (!OutOfMemoryHandler(IRenderer::kBufferSource, line, kOutOfMemoryVideo, bytes))
      return IRenderer::kFailed;
  }
}

void RenderBuffer::ReleaseDeviceBuffer(std::atomic<int32_t>& counter) {
  // A second release finds no buffer and leaves the counter alone.
  if (buffer_ == nullptr) return;
  buffer_.reset();
  counter.fetch_sub(static_cast<int32_t>(bufferBytes_), std::memory_order_relaxed);
  bufferBytes_ = 0;
}

uint8_t* RenderBuffer::AllocateCpuCopy(uint32_t bytes, uint32_t offset) {
  // A request for 0 bytes still allocates 16, while cpuCopyBytes_ records 0. AlignedFree must pass
  // the same alignment as this allocation.
  cpuCopy_.reset(
      static_cast<uint8_t*>(::operator new[](bytes == 0 ? 16 : bytes, std::align_val_t{16})));
  cpuCopyBytes_ = bytes;
  cpuCopyOffset_ = offset;
  return cpuCopy_.get();
}

void RenderBuffer::FreeCpuCopy() {
  cpuCopy_.reset();
  cpuCopyBytes_ = 0;
  cpuCopyOffset_ = 0;
}

}  // namespace zrn
