/*
 * Collects weighted positions in a grid of cells and renders the grid as an uncompressed TGA
 * image. SetResolution allocates the cells, SetArea fixes how positions map to them, and
 * Accumulate adds to one cell at a time. Changing the area leaves earlier amounts in place, so
 * Clear belongs between two maps.
 */
#include "economy/economy_debug/loot_projection.h"

#include <algorithm>
#include <array>

namespace loot_projection {

constexpr std::array<uint32_t, 6> kPalette = {0x004A80, 0x92278F, 0xFF0000,
                                              0xF7941D, 0xFFF200, 0xFFFFFF};

// Scales by cells - 1: on an area from 0 to 1000 with 128 cells, position 500 gives 63.5 and so
// cell 63, and only 1000 or more reaches cell 127.
int32_t CellIndex(float position, float start, float end, int32_t cells) {
  const float span = end - start;
  // Written as a negation so that a NaN span is caught too.
  if (!(span > 0.0f) || cells <= 0) return 0;
  const float scaled = (position - start) * static_cast<float>(cells - 1) / span;
  // Outside input may place an entity anywhere, NaN included.
  if (!(scaled > 0.0f)) return 0;
  // Clamped before the cast, as converting a float beyond the integer's range is undefined.
  if (scaled >= static_cast<float>(cells - 1)) return cells - 1;
  return static_cast<int32_t>(scaled);
}

void PutLittle16(std::string& out, int32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace loot_projection

LootProjection::LootProjection(float worldSize) {
  SetArea(0.0f, 0.0f, worldSize, worldSize);
  SetResolution(128, 128);
}

void LootProjection::SetResolution(int32_t width, int32_t height) {
  // An unchanged size returns early and keeps the cells' contents.
  if (width == width_ && height == height_) return;
  image_.clear();
  cells_.clear();
  image_.shrink_to_fit();
  cells_.shrink_to_fit();
  if (width <= 0 || height <= 0) {
    width_ = 0;
    height_ = 0;
    return;
  }
  width_ = width;
  height_ = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  image_.assign(count * kBytesPerPixel, 0);
  cells_.assign(count, 0.0f);
}

void LootProjection::SetArea(float startX, float startZ, float endX, float endZ) {
  startX_ = startX;
  startZ_ = startZ;
  endX_ = endX;
  endZ_ = endZ;
}

void LootProjection::Clear() {
  std::fill(image_.begin(), image_.end(), 0);
  std::fill(cells_.begin(), cells_.end(), 0.0f);
  projectedItems = 0;
}

void LootProjection::Accumulate(float x, float z, float amount) {
  if (cells_.empty()) return;
  const int32_t column = loot_projection::CellIndex(x, startX_, endX_, width_);
  const int32_t row = loot_projection::CellIndex(z, startZ_, endZ_, height_);
  cells_[static_cast<size_t>(column + width_ * row)] += amount;
}

uint32_t LootProjection::RampColour(float value) {
  using loot_projection::kPalette;
  // Zero, negative and NaN values give black, while the smallest positive ones start near the
  // first palette colour.
  if (!(value > 0.0f)) return 0;
  constexpr int32_t n = static_cast<int32_t>(kPalette.size());
  const float count = static_cast<float>(n);
  const int32_t i = std::clamp(static_cast<int32_t>(std::min(count * value, count)), 0, n - 1);
  const int32_t j =
      std::clamp(static_cast<int32_t>(std::min((1.0f / count + value) * count, count + 1.0f)), 0,
                 n - 1);
  // The position between colours i and j. For 0.25, i is 1, j is 2 and t is 0.5, so red is mixed
  // from 146 and 255 to 200.
  const float t = (value - static_cast<float>(i) / count) * count;
  uint32_t colour = 0;
  for (const int shift : {16, 8, 0}) {
    const float from = static_cast<float>((kPalette[static_cast<size_t>(i)] >> shift) & 0xFF);
    const float to = static_cast<float>((kPalette[static_cast<size_t>(j)] >> shift) & 0xFF);
    const float mixed = from * (1.0f - t) + to * t;
    colour |= (static_cast<uint32_t>(static_cast<int32_t>(mixed)) & 0xFF) << shift;
  }
  return colour;
}

std::string LootProjection::RenderTga() {
  float largest = 0.0f;
  for (const float cell : cells_) largest = std::max(largest, cell);
  // An empty grid divides by 1, not by 0. Otherwise the fullest cell becomes 1, so colours are
  // relative to their own image.
  const float scale = largest > 0.0f ? largest : 1.0f;
  for (size_t c = 0; c < cells_.size(); ++c) {
    const uint32_t colour = RampColour(cells_[c] / scale);
    // TGA stores blue first, then green and red.
    image_[c * kBytesPerPixel + 0] = static_cast<uint8_t>(colour & 0xFF);
    image_[c * kBytesPerPixel + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    image_[c * kBytesPerPixel + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
  }
  std::string out;
  out.reserve(kTgaHeaderSize + image_.size());
  out += '\0';  // id length
  out += '\0';  // colour-map type
  out += '\2';  // uncompressed true colour
  loot_projection::PutLittle16(out, 0);
  loot_projection::PutLittle16(out, 0);
  out += '\0';
  loot_projection::PutLittle16(out, 0);
  loot_projection::PutLittle16(out, 0);
  loot_projection::PutLittle16(out, width_);
  loot_projection::PutLittle16(out, height_);
  out += static_cast<char>(kBytesPerPixel * 8);
  // A zero descriptor puts the origin at the bottom left, so row 0, the area's start in z, is
  // shown at the bottom.
  out += '\0';
  out.append(reinterpret_cast<const char*>(image_.data()), image_.size());
  return out;
}
