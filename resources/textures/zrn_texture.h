#pragma once
// The newer engine's texture: a device resource of the renderer that is
// also a managed resource. It describes the texture (size, mip count,
// format, flags, type), owns its device texture and views, and offers
// level locks, level updates, fills, copies and uploads of decoded images.
// Without a graphics device only immutable textures exist, and they have
// no device texture.
//
// Slices: 6 for a cube, the depth for an array, else 1. A texture is a
// volume with TEXFLAG_3D, or deeper than 1 without being a cube or array.
//
// Counted: a texture starts with one reference, owned by its creator.
// The last release of a registered texture goes to its manager's texture
// registry, which caches or drops it; any other is deleted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/zrn/base_item.h"
#include "core/zrn/resource_name_ref.h"
#include "resources/counted_ref.h"
#include "resources/resource_object.h"
#include "resources/textures/texture_device.h"
#include "resources/textures/texture_flags.h"

namespace zrn {

class CInputStream;
class ImageData;
class ImageLoader;

// The base of everything that owns a device object: buffers, textures,
// render targets, shaders, queries and swap chains. The renderer keeps
// every registered resource in one intrusive list (the link below), so it
// can drop and remake device objects around a device reset, dump them and
// report the ones left at shutdown.
//
// Generation: starts at 1, grows by 2 at each BeforeReset and by 1 when an
// appended buffer wraps; data written under an older one is stale.
class DeviceResource : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  // The renderer's registry link; only the registry writes it.
  struct RegistryLink {
    DeviceResource* next = nullptr;
    DeviceResource* previous = nullptr;
    bool linked = false;
  };

  explicit DeviceResource(TextureDevice& renderer) : renderer_(&renderer) {}
  // A resource still registered leaves the registry.
  ~DeviceResource() override;
  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "DeviceResource"; }

  virtual void SwapGeneration(DeviceResource& other) { std::swap(version_, other.version_); }
  virtual void BeforeReset() {
    ReleaseDeviceObject();
    version_ += 2;
  }
  // 0 when the device object is back, 3 when it cannot be made.
  virtual int32_t AfterReset() { return CreateDeviceObject(); }
  virtual int32_t CreateDeviceObject() { return 0; }
  virtual void ReleaseDeviceObject() {}
  virtual uint64_t GetMemorySize() const { return 0; }
  // Drops one reference (the leak report's step); the count left.
  virtual int32_t ReleaseReference() { return 0; }

  TextureDevice& Renderer() const { return *renderer_; }
  uint32_t Version() const { return version_; }
  int32_t Generation() const { return static_cast<int32_t>(version_); }
  void AdvanceGeneration() { ++version_; }
  // The frame number plus 3 at the last bind or lock.
  uint32_t LastUse() const { return lastUse_.load(std::memory_order_relaxed); }
  void StampUse(uint32_t stamp) { lastUse_.store(stamp, std::memory_order_relaxed); }
  RegistryLink& Link() { return link_; }
  const RegistryLink& Link() const { return link_; }

 protected:
  TextureDevice* renderer_;
  uint32_t version_ = 1;

 private:
  RegistryLink link_;
  std::atomic<uint32_t> lastUse_{0};
};

// A box within a level: [x0, x1) x [y0, y1) x [z0, z1).
struct TextureBox {
  uint16_t x0 = 0;
  uint16_t y0 = 0;
  uint16_t x1 = 0;
  uint16_t y1 = 0;
  uint16_t z0 = 0;
  uint16_t z1 = 1;
};

struct TextureLock {
  unsigned char* data = nullptr;
  uint32_t rowPitch = 0;
  uint32_t slicePitch = 0;
};

// What a lock reports of the texture: bind flags and usage are -1 without
// a device texture.
struct TextureLockDescription {
  uint32_t format = 0;
  int32_t bindFlags = -1;
  int32_t usage = -1;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
};

class Texture : public DeviceResource, public ResourceRef {
 public:
  static const TypeInfo kTypeInfo;
  // The source location the out-of-memory handler is told of.
  static constexpr const char* kOutOfMemorySource = "src/render/zrn_texture";
  static constexpr int kOutOfMemoryLine = 1671;
  static constexpr int kCreationAttempts = 6;

  explicit Texture(TextureDevice& renderer);
  Texture(TextureDevice& renderer, ResourceName name);
  // The mip count from DefaultTextureFormat; format 87, type 17.
  Texture(TextureDevice& renderer, ResourceName name, uint32_t width, uint32_t height,
          uint32_t depth, uint32_t flags);
  Texture(TextureDevice& renderer, ResourceName name, uint32_t width, uint32_t height,
          uint32_t depth, uint32_t mipCount, uint32_t flags);
  // Leaves its manager's registry; releases its device objects.
  ~Texture() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || DeviceResource::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Texture"; }

  // ---- counting ----
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // The count left; the last release of a registered texture goes to its
  // manager's registry.
  int32_t Release() const;
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }
  // The registry's step under its lock: drops one reference, the count left.
  int32_t DropReference() const { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

  // ---- the managed resource ----
  void Touch(int32_t argument) override;
  uint64_t GetMemorySize() const override { return MemorySize(); }
  void ReleaseDeviceObject() override { ReleaseDeviceObjects(); }
  int32_t ReleaseReference() override { return Release(); }
  const ResourceName& GetResourceName() const override { return name_; }
  uint64_t FlushDevice() override;

  // ---- description ----
  const ResourceName& Name() const { return name_; }
  void SetName(ResourceName name) { name_ = std::move(name); }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t Depth() const { return depth_; }
  uint32_t MipCount() const { return mipCount_; }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void AddFlags(uint32_t flags) { flags_ |= flags; }
  void ClearFlags(uint32_t flags) { flags_ &= ~flags; }
  bool HasFlags(uint32_t flags) const { return (flags_ & flags) != 0; }
  int32_t Type() const { return type_; }
  void SetType(int32_t type) { type_ = type; }
  uint32_t Format() const { return format_; }
  void SetFormat(uint32_t format) { format_ = format; }

  uint32_t Slices() const;
  bool IsVolume() const;
  uint32_t SubresourceIndex(uint32_t slice, uint32_t mip) const { return mip + slice * mipCount_; }
  uint32_t LevelWidth(uint32_t mip) const;
  uint32_t LevelHeight(uint32_t mip) const;
  uint32_t LevelDepth(uint32_t mip) const;
  // 0 without a device texture or with mip count 0.
  uint64_t MemorySize() const;

  DeviceTexture* GetDeviceTexture() const { return deviceTexture_.get(); }
  DeviceView* ShaderResourceView() const { return shaderView_.get(); }
  size_t RenderTargetViewCount() const { return renderTargetViews_.size(); }
  DeviceView* RenderTargetView(size_t index) const {
    return index < renderTargetViews_.size() ? renderTargetViews_[index].get() : nullptr;
  }
  // Holds device objects made elsewhere (one reference each).
  void SetDeviceObjects(std::shared_ptr<DeviceTexture> texture,
                        std::shared_ptr<DeviceView> shaderView);
  size_t UnorderedAccessViewCount() const { return unorderedViews_.size(); }

  // ---- operations: 0 success, 3 failure ----
  // Makes the device texture; initial data, when given, has one entry per
  // subresource, the mips of slice 0 first.
  // Render targets pass their sample count and quality.
  int32_t CreateDeviceTexture(std::span<const DeviceSubresourceData> initial = {},
                              uint32_t sampleCount = 1, uint32_t sampleQuality = 0);
  int32_t UploadImage(ImageData& image, uint32_t x, uint32_t y, uint32_t z);
  // Data rows are dataPitch apart (0: packed for the box, or for the whole
  // level without one); depth slices follow each other packed.
  int32_t UpdateLevel(uint32_t slice, uint32_t mip, const void* data, const TextureBox* box,
                      uint32_t dataPitch = 0);
  bool Lock(uint32_t mip, const TextureBox* box, TextureLock& out,
            TextureLockDescription* description, bool readOnly);
  bool LockSlice(uint32_t slice, uint32_t mip, const TextureBox* box, TextureLock& out,
                 TextureLockDescription* description, bool readOnly);
  bool LockVolume(uint32_t mip, const TextureBox* box, TextureLock& out,
                  TextureLockDescription* description, bool readOnly);
  void Unlock(uint32_t mip) { UnlockSlice(0, mip); }
  void UnlockSlice(uint32_t slice, uint32_t mip);
  // Channels in 0 ... 1, rounded to 8 bits (ties to even), packed A R G B
  // from the high byte down.
  int32_t FillColor(float r, float g, float b, float a, uint32_t x, uint32_t y, uint32_t width,
                    uint32_t height);
  int32_t Fill(uint32_t value, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  int32_t CopyFrom(Texture& source);
  // Exchanges the contents (version, device objects, size, mips, flags,
  // format); the name, type, manager and reference fields stay.
  void SwapContents(Texture& other);
  void ReleaseDeviceObjects();
  // Shares the source's device objects (a texture view).
  void ShareDeviceObjects(const Texture& source);

 private:
  struct AlignedDelete {
    void operator()(unsigned char* data) const;
  };

  uint64_t ComputedMemorySize() const;
  DeviceTextureDesc Describe(bool withData) const;
  std::shared_ptr<DeviceTexture> TryCreate(const DeviceTextureDesc& desc,
                                           std::span<const DeviceSubresourceData> initial);
  void CreateViews(const DeviceTextureDesc& desc);
  std::atomic<int64_t>& TotalOfKind();
  bool LockSubresource(uint32_t slice, uint32_t mip, const TextureBox* box, TextureLock& out,
                       TextureLockDescription* description, bool readOnly);
  bool BoxWithinLevel(uint32_t mip, const TextureBox& box) const;
  // Initial data of every subresource: the locked one from the CPU lock
  // buffer, the others zero.
  int32_t CreateFromLockBuffer(uint32_t slice, uint32_t mip);

  mutable std::atomic<int32_t> count_{1};
  std::shared_ptr<DeviceTexture> deviceTexture_;
  std::shared_ptr<DeviceView> shaderView_;
  std::vector<std::shared_ptr<DeviceView>> renderTargetViews_;
  std::vector<std::shared_ptr<DeviceView>> unorderedViews_;
  ResourceName name_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint16_t depth_ = 0;
  uint16_t mipCount_ = 0;
  uint32_t flags_ = 0;
  int32_t type_ = kTextureTypeDefault;
  uint32_t format_ = 87;
  std::unique_ptr<unsigned char, AlignedDelete> lockBuffer_;
  TextureBox lockBox_;
  uint32_t lockSlice_ = 0;
  uint32_t lockMip_ = 0;
};

using TextureRef = CountedRef<Texture>;

// The flags a texture made for the image takes: TEXFLAG_NO_MIPS for one
// mip, TEXFLAG_CUBE for six faces, TEXFLAG_ARRAY for other face counts
// above one, and TEXFLAG_IMMUTABLE unless one of keepsMutable is set.
uint32_t TextureFlagsForImage(const ImageData& image, uint32_t flags, uint32_t keepsMutable);

// ---- the renderer's texture operations ----

// A texture object of the source's size and mips sharing its device
// objects, flagged TEXFLAG_PLACEHOLDER; the source becomes TEXFLAG_LENT.
TextureRef CreateTextureView(TextureDevice& renderer, ResourceName name, Texture& source,
                             uint32_t flags);
// Null for sizes past the image limits and, unless immutable, when the
// device texture cannot be made.
TextureRef CreateTexture(TextureDevice& renderer, ResourceName name, uint32_t width,
                         uint32_t height, uint32_t depth, uint32_t mipCount, uint32_t format,
                         uint32_t flags, int32_t type);
// Depth 1, one mip with TEXFLAG_NO_MIPS, else the full chain.
TextureRef CreateTexture2D(TextureDevice& renderer, ResourceName name, uint32_t width,
                           uint32_t height, uint32_t format, uint32_t flags, int32_t type);
// Decodes the stream, dropping skip top mips, and uploads it; null when
// either fails.
TextureRef CreateTextureFromStream(TextureDevice& renderer, ImageLoader& images, uint32_t skip,
                                   ResourceName name, CInputStream& stream, uint32_t flags);

}  // namespace zrn
