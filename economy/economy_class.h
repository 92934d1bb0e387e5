#pragma once
// An economy class: one spawnable type of the configuration, with its loot
// category and tags as indices into the economy's name tables.

#include <cstdint>
#include <string>
#include <vector>

struct WRStatItem;

struct WRClass {
  // Flag bits.
  static constexpr int32_t kCrafted = 0x40;
  static constexpr int32_t kPublic = 0x80;

  std::string name;
  // Its place in the economy's class array.
  int32_t index = -1;
  int32_t flags = 0;
  // Index into the category names; -1 for none.
  int32_t category = -1;
  // Indices into the tag names.
  std::vector<int32_t> tags;
  // The class's type record, when the class hierarchy holds one.
  WRStatItem* statItem = nullptr;
};
