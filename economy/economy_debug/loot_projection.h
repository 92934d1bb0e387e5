#pragma once
// The grid that the loot maps and the spawn analysis count into: one float
// cell per square of the covered area, rendered through a six-colour ramp
// into an uncompressed 24-bit TGA image.

#include <cstdint>
#include <string>
#include <vector>

class LootProjection {
 public:
  static constexpr int32_t kBytesPerPixel = 3;
  static constexpr int32_t kTgaHeaderSize = 18;

  explicit LootProjection(float worldSize);

  // New buffers when the size changes; a size that is not positive leaves
  // none (and nothing is counted).
  void SetResolution(int32_t width, int32_t height);
  void SetArea(float startX, float startZ, float endX, float endZ);
  // Zeroes the cells, the image and the projected item count.
  void Clear();
  // Adds to the cell of the world position, clamped to the grid.
  void Accumulate(float x, float z, float amount);
  // The 0xRRGGBB colour of a value in [0, 1] (above 1 clamps to white).
  static uint32_t RampColour(float value);
  // The TGA file: its header, then the pixels blue, green, red, bottom row
  // (lowest z) first, each cell's share of the largest.
  std::string RenderTga();

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  float Cell(int32_t column, int32_t row) const {
    return cells_[static_cast<size_t>(column + width_ * row)];
  }
  int32_t projectedItems = 0;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  float startX_ = 0.0f;
  float startZ_ = 0.0f;
  float endX_ = 0.0f;
  float endZ_ = 0.0f;
  std::vector<uint8_t> image_;
  std::vector<float> cells_;
};
