#pragma once
// The base of the renderer's GPU buffers: usage flags, the ring-append
// position and the CPU copy that buffers the device cannot map hold
// between Map and Unmap. Buffers, like queries, are counted device
// resources whose last reference goes through the renderer's last-release
// handling (at once on the owner thread, else deferred).
//
// Usage flags: 1 CPU read (staging), 2 CPU write, 4 immutable (made from
// its data, or from the CPU copy at the first Unmap), 8 dynamic, 16 staging.

#include <atomic>
#include <cstdint>
#include <memory>

#include "resources/textures/zrn_texture.h"
#include "src/render/device/render_device.h"

namespace zrn {

class IRenderer;

// A device resource with its own reference count (starting at 1, the
// creator's).
class CountedDeviceResource : public DeviceResource {
 public:
  explicit CountedDeviceResource(IRenderer& renderer);

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // The count left; the last reference goes to the renderer.
  int32_t Release();
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }
  int32_t ReleaseReference() override { return Release(); }

  IRenderer& Owner() const;

 private:
  mutable std::atomic<int32_t> count_{1};
};

enum RenderBufferUsage : uint32_t {
  kBufferCpuRead = 1,
  kBufferCpuWrite = 2,
  kBufferImmutable = 4,
  kBufferDynamic = 8,
  kBufferStaging = 16,
};

// Kinds of device buffer (bind and misc flags).
enum class RenderBufferKind : uint32_t {
  kVertex = 0,
  kIndex = 1,
  kConstant = 2,
  kShaderRaw = 3,
  kShaderStructured = 4,
  kShaderReadWriteRaw = 5,
  kShaderReadWriteStructured = 6,
};

// The device description a kind and usage give.
GpuBufferDesc DescribeBuffer(RenderBufferKind kind, uint32_t usage, uint32_t bytes,
                             uint32_t structureStride);
// A usage of exactly 2, or any usage with 4, loses the 2 bit.
uint32_t EffectiveBufferUsage(uint32_t usage);

// Process-wide bytes of device buffers made, by kind.
struct RenderBufferTotals {
  std::atomic<int32_t> vertexBytes{0};
  std::atomic<int32_t> indexBytes{0};
  std::atomic<int32_t> constantBytes{0};
  std::atomic<int32_t> shaderBytes{0};
};
RenderBufferTotals& BufferTotals();

class RenderBuffer : public CountedDeviceResource {
 public:
  static const TypeInfo kTypeInfo;

  RenderBuffer(IRenderer& renderer, uint32_t usage)
      : CountedDeviceResource(renderer), usage_(usage) {}
  ~RenderBuffer() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || DeviceResource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RenderBuffer"; }
  // Buffers are not remade after a reset.
  int32_t CreateDeviceObject() override { return 0; }

  uint32_t Usage() const { return usage_; }
  GpuBuffer* DeviceBuffer() const { return buffer_.get(); }

 protected:
  // Makes the device buffer, retrying through the out-of-memory handler:
  // up to four tries, or for as long as the handler says so when
  // unlimited. Adds the bytes to the counter on success; 0 or 3.
  int32_t CreateDeviceBuffer(RenderBufferKind kind, uint32_t usage, uint32_t bytes,
                             uint32_t structureStride, const void* data, bool unlimited,
                             std::atomic<int32_t>& counter);
  void ReleaseDeviceBuffer(std::atomic<int32_t>& counter);
  // 16-byte aligned CPU copy of bytes, freed by FreeCpuCopy.
  uint8_t* AllocateCpuCopy(uint32_t bytes, uint32_t offset);
  void FreeCpuCopy();

  uint32_t usage_;
  uint32_t appendPosition_ = 0;
  uint32_t appendStart_ = 0;
  uint32_t cpuCopyBytes_ = 0;
  uint32_t cpuCopyOffset_ = 0;
  struct AlignedFree {
    void operator()(uint8_t* data) const;
  };
  std::unique_ptr<uint8_t, AlignedFree> cpuCopy_;
  std::shared_ptr<GpuBuffer> buffer_;
  uint32_t bufferBytes_ = 0;
  bool mapped_ = false;
};

// a * b, or false when it does not fit 32 bits.
bool MultiplyBytes(uint32_t a, uint32_t b, uint32_t& out);

}  // namespace zrn
