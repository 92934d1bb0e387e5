#pragma once
// The economy's storage categories: one kind of storage file each, in index
// order, with the label and version its files are framed with. Category 16
// holds no storage file; its folder receives the text output files.

#include <array>
#include <cstdint>
#include <string>

struct WRStorageCategory {
  static constexpr int32_t kCount = 17;

  int32_t index = 0;
  std::string name;
  std::string label;
  int32_t version = 0;
  // The files go into numbered copy folders.
  bool rotated = false;
  // The copy folder written next.
  int32_t rotationStep = 0;
  std::string currentFilePath;
  std::string currentAreaPath;
};

// The 17 categories as the economy creates them, in index order.
std::array<WRStorageCategory, WRStorageCategory::kCount> DefaultStorageCategories();
