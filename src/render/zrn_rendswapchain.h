#pragma once
// The binding of a window to the device: the device's swap chain, the
// views of its back buffers and a render target wrapping the current one,
// so that the back buffer is pushed and cleared like any other target.
//
// Made only with a window and a device: the server has neither and makes
// none. At most four back buffers are tracked; the wrapper lives as long as
// the swap chain's device objects.

#include <cstdint>
#include <memory>
#include <vector>

#include "src/render/device/render_device.h"
#include "src/render/zrn_rendbuffer.h"

namespace zrn {

class RenderTarget;

class SwapChain final : public CountedDeviceResource {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kMaxBackBuffers = 4;
  static constexpr uint32_t kDefaultFormat = 87;

  // Format 0 is the default format.
  SwapChain(IRenderer& renderer, void* window, uint32_t width, uint32_t height, uint32_t format,
            uint32_t depthFormat, uint32_t multisample);
  ~SwapChain() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || DeviceResource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "SwapChain"; }
  int32_t AfterReset() override;
  // 0, or 3 when the device's swap chain or the back buffer's view cannot
  // be had.
  int32_t CreateDeviceObject() override;
  void ReleaseDeviceObject() override;
  // The device's result (its occluded status is a success), 0 without a
  // device swap chain.
  int32_t Present();

  // The device's answers; a failure without a device swap chain.
  int32_t SetFullscreenState(bool fullscreen, GpuOutput* output);
  int32_t ContainingOutput(std::shared_ptr<GpuOutput>& out);

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Format() const { return format_; }
  uint32_t DepthFormat() const { return depthFormat_; }
  // The wrapper of the current back buffer; null before the first views.
  RenderTarget* Target() const { return wrapper_; }
  size_t BackBufferCount() const { return backBuffers_.size(); }
  DeviceView* BackBufferView(size_t index) const;

 private:
  struct BackBuffer {
    std::shared_ptr<DeviceTexture> texture;
    std::shared_ptr<DeviceView> view;
  };

  GpuSwapChainDesc Describe() const;
  void TakeOutput();
  // Finds or records back buffer 0 and hands it to the wrapper.
  bool RefreshViews();

  std::vector<BackBuffer> backBuffers_;
  std::shared_ptr<GpuSwapChain> device_;
  RenderTarget* wrapper_ = nullptr;
  uint32_t width_;
  uint32_t height_;
  void* window_;
  uint32_t format_;
  uint32_t depthFormat_;
  uint32_t multisample_;
};

}  // namespace zrn
