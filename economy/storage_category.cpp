#include "economy/storage_category.h"

std::array<WRStorageCategory, WRStorageCategory::kCount> DefaultStorageCategories() {
  struct Row {
    const char* name;
    const char* label;
    int32_t version;
  };
  static constexpr std::array<Row, WRStorageCategory::kCount> kRows = {{
      {"base", "STORAGE_BASE", 2},
      {"core", "STORAGE_CORE", 5},
      {"types", "STORAGE_TYPES", 18},
      {"events", "STORAGE_EVENTS", 18},
      {"dynamic", "STORAGE_DYNAMIC", 26},
      {"static", "STORAGE_STATIC", 24},
      {"animals", "STORAGE_ANIMALS", 9},
      {"zombies", "STORAGE_ZOMBIES", 9},
      {"vehicles", "STORAGE_VEHICLES", 12},
      {"wrecks", "STORAGE_WRECKS", 9},
      {"containers", "STORAGE_CONTAINERS", 10},
      {"randoms", "STORAGE_RANDOMS", 5},
      {"custom", "STORAGE_CUSTOM", 5},
      {"building", "STORAGE_BUILDING", 5},
      {"door", "STORAGE_DOOR", 3},
      {"player", "STORAGE_PLAYER", 4},
      {"lmap", "Loot Map", 0},
  }};
  std::array<WRStorageCategory, WRStorageCategory::kCount> categories;
  for (size_t i = 0; i < categories.size(); ++i) {
    categories[i].index = static_cast<int32_t>(i);
    categories[i].name = kRows[i].name;
    categories[i].label = kRows[i].label;
    categories[i].version = kRows[i].version;
    // Only the base file is kept without copies.
    categories[i].rotated = i != 0;
  }
  return categories;
}
