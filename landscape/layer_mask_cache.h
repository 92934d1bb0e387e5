#pragma once
// The layer masks of layered terrain materials, read back into memory: a
// material blends up to six surface layers by the weights its mask texture
// gives at each point, and carries a colour (satellite) texture. The cache
// keeps the pixels of at most ten masks, dropping the least recently used,
// and gives memory back on demand. On the server textures hold no pixels:
// every mask then reads as no layer and every colour as white.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/containers/framed_idle_list.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "textures/texture.h"

class SurfaceInfo;
class TexMaterial;

// The weights of the six layers for a mask value (A, R, G, B from the high
// byte) when the layers of the presence bits exist: each layer covers the
// ones below it by its own value, the lowest present layer being the base.
std::array<float, 6> LayerWeights(uint32_t argb, uint32_t presenceBits);
// The layer of the largest weight; the lowest among equal ones.
int DominantMaskLayer(uint32_t argb, uint32_t presenceBits);

// One texture's first level held in memory for sampling.
class TexturePixelReader {
 public:
  TexturePixelReader() = default;
  explicit TexturePixelReader(Ref<Texture> texture) : texture_(std::move(texture)) {}

  // Reads the first level unless held. Without loadNow only a texture that
  // can give it at once is read. A texture whose level cannot be read is
  // let go, leaving the reader empty for good. False while pixels are still
  // to come; a reader without texture has nothing to wait for.
  bool Load(bool loadNow);
  bool HasPixels() const { return !pixels_.empty(); }
  // The texel under (u, v) in [0, 1] texture coordinates, clamped to the
  // level, as 32-bit ARGB; `empty` without pixels.
  uint32_t Sample(float u, float v, uint32_t empty) const;
  const Texture* GetTexture() const { return texture_.Get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t Capacity() const { return pixels_.capacity(); }

 private:
  Ref<Texture> texture_;
  std::vector<uint8_t> pixels_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint8_t format_ = 0;
};

class LayerMaskCacheItem : public RefCount, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  static constexpr size_t kBaseSize = 144;

  LayerMaskCacheItem(Ref<Texture> mask, Ref<Texture> color) : mask_(std::move(mask)), color_(std::move(color)) {}

  const Texture* MaskTexture() const { return mask_.GetTexture(); }
  const TexturePixelReader& Mask() const { return mask_; }
  const TexturePixelReader& Color() const { return color_; }
  // Both readers' pixels; false while one still waits for them.
  bool LoadPixels(bool loadNow);
  size_t MemorySize() const { return kBaseSize + mask_.Capacity() + color_.Capacity(); }

  // The layer slot of the material at mask coordinates (u, v): the dominant
  // layer, or one past the material's last layer when the material has no
  // stages for it; -1 when the mask has no pixels.
  int GetLayer(TexMaterial& material, float u, float v) const;
  // The colour texture's texel, white when it has no pixels.
  uint32_t GetColor(float u, float v) const;
  // The surface of the layer's texture; the default surface without one.
  const SurfaceInfo& GetSurface(TexMaterial& material, float u, float v) const;

 private:
  TexturePixelReader mask_;
  TexturePixelReader color_;
};

class LayerMaskCache : public RefCount, public MemoryFreeOnDemandHelper {
 public:
  static constexpr int kMaxItems = 10;

  LayerMaskCache();
  ~LayerMaskCache() override;

  // The item of the material's mask with its pixels. Null when the
  // material is not layered or has no mask (ready then true: nothing to
  // wait for), and while pixels are still to come (ready false). Without
  // loadNow a material not loaded yet is not waited for.
  Ref<LayerMaskCacheItem> GetItem(TexMaterial& material, bool loadNow, bool* ready);
  int Count() const { return items_.Count(2); }

  size_t FreeOneItem() override;
  float Priority() const override { return 0.03f; }
  void GetName(RString& out) const override;
  size_t MemoryControlled() const override { return static_cast<size_t>(items_.Bytes(2)); }
  size_t MemoryControlledRecent() const override { return static_cast<size_t>(items_.Bytes(1)); }
  void OnFrame() override { items_.NextFrame(); }

 private:
  LayerMaskCacheItem* Find(const Texture* mask) const;
  // Takes the item's pixels in; a listed item is counted again with them.
  bool Load(LayerMaskCacheItem& item, bool loadNow);

  FramedIdleList<LayerMaskCacheItem> items_{0};
};
