#pragma once
// The server's texture device: there is no graphics device. Device
// creation answers "no device" and says so once in the report log, on the
// first texture that asks; textures then exist without device objects,
// and no device operation is reached.

#include <atomic>

#include "resources/textures/texture_device.h"

namespace zrn {

class NullTextureDevice final : public TextureDevice {
 public:
  static constexpr const char* kNoDeviceLine =
      "Textures: no graphics device on the server; textures are kept without device objects";

  bool HasDevice() override { return false; }
  std::shared_ptr<DeviceTexture> CreateTexture(
      const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) override;
  std::shared_ptr<DeviceView> CreateShaderResourceView(DeviceTexture&, ShaderViewKind) override {
    return nullptr;
  }
  std::shared_ptr<DeviceView> CreateRenderTargetView(DeviceTexture&, uint32_t, uint32_t) override {
    return nullptr;
  }
  std::shared_ptr<DeviceView> CreateUnorderedAccessView(DeviceTexture&, uint32_t,
                                                        uint32_t) override {
    return nullptr;
  }
  bool Map(DeviceTexture&, uint32_t, DeviceMapMode, DeviceMapped&) override { return false; }
  void Unmap(DeviceTexture&, uint32_t) override {}
  void UpdateSubresource(DeviceTexture&, uint32_t, const DeviceBox*, const void*, uint32_t,
                         uint32_t) override {}
  void CopyResource(DeviceTexture&, DeviceTexture&) override {}
  void CopySubresourceRegion(DeviceTexture&, uint32_t, DeviceTexture&, uint32_t) override {}

  std::recursive_mutex& DeviceLock() override { return lock_; }
  // No device thread is ever set.
  bool IsDeviceThread() const override { return true; }
  void AddResource(Texture&) override {}
  void RemoveResource(Texture&) override {}
  // Nothing to wait for: the texture goes at once.
  void QueueRelease(std::unique_ptr<Texture> texture) override;

 private:
  void NoteOnce();

  std::recursive_mutex lock_;
  std::atomic<bool> noted_{false};
};

}  // namespace zrn
