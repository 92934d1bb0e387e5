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

#include "src/render/device/render_device.h"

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

}  // namespace zrn
