#pragma once
// The categories whose ids entities keep for the loot economy: a name
// enumeration beside a square table of values indexed by two category ids.
// A new table holds the empty name only, as category 0.

#include <cstdint>
#include <vector>

#include "core/dyn_enum.h"

class EntityCategoryTable {
 public:
  EntityCategoryTable();
  EntityCategoryTable(const EntityCategoryTable&) = delete;
  EntityCategoryTable& operator=(const EntityCategoryTable&) = delete;

  // The id of the name (lower-cased); a new name gets the next id and the
  // table a row and a column of zeros, its old values kept.
  int32_t Category(const char* name);
  // DynEnum::kNotFound for a name not in the table.
  int32_t Find(const char* name) const;
  int Count() const { return count_; }
  // Ids outside the table read 0 and are not written.
  int32_t Value(int32_t first, int32_t second) const;
  void SetValue(int32_t first, int32_t second, int32_t value);
  // Back to the empty name alone.
  void Reset();

 private:
  bool Inside(int32_t first, int32_t second) const {
    return first >= 0 && second >= 0 && first < count_ && second < count_;
  }

  DynEnum names_;
  int count_ = 0;
  // Row by row, count_ x count_.
  std::vector<int32_t> values_;
};
