#pragma once
// Vertex, index and shader buffers: element-addressed buffers that map
// whole or in part, upload a CPU copy at Unmap where the device cannot map
// them, and append ring-style for streamed geometry.
//
// Without a device the objects exist and are registered but hold no
// device buffer; Map then answers null except for usages 0 and 4, which
// map a CPU copy.

#include <cstdint>

#include "src/render/zrn_rendbuffer.h"

namespace zrn {

// What vertex and index buffers share: mapping by element.
class ElementBuffer : public RenderBuffer {
 public:
  ElementBuffer(IRenderer& renderer, uint32_t usage) : RenderBuffer(renderer, usage) {}

  // Element first on; (0, 0) maps the whole buffer. Null on failure.
  uint8_t* Map(uint32_t first, uint32_t count, uint32_t flags);
  // 0, or 3 when making an immutable buffer from the copy failed.
  int32_t Unmap();
  // A ring write of count elements on a dynamic buffer; the generation
  // goes out. Null for immutable buffers and counts not below capacity.
  uint8_t* AppendMap(uint32_t count, int32_t* generation);
  // The start element of the last append.
  uint32_t AppendUnmap();
  bool IsAppendValid(int32_t generation, uint32_t start) const {
    return generation == Generation() && appendStart_ >= start;
  }
  uint32_t ElementCount() const { return count_; }
  // The next AppendMap starts here (at the count: it wraps).
  void SetAppendPosition(uint32_t element) { appendPosition_ = element; }
  virtual uint32_t ElementSize() const = 0;

 protected:
  int32_t Construct(RenderBufferKind kind, const void* data, std::atomic<int32_t>& counter);
  virtual const char* MapTag() const = 0;
  virtual const char* MapName() const = 0;
  RenderBufferKind kind_ = RenderBufferKind::kVertex;
  uint32_t count_ = 0;

 private:
  uint8_t* MapDevice(uint32_t mapType, uint32_t flags, uint32_t byteOffset);
  std::atomic<int32_t>* counter_ = nullptr;
};

class VertexBuffer : public ElementBuffer {
 public:
  static const TypeInfo kTypeInfo;

  // Construction reports 0, or 3 without a device or when the device
  // buffer cannot be made.
  VertexBuffer(IRenderer& renderer, const void* data, uint32_t usage, uint32_t count,
               uint32_t stride);
  ~VertexBuffer() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || DeviceResource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "VertexBuffer"; }
  void ReleaseDeviceObject() override;
  uint64_t GetMemorySize() const override { return uint64_t{count_} * stride_; }

  uint32_t ElementSize() const override { return stride_; }
  uint32_t Stride() const { return stride_; }
  uint32_t VertexCount() const { return count_; }
  int32_t ConstructionResult() const { return result_; }

 protected:
  // For shader buffers, which make their own device buffer.
  VertexBuffer(IRenderer& renderer, uint32_t usage, uint32_t count, uint32_t stride);
  const char* MapTag() const override { return "LOCK_VB"; }
  const char* MapName() const override { return "zrn::VertexBuffer::Map"; }

  uint32_t stride_;
  int32_t result_ = 3;
};

class IndexBuffer final : public ElementBuffer {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kFormat16 = 57;
  static constexpr uint32_t kFormat32 = 42;

  IndexBuffer(IRenderer& renderer, const void* data, uint32_t format, uint32_t usage,
              uint32_t count);
  ~IndexBuffer() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || DeviceResource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IndexBuffer"; }
  void ReleaseDeviceObject() override;
  uint64_t GetMemorySize() const override { return uint64_t{count_} * ElementSize(); }

  // 2 for format 57, else 4.
  uint32_t ElementSize() const override { return format_ == kFormat16 ? 2 : 4; }
  uint32_t Format() const { return format_; }
  uint32_t IndexCount() const { return count_; }
  int32_t ConstructionResult() const { return result_; }

 private:
  const char* MapTag() const override { return "LOCK_IB"; }
  const char* MapName() const override { return "zrn::IndexBuffer::Map"; }

  uint32_t format_;
  int32_t result_ = 3;
};

// A vertex buffer that shaders read (and, kinds 5 and 6, write) through
// views; its bytes count in the shader-buffer counter only.
class ShaderBuffer final : public VertexBuffer {
 public:
  ShaderBuffer(IRenderer& renderer, RenderBufferKind kind, uint32_t usage, uint32_t bytes,
               uint32_t stride, const void* data);
  ~ShaderBuffer() override;
  void ReleaseDeviceObject() override;

  RenderBufferKind Kind() const { return kind_; }
  DeviceView* ShaderView() const { return shaderView_.get(); }
  DeviceView* UnorderedView() const { return unorderedView_.get(); }

 private:
  int32_t CreateViews();

  std::shared_ptr<DeviceView> shaderView_;
  std::shared_ptr<DeviceView> unorderedView_;
};

}  // namespace zrn
