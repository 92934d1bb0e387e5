#pragma once
// A shader the renderer binds: its bytecode and, with a device, the device
// object made from it. The draw state refers to shaders by pointer and binds
// their device objects; without a device a shader has none and binds
// nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/render/device/render_device.h"
#include "src/render/zrn_rendbuffer.h"
#include "src/render/zrn_rendshadertable.h"

namespace zrn {

class RenderShader {
 public:
  RenderShader() = default;
  RenderShader(std::vector<uint8_t> bytecode, std::shared_ptr<GpuState> deviceObject)
      : bytecode_(std::move(bytecode)), deviceObject_(std::move(deviceObject)) {}
  RenderShader(const RenderShader&) = delete;
  RenderShader& operator=(const RenderShader&) = delete;
  virtual ~RenderShader() = default;

  GpuState* DeviceObject() const { return deviceObject_.get(); }
  std::span<const uint8_t> Bytecode() const { return bytecode_; }

 protected:
  std::vector<uint8_t> bytecode_;
  std::shared_ptr<GpuState> deviceObject_;
};

// A shader the renderer made for a key: one object per key for the
// renderer's life, counted, registered as a device resource. Its device code
// comes from CreateFromBytecode; without a device it has none and binds
// nothing.
class KeyedShader : public CountedDeviceResource, public RenderShader, public ShaderDef {
 public:
  KeyedShader(IRenderer& renderer, const ShaderDef& key);
  // Leaves the renderer's table and list.
  ~KeyedShader() override;
  int32_t CreateDeviceObject() override { return 0; }  // not remade by a reset
  void ReleaseDeviceObject() override { deviceObject_.reset(); }
  uint64_t GetMemorySize() const override { return 0; }

  // False for null code or a device that refuses it; true without a device
  // (no device object is made).
  bool CreateFromBytecode(const uint8_t* code, size_t size);
  // The rest of the stream as bytecode; a stream that is not open, larger
  // than kMaxStreamBytes or shorter than it says is refused.
  bool LoadFromStream(CInputStream& stream);
  static constexpr uint64_t kMaxStreamBytes = 16u << 20;

 protected:
  virtual int32_t CreateOnDevice(RenderDevice& device, std::span<const uint8_t> code,
                                 std::shared_ptr<GpuState>& out) = 0;
  // Vertex shaders keep their code, which their input layouts are made from.
  virtual bool KeepsBytecode() const { return false; }
};

class VertexShader final : public KeyedShader {
 public:
  using KeyedShader::KeyedShader;
  const char* GetClassName() const override { return "VertexShader"; }

 private:
  int32_t CreateOnDevice(RenderDevice& device, std::span<const uint8_t> code,
                         std::shared_ptr<GpuState>& out) override {
    return device.CreateVertexShader(code, out);
  }
  bool KeepsBytecode() const override { return true; }
};

class PixelShader final : public KeyedShader {
 public:
  using KeyedShader::KeyedShader;
  const char* GetClassName() const override { return "PixelShader"; }

 private:
  int32_t CreateOnDevice(RenderDevice& device, std::span<const uint8_t> code,
                         std::shared_ptr<GpuState>& out) override {
    return device.CreatePixelShader(code, out);
  }
};

class ComputeShader final : public KeyedShader {
 public:
  using KeyedShader::KeyedShader;
  const char* GetClassName() const override { return "ComputeShader"; }

 private:
  int32_t CreateOnDevice(RenderDevice& device, std::span<const uint8_t> code,
                         std::shared_ptr<GpuState>& out) override {
    return device.CreateComputeShader(code, out);
  }
};

}  // namespace zrn
