#pragma once
// Constant buffers and the cache shader constants are written through:
// for each shader stage and slot, one dynamic buffer of every size ever
// asked, so that writing constants makes no buffer after warm-up and never
// reuses one of the wrong size.
//
// Without a device the cache still makes (empty) buffer objects; their
// locks answer null, so callers test the pointer.

#include <array>
#include <cstdint>
#include <vector>

#include "src/render/zrn_rendbuffer.h"

namespace zrn {

class ConstantBuffer final : public RenderBuffer {
 public:
  static const TypeInfo kTypeInfo;

  // Bytes = registers x 16; made at once when there is a device.
  ConstantBuffer(IRenderer& renderer, uint32_t registers, uint32_t slot, uint32_t usage);
  ~ConstantBuffer() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || RenderBuffer::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ConstantBuffer"; }
  void ReleaseDeviceObject() override;
  uint64_t GetMemorySize() const override { return bytes_; }

  // The whole buffer, or null (also without a device buffer).
  uint8_t* LockAll();
  void Unlock();

  uint32_t Bytes() const { return bytes_; }
  uint32_t Slot() const { return slot_; }
  int32_t ConstructionResult() const { return result_; }

 private:
  uint32_t bytes_;
  uint32_t slot_;
  int32_t result_ = 3;
};

// Shader stages, in the order of "GPUPS_PS" ... "GPUPS_CS".
enum class ShaderStage : uint32_t { kPixel, kVertex, kGeometry, kHull, kDomain, kCompute, kCount };
const char* ShaderStageName(uint32_t stage);

class ConstantBufferCache {
 public:
  static constexpr uint32_t kStages = 6;
  static constexpr uint32_t kSlots = 8;

  explicit ConstantBufferCache(IRenderer& renderer) : renderer_(renderer) {}
  ~ConstantBufferCache() { Clear(); }
  ConstantBufferCache(const ConstantBufferCache&) = delete;
  ConstantBufferCache& operator=(const ConstantBufferCache&) = delete;

  // size x count bytes of constants for the stage's slot, or null (no
  // device, a stage or slot out of range, or a size past 32 bits).
  uint8_t* Lock(uint32_t stage, uint32_t size, uint32_t slot, uint32_t count);
  // Unlocks the pending buffer: its device buffer, with its slot out.
  GpuBuffer* Unlock(uint32_t* slot);
  // Releases every buffer; the next lock of any size makes a new one.
  void Clear();

  ConstantBuffer* Current(uint32_t stage, uint32_t slot) const {
    return stage < kStages && slot < kSlots ? lists_[stage][slot].current : nullptr;
  }
  size_t SizeCount(uint32_t stage, uint32_t slot) const {
    return stage < kStages && slot < kSlots ? lists_[stage][slot].sizes.size() : 0;
  }

 private:
  struct Entry {
    uint32_t bytes;
    ConstantBuffer* buffer;
  };
  struct SizeList {
    std::vector<Entry> sizes;  // ascending, unique
    ConstantBuffer* current = nullptr;
  };

  ConstantBuffer* Find(SizeList& list, uint32_t bytes, uint32_t slot);

  IRenderer& renderer_;
  std::array<std::array<SizeList, kSlots>, kStages> lists_{};
  ConstantBuffer* pending_ = nullptr;
};

}  // namespace zrn
