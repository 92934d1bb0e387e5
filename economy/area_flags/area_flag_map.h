#pragma once
// A packed grid laid over the world that gives every cell a small bit set:
// the loot economy's usage and value maps (areaflags.map) and the
// landscape's area-flag map both use it. Cells are packed into int32 words
// from the most significant end; a row keeps only its whole words, so cells
// past the last whole word of a row are not stored and read as 0.
//
// Layer forms (little-endian int32 throughout):
// - usage/value: bits per cell, then height x words per row words, row by
//   row (width and height come from the file around it);
// - area flag: bits per cell, width, height, world size x and z (whole
//   metres), then the words.

#include <cstdint>
#include <vector>

class ValuePackReader;

enum class AreaFlagLayerForm { kUsageValue, kAreaFlags };

class WRLoot_AreaFlagMap {
 public:
  // The widest cell a word holds.
  static constexpr int32_t kMaxBits = 32;

  WRLoot_AreaFlagMap() = default;
  // An empty map (0 bits) of that many cells; negative sizes count as 0.
  WRLoot_AreaFlagMap(int32_t width, int32_t height);

  // Nothing for 0 (or a width outside 1..32); else the packing for that many
  // bits per cell and height x words per row zero words.
  void SetBits(int32_t bits);
  // Only once the map has bits: the world's size in metres and the scales
  // from metres to cells. A size that is not positive keeps the scale 1.
  void SetWorldSize(float x, float z);

  // 0 when the map holds nothing, or the cell lies outside the stored words.
  int32_t CellValue(int32_t cx, int32_t cz) const;
  // The value of the cell under the position: positions are clamped into
  // the world square, and the far edge reads the last cell.
  int32_t ValueAt(float x, float z) const;

  // Reads one layer of that form. A layer whose bits lie outside 0..32,
  // whose sizes are negative or whose words run past the data is refused:
  // false, and the map holds nothing.
  [[nodiscard]] bool ReadLayer(ValuePackReader& reader, AreaFlagLayerForm form);
  // Gives the words back; the map then holds nothing.
  void FreeData();

  bool HasData() const { return bits_ != 0 && !data_.empty(); }
  int32_t Bits() const { return bits_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t CellsPerWord() const { return cellsPerWord_; }
  int32_t WordsPerRow() const { return wordsPerRow_; }
  float WorldSizeX() const { return worldSizeX_; }
  float WorldSizeZ() const { return worldSizeZ_; }
  // Sets the value of a stored cell; cells outside the words are ignored.
  void SetCell(int32_t cx, int32_t cz, uint32_t value);
  const std::vector<int32_t>& Words() const { return data_; }

 private:
  int32_t CellIndex(float position, float scale, int32_t cells) const;
  [[nodiscard]] bool ReadWords(ValuePackReader& reader);

  std::vector<int32_t> data_;
  int32_t bits_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  float worldSizeX_ = 0.0f;
  float worldSizeZ_ = 0.0f;
  uint32_t mask_ = 0;
  int32_t cellsPerWord_ = 0;
  int32_t wordsPerRow_ = 0;
  float scaleX_ = 1.0f;
  float scaleZ_ = 1.0f;
};
