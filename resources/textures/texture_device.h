#pragma once
// What textures ask of the renderer's graphics device: device textures
// with their views, mapping and updating subresources, copies, the device
// lock, the device-thread test and the renderer's resource lists. The
// server has no device (null_texture_device.h); the renderer implements
// this seam over its own device.
//
// Every device and device-context call of a texture runs under DeviceLock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace zrn {

class DeviceResource;
class Texture;

enum class DeviceTextureKind : uint8_t { k1D, k2D, k3D };
enum class DeviceUsage : uint8_t { kDefault, kImmutable, kDynamic, kStaging };

enum DeviceBindFlag : uint32_t {
  kDeviceBindShaderResource = 0x1,
  kDeviceBindRenderTarget = 0x2,
  kDeviceBindUnorderedAccess = 0x4,
  kDeviceBindDepthStencil = 0x8,
};
enum DeviceCpuAccess : uint32_t {
  kDeviceCpuWrite = 0x1,
  kDeviceCpuRead = 0x2,
};
enum DeviceMiscFlag : uint32_t {
  kDeviceMiscGenerateMips = 0x1,
  kDeviceMiscTextureCube = 0x2,
};

struct DeviceTextureDesc {
  DeviceTextureKind kind = DeviceTextureKind::k2D;
  uint32_t width = 0;
  uint32_t height = 1;
  uint32_t depth = 1;      // volumes only
  uint32_t arraySize = 1;  // six for a cube, the slices of an array
  uint32_t mipLevels = 0;  // 0: the full chain
  uint32_t format = 0;
  DeviceUsage usage = DeviceUsage::kDefault;
  uint32_t bindFlags = 0;
  uint32_t cpuAccess = 0;
  uint32_t miscFlags = 0;
  uint32_t sampleCount = 1;
  uint32_t sampleQuality = 0;
};

// One subresource's initial data.
struct DeviceSubresourceData {
  const void* data = nullptr;
  uint32_t rowPitch = 0;
  uint32_t slicePitch = 0;
};

// A region of a subresource: [left, right) x [top, bottom) x [front, back).
struct DeviceBox {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t front = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;
  uint32_t back = 0;
};

enum class DeviceMapMode : uint8_t { kRead, kWrite, kReadWrite, kWriteDiscard };

struct DeviceMapped {
  unsigned char* data = nullptr;
  uint32_t rowPitch = 0;
  uint32_t depthPitch = 0;
};

enum class ShaderViewKind : uint8_t {
  k1D,
  kCube,
  k2DArray,
  k2D,
  k2DMultisample,
  k2DMultisampleArray,
  k3D,
};

class DeviceTexture {
 public:
  virtual ~DeviceTexture() = default;
  // As created, with the mip levels of a full chain filled in.
  virtual const DeviceTextureDesc& Desc() const = 0;
};

class DeviceView {
 public:
  virtual ~DeviceView() = default;
};

// The bytes of device textures made, by kind; a texture's memory size
// joins its kind's total when its device texture is made and leaves it
// when the last reference of that device texture goes.
struct TextureMemoryTotals {
  std::atomic<int64_t> renderTargets{0};
  std::atomic<int64_t> staging{0};
  std::atomic<int64_t> other{0};
};

class TextureDevice {
 public:
  TextureDevice() = default;
  TextureDevice(const TextureDevice&) = delete;
  TextureDevice& operator=(const TextureDevice&) = delete;
  virtual ~TextureDevice() = default;

  // False when there is no graphics device: device creation then fails.
  // A question only: it writes nothing.
  virtual bool HasDevice() = 0;
  // Null when the device refuses (out of memory, a description it cannot
  // make). Initial data, when given, has one entry a subresource.
  virtual std::shared_ptr<DeviceTexture> CreateTexture(
      const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) = 0;
  virtual std::shared_ptr<DeviceView> CreateShaderResourceView(DeviceTexture& texture,
                                                               ShaderViewKind kind) = 0;
  virtual std::shared_ptr<DeviceView> CreateRenderTargetView(DeviceTexture& texture, uint32_t slice,
                                                             uint32_t mip) = 0;
  virtual std::shared_ptr<DeviceView> CreateUnorderedAccessView(DeviceTexture& texture,
                                                                uint32_t slice, uint32_t mip) = 0;
  virtual bool Map(DeviceTexture& texture, uint32_t subresource, DeviceMapMode mode,
                   DeviceMapped& mapped) = 0;
  virtual void Unmap(DeviceTexture& texture, uint32_t subresource) = 0;
  // Data rows are rowPitch apart, depth slices depthPitch; no box: the
  // whole subresource.
  virtual void UpdateSubresource(DeviceTexture& texture, uint32_t subresource, const DeviceBox* box,
                                 const void* data, uint32_t rowPitch, uint32_t depthPitch) = 0;
  virtual void CopyResource(DeviceTexture& destination, DeviceTexture& source) = 0;
  virtual void CopySubresourceRegion(DeviceTexture& destination, uint32_t destinationSubresource,
                                     DeviceTexture& source, uint32_t sourceSubresource) = 0;

  virtual std::recursive_mutex& DeviceLock() = 0;
  // True on the device's thread, or on any thread while none is set.
  virtual bool IsDeviceThread() const = 0;
  // The renderer's list of textures with device objects.
  virtual void AddResource(Texture& texture) = 0;
  virtual void RemoveResource(Texture& texture) = 0;
  // Takes the texture over: the device's thread releases its device
  // objects and deletes it.
  virtual void QueueRelease(std::unique_ptr<Texture> texture) = 0;
  // A registered resource being destroyed leaves the renderer's registry.
  virtual void UnlinkResource(DeviceResource& resource) {}

  TextureMemoryTotals& MemoryTotals() { return totals_; }

 private:
  TextureMemoryTotals totals_;
};

}  // namespace zrn
