/*
 * Builds device textures, fills them and copies between them, while keeping count of the memory
 * they take. CreateDeviceTexture turns flags, sizes and mip count into a device description,
 * retries when memory runs out, adds the size to a total and makes the views; ReleaseDeviceObjects
 * takes all that back. CreateTexture leaves an immutable texture without a device texture until
 * its contents arrive, through UploadImage or the unlocking of a buffer. Other writes go through
 * UpdateLevel, which maps dynamic and staging textures and uploads directly to the rest. Creation,
 * mapping and copying run under the renderer's device lock.
 */
#include "resources/textures/zrn_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "core/memory/out_of_memory.h"
#include "resources/images/image_data.h"
#include "resources/images/image_loader.h"
#include "resources/images/texture_formats.h"
#include "resources/resource_manager.h"
#include "resources/textures/texture_registry.h"
#include "resources/textures/texture_rows.h"

namespace zrn {

const TypeInfo DeviceResource::kTypeInfo{"DeviceResource"};
const TypeInfo Texture::kTypeInfo{"Texture"};

namespace zrn_texture {

// No level is smaller than 1: 300 at mip 9 shifts to 0 and becomes 1. From mip 16 on the shift is
// skipped, which gives the same answer for 16-bit sizes and avoids the undefined shift by 32 or
// more.
uint32_t Halved(uint32_t size, uint32_t mip) {
  const uint32_t halved = mip >= 16 ? 0 : size >> mip;
  return halved == 0 ? 1 : halved;
}

// 17 becomes 32, while 16 and 0 stay as they are.
uint64_t RoundUp16(uint64_t bytes) {
  return (bytes + 15) / 16 * 16;
}

// Chooses how ComputedMemorySize rounds: formats in these two inclusive ranges are measured as a
// whole surface, the others row by row.
bool SizedBySurface(uint32_t format) {
  return (format >= 70 && format <= 84) || (format >= 94 && format <= 99);
}

// A format without a pair comes back unchanged, and so does a result passed in again: 71 gives 72,
// and 72 gives 72.
uint32_t SrgbVariant(uint32_t format) {
  switch (format) {
    case 71:
      return 72;
    case 74:
      return 75;
    case 77:
      return 78;
    case 87:
      return 91;
    case 88:
      return 93;
    case 98:
      return 99;
    default:
      return format;
  }
}

// Clamping comes first, so the cast to a byte cannot overflow. In the default rounding mode a tie
// goes to the even number: 0.5 gives 127.5 and then 128.
uint8_t ColourByte(float value) {
  const float scaled = std::nearbyint(std::clamp(value, 0.0f, 1.0f) * 255.0f);
  return static_cast<uint8_t>(scaled);
}

}  // namespace zrn_texture

// ---- construction -----------------------------------------------------------------

DeviceResource::~DeviceResource() {
  // Runs after the Texture destructor has dropped the device objects. Only a resource that was
  // linked into the renderer's list needs taking out of it.
  if (link_.linked) renderer_->UnlinkResource(*this);
}

Texture::Texture(TextureDevice& renderer) : DeviceResource(renderer) {}

Texture::Texture(TextureDevice& renderer, ResourceName name)
    : DeviceResource(renderer), name_(std::move(name)) {}

// Picks the format from the flags. The mip count stays 0, meaning a full chain that the device
// decides on at creation, unless the flags rule mips out and it becomes 1.
Texture::Texture(TextureDevice& renderer, ResourceName name, uint32_t width, uint32_t height,
                 uint32_t depth, uint32_t flags)
    : Texture(renderer, std::move(name)) {
  bool noMips = false;
  format_ = DefaultTextureFormat(flags, noMips);
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  depth_ = static_cast<uint16_t>(depth);
  mipCount_ = noMips ? 1 : 0;
  flags_ = flags;
}

// Leaves the format alone, so a caller has to call SetFormat before device objects are made. Sizes
// are cut to 16 bits here, 65536 becoming 0, which is why CreateTexture checks the limits
// beforehand.
Texture::Texture(TextureDevice& renderer, ResourceName name, uint32_t width, uint32_t height,
                 uint32_t depth, uint32_t mipCount, uint32_t flags)
    : Texture(renderer, std::move(name)) {
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  depth_ = static_cast<uint16_t>(depth);
  mipCount_ = static_cast<uint16_t>(mipCount);
  flags_ = flags;
}

Texture::~Texture() {
  // Leaves the registry's map and flush list before anything is torn down, so that neither still
  // points at a texture whose device objects are gone.
  if (IResourceManager* const manager = Manager()) manager->Textures().Forget(*this);
  ReleaseDeviceObjects();
}

// The lock buffer comes from operator new[] with an alignment of 16 and must be freed with the
// same alignment; a plain delete[] would be undefined.
void Texture::AlignedDelete::operator()(unsigned char* data) const {
  ::operator delete[](data, std::align_val_t{16});
}

// ---- counting and the managed resource -----------------------------------------------

int32_t Texture::Release() const {
  // Counts above 1 are lowered without any lock. A failed exchange reloads count, so the loop ends
  // either with a successful decrement or with the last reference, which is never dropped here but
  // handed on below.
  int32_t count = count_.load(std::memory_order_relaxed);
  while (count > 1)
    if (count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) return count - 1;
  auto* const self = const_cast<Texture*>(this);
  // The registry decides what becomes of a managed texture on its last reference, since it may
  // keep it for a later request. Without a manager the texture deletes itself once the count
  // reaches 0, so the object must not be used after this call.
  if (IResourceManager* const manager = self->Manager())
    return manager->Textures().ReleaseLast(*self);
  const int32_t left = DropReference();
  if (left == 0) delete self;
  return left;
}

void Texture::Touch(int32_t argument) {
  if (!HasFlags(TEXFLAG_ASYNC)) return;
  ResourceRef::Touch(argument);
  // A load is queued only for a texture that is not loaded, has no request under way and has a
  // file to load from. The pending check keeps repeated touches from queueing the same load again.
  if (HasFlags(TEXFLAG_LOADED) || PendingLoad() != nullptr || FileId() == -1) return;
  IResourceManager* const manager = Manager() != nullptr ? Manager() : CurrentResourceManager();
  if (manager != nullptr) manager->Textures().QueueLoad(*this, 0);
}

uint64_t Texture::FlushDevice() {
  IResourceManager* const manager = Manager();
  return manager != nullptr ? manager->Textures().FlushToPlaceholder(*this) : 0;
}

// ---- description --------------------------------------------------------------------

uint32_t Texture::Slices() const {
  // The cube flag wins over the array flag, so a texture with both counts 6 slices. An array keeps
  // its layer count in depth_, and a depth of 0 still counts as one layer.
  if (HasFlags(TEXFLAG_CUBE)) return 6;
  if (HasFlags(TEXFLAG_ARRAY)) return std::max<uint32_t>(depth_, 1);
  return 1;
}

bool Texture::IsVolume() const {
  // Depth above 1 means a volume only when it is not a layer count: depth 4 without flags is a
  // volume, depth 4 with the array flag is four slices.
  return HasFlags(TEXFLAG_3D) || (depth_ > 1 && !HasFlags(TEXFLAG_CUBE | TEXFLAG_ARRAY));
}

uint32_t Texture::LevelWidth(uint32_t mip) const {
  return zrn_texture::Halved(width_, mip);
}
uint32_t Texture::LevelHeight(uint32_t mip) const {
  return zrn_texture::Halved(height_, mip);
}
uint32_t Texture::LevelDepth(uint32_t mip) const {
  // Only a volume gets thinner with each mip. The layers of an array do not shrink, and Slices
  // counts them instead.
  return IsVolume() ? zrn_texture::Halved(depth_, mip) : 1;
}

// Estimates the size from the description alone, so it also works before a device texture exists.
// Levels of the surface-sized formats are rounded up to 16 bytes as a whole; for the others each
// row is, so a row pitch of 20 bytes counts as 32. An unresolved mip count of 0 gives 0.
uint64_t Texture::ComputedMemorySize() const {
  if (mipCount_ == 0) return 0;
  uint64_t sum = 0;
  for (uint32_t mip = 0; mip < mipCount_; ++mip) {
    const uint32_t width = LevelWidth(mip);
    const uint32_t height = LevelHeight(mip);
    const uint32_t depth = LevelDepth(mip);
    if (zrn_texture::SizedBySurface(format_))
      sum += zrn_texture::RoundUp16(TextureSurfaceSize(width, height, depth, format_));
    else
      sum += zrn_texture::RoundUp16(TextureRowPitch(width, format_)) * height * depth;
  }
  return sum * Slices();
}

uint64_t Texture::MemorySize() const {
  return deviceTexture_ != nullptr ? ComputedMemorySize() : 0;
}

// The choice depends on the flags, so the adding in CreateDeviceTexture and the subtracting in
// ReleaseDeviceObjects must see flags that lead to the same total.
std::atomic<int64_t>& Texture::TotalOfKind() {
  TextureMemoryTotals& totals = renderer_->MemoryTotals();
  if (HasFlags(TEXFLAG_RENDER_TARGET)) return totals.renderTargets;
  // Follows Describe: the staging flag next to another usage flag does not produce a staging
  // texture, so such a texture is counted under other.
  if (HasFlags(TEXFLAG_STAGING) && !HasFlags(TEXFLAG_DYNAMIC | TEXFLAG_DEFAULT | TEXFLAG_IMMUTABLE))
    return totals.staging;
  return totals.other;
}

// ---- device texture -------------------------------------------------------------------

DeviceTextureDesc Texture::Describe(bool withData) const {
  DeviceTextureDesc desc;
  desc.format = HasFlags(TEXFLAG_SRGB) ? zrn_texture::SrgbVariant(format_) : format_;
  desc.bindFlags = kDeviceBindShaderResource;
  if (HasFlags(TEXFLAG_RENDER_TARGET)) desc.bindFlags |= kDeviceBindRenderTarget;
  if (HasFlags(TEXFLAG_UNORDERED_ACCESS)) desc.bindFlags |= kDeviceBindUnorderedAccess;
  const uint32_t usageFlags =
      TEXFLAG_DYNAMIC | TEXFLAG_STAGING | TEXFLAG_DEFAULT | TEXFLAG_IMMUTABLE;
  // No usage flag at all means default usage, and the default and immutable flags win over dynamic
  // and staging. Immutable usage also needs initial data, because nothing can be written after
  // creation; without data the texture falls back to default usage.
  if (!HasFlags(usageFlags) || HasFlags(TEXFLAG_DEFAULT | TEXFLAG_IMMUTABLE)) {
    desc.usage =
        withData && HasFlags(TEXFLAG_IMMUTABLE) ? DeviceUsage::kImmutable : DeviceUsage::kDefault;
  } else {
    desc.cpuAccess = kDeviceCpuWrite | (HasFlags(TEXFLAG_CPU_READ) ? kDeviceCpuRead : 0u);
    // Dynamic wins over staging when both are set. A staging texture cannot be bound to the
    // pipeline, so its bind flags are cleared, and CreateDeviceTexture then makes no views for it.
    if (HasFlags(TEXFLAG_DYNAMIC)) {
      desc.usage = DeviceUsage::kDynamic;
    } else {
      desc.usage = DeviceUsage::kStaging;
      desc.bindFlags = 0;
    }
  }
  if (HasFlags(TEXFLAG_GEN_MIPS) && HasFlags(TEXFLAG_RENDER_TARGET))
    desc.miscFlags |= kDeviceMiscGenerateMips;
  if (HasFlags(TEXFLAG_CUBE)) desc.miscFlags |= kDeviceMiscTextureCube;
  desc.arraySize = Slices();
  desc.mipLevels = mipCount_;
  desc.width = width_;
  desc.height = height_;
  // Volumes are sorted out first, so the height test below sees only flat textures. A 256x1
  // texture becomes 1D even without the flag, whereas 1x1 stays 2D and 1x256 is 2D because its
  // height is not 1.
  if (IsVolume()) {
    desc.kind = DeviceTextureKind::k3D;
    desc.depth = depth_;
  } else if (HasFlags(TEXFLAG_1D) ||
             (!(width_ == 1 && height_ == 1) && !HasFlags(TEXFLAG_CUBE | TEXFLAG_ARRAY) &&
              uint32_t{height_} * std::max<uint32_t>(depth_, 1) == 1)) {
    desc.kind = DeviceTextureKind::k1D;
  } else {
    desc.kind = DeviceTextureKind::k2D;
  }
  return desc;
}

std::shared_ptr<DeviceTexture> Texture::TryCreate(const DeviceTextureDesc& desc,
                                                  std::span<const DeviceSubresourceData> initial) {
  for (int attempt = 1;; ++attempt) {
    {
      // The lock covers just the creation call and is given up before the out-of-memory handler is
      // asked to free something.
      const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
      if (std::shared_ptr<DeviceTexture> made = renderer_->CreateTexture(desc, initial))
        return made;
    }
    // Without a device no memory freed would help.
    if (attempt >= kCreationAttempts || !renderer_->HasDevice()) return nullptr;
    // Another attempt is made only if the handler says so. The last allowed attempt returns null
    // above without asking it, so the loop is bounded by kCreationAttempts.
    if (!OutOfMemoryHandler(kOutOfMemorySource, kOutOfMemoryLine, kOutOfMemoryVideo,
                            ComputedMemorySize()))
      return nullptr;
  }
}

// Makes the device texture and its views from the current flags and sizes. An empty span means no
// initial data; otherwise it holds one entry per subresource, slice by slice with the mips inside
// each slice.
int32_t Texture::CreateDeviceTexture(std::span<const DeviceSubresourceData> initial,
                                     uint32_t sampleCount, uint32_t sampleQuality) {
  DeviceTextureDesc desc = Describe(!initial.empty());
  desc.sampleCount = std::max<uint32_t>(sampleCount, 1);
  desc.sampleQuality = sampleQuality;
  // The new texture is made before the old one is released, so a failure leaves the existing
  // device objects and the totals as they were.
  std::shared_ptr<DeviceTexture> made = TryCreate(desc, initial);
  if (made == nullptr) return kImageDamaged;
  ReleaseDeviceObjects();
  deviceTexture_ = std::move(made);
  // A count of 0 asked the device for a full chain, and the real number is read back here. This
  // has to come before the total and the views: the size of a texture with 0 mips is 0, and the
  // view loops would make nothing.
  if (mipCount_ == 0) mipCount_ = static_cast<uint16_t>(deviceTexture_->Desc().mipLevels);
  // Records the usage that was chosen when no flag asked for one. LockSubresource relies on it to
  // hand out a buffer, since a default texture is not mapped here.
  if (desc.usage == DeviceUsage::kDefault) flags_ |= TEXFLAG_DEFAULT;
  TotalOfKind().fetch_add(static_cast<int64_t>(MemorySize()), std::memory_order_relaxed);
  if (desc.bindFlags != 0) CreateViews(desc);
  return kImageOk;
}

void Texture::CreateViews(const DeviceTextureDesc& desc) {
  const bool layered = HasFlags(TEXFLAG_ARRAY | TEXFLAG_CUBE);
  const bool multisampled = desc.sampleCount > 1;
  ShaderViewKind kind = ShaderViewKind::k2D;
  switch (desc.kind) {
    case DeviceTextureKind::k1D:
      kind = ShaderViewKind::k1D;
      break;
    case DeviceTextureKind::k3D:
      kind = ShaderViewKind::k3D;
      break;
    case DeviceTextureKind::k2D:
      // A multisampled cube has no cube view, so it falls to the layered case and is seen as a
      // multisampled array.
      if (HasFlags(TEXFLAG_CUBE) && !multisampled)
        kind = ShaderViewKind::kCube;
      else if (layered)
        kind = multisampled ? ShaderViewKind::k2DMultisampleArray : ShaderViewKind::k2DArray;
      else
        kind = multisampled ? ShaderViewKind::k2DMultisample : ShaderViewKind::k2D;
      break;
  }
  const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
  shaderView_ = renderer_->CreateShaderResourceView(*deviceTexture_, kind);
  // Views are stored slice by slice, mips inside: with 3 mips the view of slice 2, mip 1 is at
  // index 2 * 3 + 1 = 7.
  for (uint32_t slice = 0; slice < Slices(); ++slice) {
    for (uint32_t mip = 0; mip < mipCount_; ++mip) {
      if (HasFlags(TEXFLAG_RENDER_TARGET))
        renderTargetViews_.push_back(
            renderer_->CreateRenderTargetView(*deviceTexture_, slice, mip));
      if (HasFlags(TEXFLAG_UNORDERED_ACCESS))
        unorderedViews_.push_back(
            renderer_->CreateUnorderedAccessView(*deviceTexture_, slice, mip));
    }
  }
}

void Texture::SetDeviceObjects(std::shared_ptr<DeviceTexture> texture,
                               std::shared_ptr<DeviceView> shaderView) {
  ReleaseDeviceObjects();
  deviceTexture_ = std::move(texture);
  shaderView_ = std::move(shaderView);
}

void Texture::ReleaseDeviceObjects() {
  if (deviceTexture_ != nullptr) {
    const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
    // Textures made by CreateTextureView share one device texture, which is counted once, so only
    // its last owner subtracts the size. The subtraction must come before the reset, because
    // MemorySize is 0 without a device texture.
    if (deviceTexture_.use_count() == 1)
      TotalOfKind().fetch_sub(static_cast<int64_t>(MemorySize()), std::memory_order_relaxed);
    deviceTexture_.reset();
  }
  shaderView_.reset();
  renderTargetViews_.clear();
  renderTargetViews_.shrink_to_fit();
  unorderedViews_.clear();
  unorderedViews_.shrink_to_fit();
}

// Adds a reference to each of the source's objects and nothing to the memory totals, as no new
// device memory is taken. The source must be another texture, since this one's objects are dropped
// first.
void Texture::ShareDeviceObjects(const Texture& source) {
  ReleaseDeviceObjects();
  deviceTexture_ = source.deviceTexture_;
  shaderView_ = source.shaderView_;
  renderTargetViews_ = source.renderTargetViews_;
  unorderedViews_ = source.unorderedViews_;
}

// Exchanges what the textures show while name, type and reference count stay with the objects.
// Sizes, format and flags travel with the device texture so that the later subtraction from the
// totals still matches it. The flags move as a whole: one that belongs to the object has to be set
// again by the caller.
void Texture::SwapContents(Texture& other) {
  std::swap(version_, other.version_);
  std::swap(deviceTexture_, other.deviceTexture_);
  std::swap(shaderView_, other.shaderView_);
  std::swap(renderTargetViews_, other.renderTargetViews_);
  std::swap(unorderedViews_, other.unorderedViews_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(depth_, other.depth_);
  std::swap(mipCount_, other.mipCount_);
  std::swap(flags_, other.flags_);
  std::swap(format_, other.format_);
}

// ---- uploads and level updates ------------------------------------------------------------

int32_t Texture::UploadImage(ImageData& image, uint32_t x, uint32_t y, uint32_t z) {
  if (image.Format() != format_) return kImageDamaged;
  // Six faces mean a cube and nothing else, so a six-layer array image is refused here, in line
  // with TextureFlagsForImage. The next check lets only images of depth 2 or more into a volume.
  if ((image.FaceCount() == 6) != HasFlags(TEXFLAG_CUBE)) return kImageDamaged;
  if ((image.Depth() < 2) != !IsVolume()) return kImageDamaged;

  if (HasFlags(TEXFLAG_IMMUTABLE)) {
    // Immutable contents can be given once, at creation; a second upload is refused.
    if (deviceTexture_ != nullptr) return kImageDamaged;
    // The device reads every subresource from the image: it must hold
    // them all, at the texture's sizes.
    const uint32_t mips = mipCount_ != 0
                              ? mipCount_
                              : TextureMipCount(width_, height_, std::max<uint32_t>(depth_, 1));
    if (image.Width() != width_ || image.Height() != height_ || image.MipCount() < mips ||
        image.FaceCount() < Slices() || (IsVolume() && image.Depth() != depth_))
      return kImageDamaged;
    std::vector<DeviceSubresourceData> initial;
    initial.reserve(size_t{Slices()} * mips);
    bool complete = true;
    for (uint32_t slice = 0; slice < Slices() && complete; ++slice) {
      for (uint32_t mip = 0; mip < mips; ++mip) {
        ImageLock level;
        // The size check keeps the device from reading past the end of a short level. The
        // collected pointers are read later, in CreateDeviceTexture, so the image must stay alive
        // and unchanged until that returns.
        if (!image.GetLevelData(slice, mip, level) ||
            level.levelBytes <
                TextureSurfaceSize(LevelWidth(mip), LevelHeight(mip), LevelDepth(mip), format_)) {
          complete = false;
          break;
        }
        initial.push_back({level.data, PackedRowBytes(LevelWidth(mip), format_),
                           static_cast<uint32_t>(
                               TextureSurfaceSize(LevelWidth(mip), LevelHeight(mip), 1, format_))});
        image.UnlockLevel(slice, mip);
      }
    }
    if (!complete) return kImageDamaged;
    if (CreateDeviceTexture(initial) != kImageOk) return kImageDamaged;
    // CreateTexture returned before adding an immutable texture to the renderer, so it is added
    // here, once it has a device texture.
    renderer_->AddResource(*this);
    return kImageOk;
  }

  const uint32_t mips = std::min<uint32_t>(mipCount_, image.MipCount());
  const uint32_t imageDepth = std::max<uint32_t>(image.Depth(), 1);
  // Any offset or any difference of size writes a box: whole levels are
  // written only from an image of the texture's own size.
  const bool boxed = x != 0 || y != 0 || z != 0 || image.Width() != width_ ||
                     image.Height() != height_ || (IsVolume() && imageDepth != depth_);
  for (uint32_t slice = 0; slice < Slices(); ++slice) {
    for (uint32_t mip = 0; mip < mips; ++mip) {
      ImageLock level;
      if (!image.LockLevel(slice, mip, level)) return kImageDamaged;
      TextureBox box;
      if (boxed) {
        // The offset shrinks with the mips as the image does: x = 8 with an image 16 wide gives 8
        // to 24 at mip 0 and 1 to 3 at mip 3. The shift stops at 31 because 32 or more would be
        // undefined.
        const uint32_t x0 = x >> std::min(mip, 31u);
        const uint32_t y0 = y >> std::min(mip, 31u);
        box.x0 = static_cast<uint16_t>(std::min<uint32_t>(x0, 0xFFFF));
        box.y0 = static_cast<uint16_t>(std::min<uint32_t>(y0, 0xFFFF));
        // The right edge is clipped to the level, so an image 64 wide at x = 224 in a 256 wide
        // texture writes 224 to 256. The unclipped image pitch still steps over the rest of each
        // source row. An offset past the edge leaves an empty box, which UpdateLevel accepts as
        // nothing to do.
        box.x1 = static_cast<uint16_t>(std::min<uint64_t>(
            uint64_t{x0} + zrn_texture::Halved(image.Width(), mip), LevelWidth(mip)));
        box.y1 = static_cast<uint16_t>(std::min<uint64_t>(
            uint64_t{y0} + zrn_texture::Halved(image.Height(), mip), LevelHeight(mip)));
        box.z0 = 0;
        box.z1 = 1;
      }
      const int32_t written =
          UpdateLevel(slice, mip, level.data, boxed ? &box : nullptr, level.pitch);
      // Unlocked before the result is looked at, so a failed write does not leave the image level
      // locked. Levels written before the failure stay written.
      image.UnlockLevel(slice, mip);
      if (written != kImageOk) return kImageDamaged;
    }
  }
  return kImageOk;
}

int32_t Texture::UpdateLevel(uint32_t slice, uint32_t mip, const void* data, const TextureBox* box,
                             uint32_t dataPitch) {
  // An empty box succeeds before anything else is checked, even without data. UploadImage counts
  // on this for offsets outside a level.
  if (box != nullptr && (box->x1 <= box->x0 || box->y1 <= box->y0 || box->z1 <= box->z0))
    return kImageOk;
  if (slice >= Slices() || mip >= mipCount_ || HasFlags(TEXFLAG_IMMUTABLE) || data == nullptr)
    return kImageDamaged;
  const uint32_t levelWidth = LevelWidth(mip);
  const uint32_t levelHeight = LevelHeight(mip);
  const uint32_t levelDepth = LevelDepth(mip);
  if (box != nullptr && (box->x1 > levelWidth || box->y1 > levelHeight || box->z1 > levelDepth))
    return kImageDamaged;
  if (deviceTexture_ == nullptr) return kImageDamaged;
  // A box covering the full level is treated like no box at all.
  const bool whole =
      box == nullptr || (box->x0 == 0 && box->y0 == 0 && box->z0 == 0 && box->x1 == levelWidth &&
                         box->y1 == levelHeight && box->z1 == levelDepth);
  const uint32_t width = whole ? levelWidth : box->x1 - box->x0;
  const uint32_t height = whole ? levelHeight : box->y1 - box->y0;
  const uint32_t depth = whole ? levelDepth : box->z1 - box->z0;
  const uint32_t rowBytes = PackedRowBytes(width, format_);
  // A pitch of 0 means tightly packed rows. A pitch smaller than one packed row is refused, since
  // rows would overlap in the source.
  const uint32_t pitch = dataPitch != 0 ? dataPitch : rowBytes;
  if (pitch < rowBytes) return kImageDamaged;
  const uint32_t rows = RowCount(height, format_);
  const uint64_t slicePitch = uint64_t{pitch} * rows;

  // Textures that are neither dynamic nor staging are updated by the device straight from the
  // caller's memory. The others are locked and copied row by row, because the mapped pitches may
  // be larger than the packed ones.
  if (!HasFlags(TEXFLAG_DYNAMIC | TEXFLAG_STAGING)) {
    DeviceBox region;
    if (!whole) region = {box->x0, box->y0, box->z0, box->x1, box->y1, box->z1};
    const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
    renderer_->UpdateSubresource(*deviceTexture_, SubresourceIndex(slice, mip),
                                 whole ? nullptr : &region, data, pitch,
                                 static_cast<uint32_t>(slicePitch));
    return kImageOk;
  }
  TextureLock lock;
  bool locked = false;
  if (IsVolume())
    locked = LockVolume(mip, whole ? nullptr : box, lock, nullptr, false);
  else if (HasFlags(TEXFLAG_CUBE | TEXFLAG_ARRAY))
    locked = LockSlice(slice, mip, whole ? nullptr : box, lock, nullptr, false);
  else
    locked = Lock(mip, whole ? nullptr : box, lock, nullptr, false);
  if (!locked) return kImageDamaged;
  const auto* const source = static_cast<const unsigned char*>(data);
  for (uint32_t layer = 0; layer < depth; ++layer) {
    CopyRowBytes(source + layer * slicePitch, pitch, lock.data + uint64_t{layer} * lock.slicePitch,
                 lock.rowPitch, rowBytes, rows);
  }
  UnlockSlice(slice, mip);
  return kImageOk;
}

// ---- locks -------------------------------------------------------------------------------------

bool Texture::BoxWithinLevel(uint32_t mip, const TextureBox& box) const {
  // Unlike UpdateLevel, a lock refuses an empty box. The upper bounds are exclusive, so x1 may
  // equal the level width.
  return box.x0 < box.x1 && box.y0 < box.y1 && box.z0 < box.z1 && box.x1 <= LevelWidth(mip) &&
         box.y1 <= LevelHeight(mip) && box.z1 <= LevelDepth(mip);
}

bool Texture::Lock(uint32_t mip, const TextureBox* box, TextureLock& out,
                   TextureLockDescription* description, bool readOnly) {
  // Cubes, volumes and textures with several layers have their own lock calls, so a caller cannot
  // reach slice 0 of them by mistake.
  if (HasFlags(TEXFLAG_CUBE) || IsVolume() || depth_ > 1) return false;
  return LockSubresource(0, mip, box, out, description, readOnly);
}

bool Texture::LockSlice(uint32_t slice, uint32_t mip, const TextureBox* box, TextureLock& out,
                        TextureLockDescription* description, bool readOnly) {
  if (!HasFlags(TEXFLAG_CUBE | TEXFLAG_ARRAY)) return false;
  return LockSubresource(slice, mip, box, out, description, readOnly);
}

bool Texture::LockVolume(uint32_t mip, const TextureBox* box, TextureLock& out,
                         TextureLockDescription* description, bool readOnly) {
  if (!IsVolume()) return false;
  return LockSubresource(0, mip, box, out, description, readOnly);
}

bool Texture::LockSubresource(uint32_t slice, uint32_t mip, const TextureBox* box, TextureLock& out,
                              TextureLockDescription* description, bool readOnly) {
  const uint32_t mips =
      mipCount_ != 0 ? mipCount_ : TextureMipCount(width_, height_, std::max<uint32_t>(depth_, 1));
  // The texture has a single lock buffer, so a second lock is refused until the first buffer is
  // unlocked.
  if (slice >= Slices() || mip >= mips || lockBuffer_ != nullptr) return false;
  // The default box is the whole level locked.
  TextureBox whole;
  whole.x1 = static_cast<uint16_t>(LevelWidth(mip));
  whole.y1 = static_cast<uint16_t>(LevelHeight(mip));
  whole.z1 = static_cast<uint16_t>(LevelDepth(mip));
  const TextureBox& region = box != nullptr ? *box : whole;
  if (!BoxWithinLevel(mip, region)) return false;

  if (HasFlags(TEXFLAG_DEFAULT | TEXFLAG_IMMUTABLE)) {
    // An immutable texture can be locked only before its device texture exists, and only as a
    // whole level: CreateFromLockBuffer passes the buffer on as the complete contents of that
    // level.
    if (HasFlags(TEXFLAG_IMMUTABLE) && (deviceTexture_ != nullptr || box != nullptr)) return false;
    const uint32_t rowBytes = PackedRowBytes(region.x1 - region.x0, format_);
    const uint64_t sliceBytes = uint64_t{rowBytes} * RowCount(region.y1 - region.y0, format_);
    const uint64_t bytes = sliceBytes * (region.z1 - region.z0);
    if (bytes == 0) return false;
    auto* const memory = static_cast<unsigned char*>(::operator new[](bytes, std::align_val_t{16}));
    // The buffer starts as zeros, not as the level's present contents. Unlocking sends the entire
    // region, so a caller has to fill all of it.
    std::memset(memory, 0, bytes);
    lockBuffer_.reset(memory);
    // Remembered for UnlockSlice, which needs to know where the buffer belongs.
    lockBox_ = region;
    lockSlice_ = slice;
    lockMip_ = mip;
    out.data = memory;
    out.rowPitch = rowBytes;
    out.slicePitch = static_cast<uint32_t>(sliceBytes);
  } else {
    if (deviceTexture_ == nullptr) return false;
    DeviceMapMode mode = DeviceMapMode::kWrite;
    if (HasFlags(TEXFLAG_DYNAMIC))
      mode = DeviceMapMode::kWriteDiscard;
    else if (readOnly)
      mode = DeviceMapMode::kRead;
    else if (HasFlags(TEXFLAG_CPU_READ))
      mode = DeviceMapMode::kReadWrite;
    DeviceMapped mapped;
    {
      const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
      if (!renderer_->Map(*deviceTexture_, SubresourceIndex(slice, mip), mode, mapped))
        return false;
    }
    const bool blocks = IsBlockTextureFormat(format_);
    // Mapping yields the start of the subresource, so the box origin is added by hand. Block
    // formats count in 4x4 units: x0 = 8 and y0 = 4 mean two units along and one row pitch down.
    // An origin inside a block moves back to that block's start.
    const uint64_t offset =
        uint64_t{blocks ? region.x0 / 4u : region.x0} * TextureFormatUnitSize(format_) +
        uint64_t{blocks ? region.y0 / 4u : region.y0} * mapped.rowPitch +
        uint64_t{region.z0} * mapped.depthPitch;
    out.data = mapped.data + offset;
    out.rowPitch = mapped.rowPitch;
    out.slicePitch = mapped.depthPitch;
  }
  if (description != nullptr) {
    // Width and height are those of the texture, not of the locked level. The bind flags and usage
    // are -1 while there is no device texture to read them from.
    description->format = format_;
    description->width = width_;
    description->height = height_;
    description->depth = 1;
    if (deviceTexture_ != nullptr) {
      description->bindFlags = static_cast<int32_t>(deviceTexture_->Desc().bindFlags);
      description->usage = static_cast<int32_t>(deviceTexture_->Desc().usage);
    } else {
      description->bindFlags = -1;
      description->usage = -1;
    }
  }
  return true;
}

void Texture::UnlockSlice(uint32_t slice, uint32_t mip) {
  // A pending buffer takes precedence and ignores the slice and mip passed in. Without one, the
  // arguments must name the subresource that was mapped, as nothing recorded it.
  if (lockBuffer_ != nullptr) {
    // The buffer goes to the subresource it was locked for.
    if (HasFlags(TEXFLAG_IMMUTABLE)) {
      if (deviceTexture_ == nullptr && CreateFromLockBuffer(lockSlice_, lockMip_) == kImageOk)
        renderer_->AddResource(*this);
    } else if (deviceTexture_ != nullptr && lockMip_ < mipCount_) {
      const uint32_t rowBytes = PackedRowBytes(lockBox_.x1 - lockBox_.x0, format_);
      const uint32_t sliceBytes = rowBytes * RowCount(lockBox_.y1 - lockBox_.y0, format_);
      const DeviceBox region{lockBox_.x0, lockBox_.y0, lockBox_.z0,
                             lockBox_.x1, lockBox_.y1, lockBox_.z1};
      const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
      renderer_->UpdateSubresource(*deviceTexture_, SubresourceIndex(lockSlice_, lockMip_), &region,
                                   lockBuffer_.get(), rowBytes, sliceBytes);
    }
    // Freed only after the upload has read it; this also lets the next lock through.
    lockBuffer_.reset();
    return;
  }
  if (deviceTexture_ == nullptr || slice >= Slices() || mip >= mipCount_) return;
  const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
  renderer_->Unmap(*deviceTexture_, SubresourceIndex(slice, mip));
}

// Creation needs data for all subresources, but just one level was locked. The rest point to one
// shared block of zeros, sized for the largest level, so smaller levels read only the beginning of
// it.
int32_t Texture::CreateFromLockBuffer(uint32_t slice, uint32_t mip) {
  const uint32_t mips =
      mipCount_ != 0 ? mipCount_ : TextureMipCount(width_, height_, std::max<uint32_t>(depth_, 1));
  const std::vector<unsigned char> zeros(
      TextureSurfaceSize(width_, height_, LevelDepth(0), format_), 0);
  std::vector<DeviceSubresourceData> initial;
  initial.reserve(size_t{Slices()} * mips);
  for (uint32_t s = 0; s < Slices(); ++s) {
    for (uint32_t m = 0; m < mips; ++m) {
      const uint32_t rowBytes = PackedRowBytes(LevelWidth(m), format_);
      const uint32_t sliceBytes = rowBytes * RowCount(LevelHeight(m), format_);
      const bool locked = s == slice && m == mip;
      initial.push_back({locked ? lockBuffer_.get() : zeros.data(), rowBytes, sliceBytes});
    }
  }
  return CreateDeviceTexture(initial);
}

// ---- fills and copies --------------------------------------------------------------------------

int32_t Texture::FillColor(float r, float g, float b, float a, uint32_t x, uint32_t y,
                           uint32_t width, uint32_t height) {
  // Packs alpha in the top byte, then red, green and blue: r = 1, g = 0.5, b = 0, a = 1 gives
  // 0xFFFF8000.
  const uint32_t value = uint32_t{zrn_texture::ColourByte(a)} << 24 |
                         uint32_t{zrn_texture::ColourByte(r)} << 16 |
                         uint32_t{zrn_texture::ColourByte(g)} << 8 | zrn_texture::ColourByte(b);
  return Fill(value, x, y, width, height);
}

int32_t Texture::Fill(uint32_t value, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return kImageOk;
  // Added in 64 bits, so a huge x or width cannot wrap around and pass the test.
  if (uint64_t{x} + width > width_ || uint64_t{y} + height > height_) return kImageDamaged;
  const bool whole = x == 0 && y == 0 && width == width_ && height == height_;
  // Filling the full area of a volume covers all its depth layers, so the buffer holds one copy of
  // the rows for each.
  const uint32_t layers = whole ? LevelDepth(0) : 1;
  const uint32_t rowBytes = PackedRowBytes(width, format_);
  const uint32_t rows = RowCount(height, format_);
  // Zeroed: formats FillPixels does not fill upload zeros, not old memory.
  std::vector<unsigned char> buffer(size_t{rowBytes} * rows * layers, 0);
  FillPixels(buffer.data(), rowBytes, format_, width, rows * layers, value);
  TextureBox box;
  box.x0 = static_cast<uint16_t>(x);
  box.y0 = static_cast<uint16_t>(y);
  box.x1 = static_cast<uint16_t>(x + width);
  box.y1 = static_cast<uint16_t>(y + height);
  int32_t result = kImageOk;
  // Fills mip 0 of each slice and leaves smaller mips as they are. A failing slice does not stop
  // the others, but the result reports it.
  for (uint32_t slice = 0; slice < Slices(); ++slice)
    if (UpdateLevel(slice, 0, buffer.data(), whole ? nullptr : &box, rowBytes) != kImageOk)
      result = kImageDamaged;
  return result;
}

int32_t Texture::CopyFrom(Texture& source) {
  if (deviceTexture_ == nullptr || source.deviceTexture_ == nullptr) return kImageDamaged;
  // The source may have more mips than this texture, not fewer. Sizes and formats are the caller's
  // to match.
  if (Slices() != source.Slices() || source.mipCount_ < mipCount_) return kImageDamaged;
  const std::lock_guard<std::recursive_mutex> device(renderer_->DeviceLock());
  if (mipCount_ == source.mipCount_) {
    renderer_->CopyResource(*deviceTexture_, *source.deviceTexture_);
    return kImageOk;
  }
  // The source's largest mips are left out: with 10 mips there and 8 here, 2 are skipped and
  // source mip 2 goes to mip 0.
  const uint32_t skipped = uint32_t{source.mipCount_} - mipCount_;
  for (uint32_t slice = 0; slice < Slices(); ++slice)
    for (uint32_t mip = 0; mip < mipCount_; ++mip)
      renderer_->CopySubresourceRegion(*deviceTexture_, SubresourceIndex(slice, mip),
                                       *source.deviceTexture_,
                                       source.SubresourceIndex(slice, skipped + mip));
  return kImageOk;
}

// ---- the renderer's texture operations
// ------------------------------------------------------------

TextureRef CreateTextureView(TextureDevice& renderer, ResourceName name, Texture& source,
                             uint32_t flags) {
  // The result has its own name and count but shares the source's device texture, which lives
  // until the last owner lets go. The placeholder flag marks the borrower, the lent flag the
  // source.
  TextureRef view = TextureRef::Adopt(new Texture(renderer, std::move(name), source.Width(),
                                                  source.Height(), source.Depth(),
                                                  source.MipCount(), flags | TEXFLAG_PLACEHOLDER));
  view->SetFormat(source.Format());
  view->ShareDeviceObjects(source);
  source.AddFlags(TEXFLAG_LENT);
  renderer.AddResource(*view);
  return view;
}

TextureRef CreateTexture(TextureDevice& renderer, ResourceName name, uint32_t width,
                         uint32_t height, uint32_t depth, uint32_t mipCount, uint32_t format,
                         uint32_t flags, int32_t type) {
  const uint32_t fullChain = TextureMipCount(width, height, std::max<uint32_t>(depth, 1));
  const uint32_t layers = flags & (kImageArray | kImageCube);
  // Refuses a format without a unit size, more mips than the sizes allow and images beyond the
  // limits. A mip count of 0 is checked as the full chain it will become.
  if (TextureFormatUnitSize(format) == 0 || mipCount > fullChain ||
      !ImageWithinLimits(width, height, depth, mipCount != 0 ? mipCount : fullChain, format,
                         layers))
    return {};
  TextureRef texture = TextureRef::Adopt(
      new Texture(renderer, std::move(name), width, height, depth, mipCount, flags));
  texture->SetFormat(format);
  texture->SetType(type);
  // Contents are not known yet, and an immutable texture could not be given any afterwards, so it
  // goes back without device objects and outside the renderer's list.
  if ((flags & TEXFLAG_IMMUTABLE) != 0) return texture;
  if (texture->CreateDeviceTexture() != kImageOk) return {};
  renderer.AddResource(*texture);
  return texture;
}

TextureRef CreateTexture2D(TextureDevice& renderer, ResourceName name, uint32_t width,
                           uint32_t height, uint32_t format, uint32_t flags, int32_t type) {
  bool noMips = false;
  // Called just to learn whether the flags rule out mips; the format it returns is ignored in
  // favour of the caller's.
  DefaultTextureFormat(flags, noMips);
  return CreateTexture(renderer, std::move(name), width, height, 1, noMips ? 1 : 0, format, flags,
                       type);
}

TextureRef CreateTextureFromStream(TextureDevice& renderer, ImageLoader& images, uint32_t skip,
                                   ResourceName name, CInputStream& stream, uint32_t flags) {
  MemoryImageData image;
  ImageInfo info;
  if (images.LoadImage(stream, info, skip, (flags & TEXFLAG_NO_MIPS) != 0 ? 1 : 0, 0, image) !=
      kImageOk)
    return {};
  // A streamed texture becomes immutable unless the caller asked for staging, default or readable
  // memory. Its device texture is then made by the UploadImage call below, and a failure there
  // gives an empty reference.
  flags = TextureFlagsForImage(image, flags, TEXFLAG_STAGING | TEXFLAG_DEFAULT | TEXFLAG_CPU_READ);
  TextureRef texture = CreateTexture(renderer, std::move(name), image.Width(), image.Height(),
                                     std::max<uint32_t>(image.Depth(), 1), image.MipCount(),
                                     image.Format(), flags, kTextureTypeAlbedo);
  if (!texture || texture->UploadImage(image, 0, 0, 0) != kImageOk) return {};
  return texture;
}

uint32_t TextureFlagsForImage(const ImageData& image, uint32_t flags, uint32_t keepsMutable) {
  if (image.MipCount() == 1) flags |= TEXFLAG_NO_MIPS;
  // Six faces are taken as a cube before the array test, so they never get the array flag here.
  if (image.FaceCount() == 6)
    flags |= TEXFLAG_CUBE;
  else if (image.FaceCount() > 1)
    flags |= TEXFLAG_ARRAY;
  // The caller's mask names the flags that rule out an immutable texture; one of them is enough.
  if ((flags & keepsMutable) == 0) flags |= TEXFLAG_IMMUTABLE;
  return flags;
}

}  // namespace zrn
