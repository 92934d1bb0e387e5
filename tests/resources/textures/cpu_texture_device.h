#pragma once
// A texture device that keeps every subresource in memory, so that the
// tests run the device paths of textures: creation with initial data,
// maps, subresource updates with boxes and copies. It records what it was
// asked, can refuse a number of creations (as a device out of memory
// does), and can pad its row pitches so that copies between pitches show.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "resources/textures/texture_device.h"
#include "resources/textures/zrn_texture.h"

namespace zrn::texture_test {

class CpuDeviceTexture final : public DeviceTexture {
 public:
  struct Level {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t rowPitch = 0;
    uint32_t rows = 0;  // block rows for block formats
    std::vector<unsigned char> bytes;
  };

  CpuDeviceTexture(const DeviceTextureDesc& desc, uint32_t pitchPadding);
  const DeviceTextureDesc& Desc() const override { return desc_; }
  uint32_t SubresourceCount() const { return static_cast<uint32_t>(levels_.size()); }
  Level& At(uint32_t subresource) { return levels_.at(subresource); }
  const Level& At(uint32_t subresource) const { return levels_.at(subresource); }
  // The packed bytes of a subresource's rows, without the pitch padding.
  std::vector<unsigned char> Packed(uint32_t subresource) const;

 private:
  DeviceTextureDesc desc_;
  std::vector<Level> levels_;
};

class CpuTextureDevice final : public TextureDevice {
 public:
  bool HasDevice() override { return true; }
  std::shared_ptr<DeviceTexture> CreateTexture(
      const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) override;
  std::shared_ptr<DeviceView> CreateShaderResourceView(DeviceTexture& texture,
                                                       ShaderViewKind kind) override;
  std::shared_ptr<DeviceView> CreateRenderTargetView(DeviceTexture&, uint32_t, uint32_t) override {
    return std::make_shared<DeviceView>();
  }
  std::shared_ptr<DeviceView> CreateUnorderedAccessView(DeviceTexture&, uint32_t,
                                                        uint32_t) override {
    return std::make_shared<DeviceView>();
  }
  bool Map(DeviceTexture& texture, uint32_t subresource, DeviceMapMode mode,
           DeviceMapped& mapped) override;
  void Unmap(DeviceTexture& texture, uint32_t subresource) override { ++unmaps; }
  void UpdateSubresource(DeviceTexture& texture, uint32_t subresource, const DeviceBox* box,
                         const void* data, uint32_t rowPitch, uint32_t depthPitch) override;
  void CopyResource(DeviceTexture& destination, DeviceTexture& source) override;
  void CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                             DeviceTexture& source, uint32_t sourceSubresource) override;
  std::recursive_mutex& DeviceLock() override { return lock_; }
  bool IsDeviceThread() const override { return deviceThread; }
  void AddResource(Texture& texture) override { resources.insert(&texture); }
  void RemoveResource(Texture& texture) override { resources.erase(&texture); }
  void QueueRelease(std::unique_ptr<Texture> texture) override {
    released.push_back(std::move(texture));
  }

  static CpuDeviceTexture& Of(const Texture& texture) {
    return static_cast<CpuDeviceTexture&>(*texture.GetDeviceTexture());
  }

  // Creations refused before the next one succeeds.
  int refuseCreations = 0;
  int creationCalls = 0;
  uint32_t pitchPadding = 0;
  bool deviceThread = true;
  int unmaps = 0;
  int updates = 0;
  int resourceCopies = 0;
  std::vector<DeviceMapMode> mapModes;
  std::vector<DeviceTextureDesc> created;
  std::vector<ShaderViewKind> shaderViews;
  std::vector<std::pair<uint32_t, uint32_t>> regionCopies;  // destination, source
  std::set<Texture*> resources;
  std::vector<std::unique_ptr<Texture>> released;

 private:
  std::recursive_mutex lock_;
};

// A fixture's first base: the manager's textures live on the device until
// the manager, made by a later base, goes.
struct CpuDeviceHolder {
  CpuTextureDevice device_;
};

}  // namespace zrn::texture_test
