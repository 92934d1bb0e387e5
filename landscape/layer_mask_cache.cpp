/*
 * Tells which terrain layer, surface and colour lie at a texture coordinate by reading texture
 * pixels on the CPU. GetItem finds or makes the item for a material's mask texture, and the item's
 * two readers load mask and colour, at once or over later calls. Queries then sample those pixels,
 * while FreeOneItem drops the oldest item when there are too many or memory is wanted.
 */
#include "landscape/layer_mask_cache.h"

#include <algorithm>
#include <limits>

#include "core/memory/free_on_demand.h"
#include "landscape/terrain_grid.h"
#include "textures/pixel_format.h"
#include "textures/surface_info.h"
#include "textures/tex_material.h"

namespace {

// The texel index of a coordinate in cell units: the nearest integer of
// v - 0.5, ties to even, clamped to the level.
int TexelIndex(float v, int size) { return std::clamp(NearestCell(v - 0.5f), 0, size - 1); }

}  // namespace

std::array<float, 6> LayerWeights(uint32_t argb, uint32_t presenceBits) {
  const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
  const float c = 1.0f - channel(24);
  std::array<float, 6> e{1.0f, channel(16), channel(8), channel(0), 0.0f, 0.0f};
  e[4] = std::clamp(2.0f * c, 0.0f, 1.0f) * e[3];
  e[5] = std::clamp(2.0f * (c - 0.5f), 0.0f, 1.0f) * e[3];
  bool base = true;
  for (int i = 0; i < 6; ++i) {
    if ((presenceBits & (1u << i)) == 0) {
      e[i] = 0.0f;
    } else if (base) {
      e[i] = 1.0f;
      base = false;
    }
  }
  std::array<float, 6> w{};
  float covered = 1.0f;
  for (int i = 5; i >= 0; --i) {
    w[i] = e[i] * covered;
    covered *= 1.0f - e[i];
  }
  return w;
}

// On a tie the lower layer wins, because max_element returns the first maximum.
int DominantMaskLayer(uint32_t argb, uint32_t presenceBits) {
  const std::array<float, 6> w = LayerWeights(argb, presenceBits);
  return static_cast<int>(std::max_element(w.begin(), w.end()) - w.begin());
}

// True means there is nothing more to wait for, not that pixels are held; false asks the caller to
// try again.
bool TexturePixelReader::Load(bool loadNow) {
  if (!pixels_.empty() || !texture_) return true;
  if (!loadNow && !texture_->FirstLevelReadable()) return false;
  const int32_t width = texture_->Width();
  const int32_t height = texture_->Height();
  const int32_t format = texture_->PixelFormat();
  const size_t bytes = PacLevelSize(format, width, height);
  std::vector<uint8_t> pixels;
  const bool fits = width <= std::numeric_limits<uint16_t>::max() && height <= std::numeric_limits<uint16_t>::max() &&
                    format >= 0 && format <= std::numeric_limits<uint8_t>::max() && bytes > 0;
  // A wrong byte count would let Sample index past the buffer, so such pixels are dropped and
  // Sample gives its empty value.
  if (!fits || !texture_->ReadFirstLevel(pixels) || pixels.size() != bytes) {
    *this = TexturePixelReader();
    return true;
  }
  pixels_ = std::move(pixels);
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  format_ = static_cast<uint8_t>(format);
  return true;
}

// Coordinates outside 0 to 1 take the edge texel. At width 4, u = 0.5 gives 1.5 and rounds to
// texel 2; u = 1 gives 3.5, rounds to 4 and is clamped to 3.
uint32_t TexturePixelReader::Sample(float u, float v, uint32_t empty) const {
  if (pixels_.empty()) return empty;
  const int x = TexelIndex(u * static_cast<float>(width_), width_);
  const int y = TexelIndex(v * static_cast<float>(height_), height_);
  return PacPixelArgb(format_, pixels_, width_, x, y);
}

bool LayerMaskCacheItem::LoadPixels(bool loadNow) {
  // Both loads run before the results are combined, so a mask still pending does not hold back the
  // colour.
  const bool mask = mask_.Load(loadNow);
  const bool color = color_.Load(loadNow);
  return mask && color;
}

int LayerMaskCacheItem::GetLayer(TexMaterial& material, float u, float v) const {
  if (!mask_.HasPixels()) return -1;
  const int layer = DominantMaskLayer(mask_.Sample(u, v, 0), material.LayerPresenceBits());
  const int32_t stages = material.GetLastStage();
  // A layer beyond the material's stages falls back to a lower one: with last stage 9, layer 3
  // passes (2 * 3 + 3 = 9), while layer 4 needs 11 and becomes (9 - 2) / 2 = 3.
  return 2 * layer + 3 <= stages ? layer : (stages - 2) / 2;
}

uint32_t LayerMaskCacheItem::GetColor(float u, float v) const { return color_.Sample(u, v, 0xFFFFFFFFu); }

const SurfaceInfo& LayerMaskCacheItem::GetSurface(TexMaterial& material, float u, float v) const {
  const int layer = GetLayer(material, u, v);
  const Texture* const texture = layer >= 0 ? material.LayerTexture(layer) : nullptr;
  const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
  return surface != nullptr ? *surface : DefaultSurface();
}

LayerMaskCache::LayerMaskCache() { RegisterFreeOnDemand(this); }

LayerMaskCache::~LayerMaskCache() {
  while (FreeOneItem() != 0) {
  }
}

void LayerMaskCache::GetName(RString& out) const { out = "LayerMask"; }

LayerMaskCacheItem* LayerMaskCache::Find(const Texture* mask) const {
  for (LayerMaskCacheItem* item = items_.Newest(); item != nullptr; item = items_.Before(*item)) {
    if (item->MaskTexture() == mask) return item;
  }
  return nullptr;
}

bool LayerMaskCache::Load(LayerMaskCacheItem& item, bool loadNow) {
  const bool loaded = item.LoadPixels(loadNow);
  // The pixels count from the moment they are held, not only from the
  // item's next use in a later frame.
  if (item.StoredSize() != item.MemorySize()) items_.Enter(item, item.MemorySize());
  return loaded;
}

// A null result with ready false means ask again later; with ready true, the material has no layer
// mask to read.
Ref<LayerMaskCacheItem> LayerMaskCache::GetItem(TexMaterial& material, bool loadNow, bool* ready) {
  if (ready != nullptr) *ready = false;
  if (!loadNow && !material.IsLoaded()) return nullptr;
  material.Load();
  Texture* const mask = material.LayerMaskTexture();
  if (material.GetVertexShaderID() != VertexShaderID::Terrain || mask == nullptr) {
    if (ready != nullptr) *ready = true;
    return nullptr;
  }
  Ref<LayerMaskCacheItem> item = Find(mask);
  if (item) {
    items_.Use(*item, [&item] { return item->MemorySize(); });
  } else {
    item = new LayerMaskCacheItem(mask, material.ColorTexture());
    // This is the list's own reference, given back by FreeOneItem, so a caller's Ref can outlive
    // the item's place in the list.
    item->AddRef();
    items_.Enter(*item, item->MemorySize());
    while (items_.Count(2) > kMaxItems && FreeOneItem() != 0) {
    }
  }
  if (!Load(*item, loadNow)) return nullptr;
  if (ready != nullptr) *ready = true;
  return item;
}

size_t LayerMaskCache::FreeOneItem() {
  LayerMaskCacheItem* const oldest = items_.Oldest();
  if (oldest == nullptr) return 0;
  // The item leaves the list before the release, which may destroy it.
  const size_t size = static_cast<size_t>(items_.Leave(*oldest));
  oldest->Release();
  return size;
}
