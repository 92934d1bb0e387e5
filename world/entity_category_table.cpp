/*
 * Gives names ids and keeps one value per ordered pair of ids. An unknown name enlarges the square
 * table, so each id must stay below the count to have a row and column.
 */
#include "world/entity_category_table.h"

#include <utility>

EntityCategoryTable::EntityCategoryTable() {
  Reset();
}

int32_t EntityCategoryTable::Find(const char* name) const {
  return names_.GetValueLowerCase(name != nullptr ? name : "");
}

int32_t EntityCategoryTable::Category(const char* name) {
  const int32_t found = Find(name);
  if (found != DynEnum::kNotFound) return found;
  const int32_t id = names_.AddValue(name != nullptr ? name : "");
  const int grown = count_ + 1;
  std::vector<int32_t> values(static_cast<size_t>(grown) * static_cast<size_t>(grown), 0);
  for (int row = 0; row < count_; ++row) {
    for (int column = 0; column < count_; ++column) {
      // The row stride changes, so values move: growing from 2 to 3, pair (1, 0) goes from index 2
      // to 3.
      values[static_cast<size_t>(row * grown + column)] = values_[static_cast<size_t>(row * count_ + column)];
    }
  }
  values_ = std::move(values);
  count_ = grown;
  return id;
}

int32_t EntityCategoryTable::Value(int32_t first, int32_t second) const {
  return Inside(first, second) ? values_[static_cast<size_t>(first * count_ + second)] : 0;
}

void EntityCategoryTable::SetValue(int32_t first, int32_t second, int32_t value) {
  if (Inside(first, second)) values_[static_cast<size_t>(first * count_ + second)] = value;
}

void EntityCategoryTable::Reset() {
  names_.Clear();
  values_.clear();
  count_ = 0;
  // Must come last: it builds the 1 x 1 table from the cleared state.
  Category("");
}
