/*
 * Packs small per-cell values into 32-bit words and looks them up by cell or by world position.
 * SetBits derives the mask, cells per word and words per row from the width and height, and the
 * other methods rely on these agreeing with the word array. ReadLayer therefore checks a layer's
 * sizes first, stores them, calls SetBits and only then fills the words. ValueAt turns metres into
 * cell indices with the scales from SetWorldSize and hands them to CellValue. A bit count of 0
 * marks the empty state, in which lookups give 0 and writes do nothing.
 */
#include "economy/area_flags/area_flag_map.h"

#include <algorithm>
#include <cmath>

#include "core/value_pack.h"

WRLoot_AreaFlagMap::WRLoot_AreaFlagMap(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

void WRLoot_AreaFlagMap::SetBits(int32_t bits) {
  if (bits <= 0 || bits > kMaxBits) return;
  bits_ = bits;
  // Shifting a 32-bit value by 32 is undefined in C++, so the full-width mask is written out.
  mask_ = bits == kMaxBits ? 0xFFFFFFFFu : (1u << bits) - 1u;
  cellsPerWord_ = kMaxBits / bits;
  // Both divisions round down. A width of 10 at 8 bits gives 4 cells per word and 2 words per row,
  // so cells 8 and 9 have no storage.
  wordsPerRow_ = width_ / cellsPerWord_;
  data_.assign(static_cast<size_t>(height_) * static_cast<size_t>(wordsPerRow_), 0);
}

void WRLoot_AreaFlagMap::SetWorldSize(float x, float z) {
  if (bits_ == 0) return;
  worldSizeX_ = x;
  worldSizeZ_ = z;
  // Cells per metre: 512 cells over 1024 m give 0.5, so 100 m falls in cell 50.
  scaleX_ = x > 0.0f ? static_cast<float>(width_) / x : 1.0f;
  scaleZ_ = z > 0.0f ? static_cast<float>(height_) / z : 1.0f;
}

int32_t WRLoot_AreaFlagMap::CellValue(int32_t cx, int32_t cz) const {
  if (bits_ == 0 || cx < 0 || cz < 0 || cz >= height_) return 0;
  const int32_t wordInRow = cx / cellsPerWord_;
  // This is the upper bound for cx. It tests the stored words, not the width, so a cell in the
  // dropped tail of a row cannot read from the next row.
  if (wordInRow >= wordsPerRow_) return 0;
  const size_t word = static_cast<size_t>(cz) * static_cast<size_t>(wordsPerRow_) +
                      static_cast<size_t>(wordInRow);
  if (word >= data_.size()) return 0;
  // The first cell sits in the highest bits used. At 8 bits, cell 5 is the second cell of word 1,
  // and its shift is (4 - 1 - 1) * 8 = 16. SetCell must use the same formula.
  const int32_t shift = (cellsPerWord_ - cx % cellsPerWord_ - 1) * bits_;
  const uint32_t bitsOfWord = static_cast<uint32_t>(data_[word]);
  return static_cast<int32_t>((bitsOfWord >> shift) & mask_);
}

void WRLoot_AreaFlagMap::SetCell(int32_t cx, int32_t cz, uint32_t value) {
  if (bits_ == 0 || cx < 0 || cz < 0 || cz >= height_) return;
  const int32_t wordInRow = cx / cellsPerWord_;
  if (wordInRow >= wordsPerRow_) return;
  const size_t word = static_cast<size_t>(cz) * static_cast<size_t>(wordsPerRow_) +
                      static_cast<size_t>(wordInRow);
  const int32_t shift = (cellsPerWord_ - cx % cellsPerWord_ - 1) * bits_;
  uint32_t bitsOfWord = static_cast<uint32_t>(data_[word]);
  // Clears the cell's old bits, then adds the new ones. Masking the value keeps excess bits out of
  // the neighbouring cells.
  bitsOfWord = (bitsOfWord & ~(mask_ << shift)) | ((value & mask_) << shift);
  data_[word] = static_cast<int32_t>(bitsOfWord);
}

int32_t WRLoot_AreaFlagMap::CellIndex(float position, float scale, int32_t cells) const {
  // NaN and positions below the world read the first cell, the far edge and
  // beyond the last.
  const float cell = std::floor(position * scale);
  if (!(cell > 0.0f)) return 0;
  // Compared as floats before the cast, because converting a float too large for int32 is
  // undefined. With no cells the result is 0.
  if (cell >= static_cast<float>(cells)) return std::max(cells - 1, 0);
  return static_cast<int32_t>(cell);
}

int32_t WRLoot_AreaFlagMap::ValueAt(float x, float z) const {
  if (bits_ == 0) return 0;
  // std::clamp needs its upper bound to be no less than the lower one, hence the inner max.
  const float clampedX = std::clamp(x, 0.0f, std::max(worldSizeX_, 0.0f));
  const float clampedZ = std::clamp(z, 0.0f, std::max(worldSizeZ_, 0.0f));
  return CellValue(CellIndex(clampedX, scaleX_, width_), CellIndex(clampedZ, scaleZ_, height_));
}

bool WRLoot_AreaFlagMap::ReadWords(ValuePackReader& reader) {
  if (data_.size() > reader.Remaining() / sizeof(int32_t)) return false;
  for (int32_t& word : data_) {
    if (!reader.ReadRawInt32(word)) return false;
  }
  return true;
}

bool WRLoot_AreaFlagMap::ReadLayer(ValuePackReader& reader, AreaFlagLayerForm form) {
  FreeData();
  int32_t bits = 0;
  if (!reader.ReadRawInt32(bits)) return false;
  int32_t width = width_;
  int32_t height = height_;
  int32_t sizeX = 0;
  int32_t sizeZ = 0;
  if (form == AreaFlagLayerForm::kAreaFlags) {
    if (!reader.ReadRawInt32(width) || !reader.ReadRawInt32(height) ||
        !reader.ReadRawInt32(sizeX) || !reader.ReadRawInt32(sizeZ))
      return false;
  }
  // As written, more than 32 bits give no cells per word and a division by
  // zero; such a layer, or one with negative sizes, is not a map.
  if (bits < 0 || bits > kMaxBits || width < 0 || height < 0) return false;
  if (bits == 0) return true;
  // Checked in 64 bits and before SetBits allocates, so a huge size in the data cannot cause a
  // huge allocation. At 8 bits, 10 by 3 cells need 3 * (10 / 4) = 6 words, or 24 bytes.
  const int64_t wordCount =
      static_cast<int64_t>(height) * static_cast<int64_t>(width / (kMaxBits / bits));
  if (wordCount > static_cast<int64_t>(reader.Remaining() / sizeof(int32_t))) return false;
  width_ = width;
  height_ = height;
  // Needs the new width and height in place, and must precede SetWorldSize, which does nothing
  // while the map has no bits.
  SetBits(bits);
  if (form == AreaFlagLayerForm::kAreaFlags)
    SetWorldSize(static_cast<float>(sizeX), static_cast<float>(sizeZ));
  if (!ReadWords(reader)) {
    FreeData();
    return false;
  }
  return true;
}

void WRLoot_AreaFlagMap::FreeData() {
  // Clearing alone would keep the vector's capacity; the next call asks for the memory back.
  // Width, height and world size stay as they were.
  data_.clear();
  data_.shrink_to_fit();
  bits_ = 0;
  mask_ = 0;
  cellsPerWord_ = 0;
  wordsPerRow_ = 0;
}
