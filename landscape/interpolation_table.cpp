#include "landscape/interpolation_table.h"

#include <cstddef>

float InterpolationTable::Evaluate(int column, float key) const {
  if (rows_.empty() || column < 0 || column >= kValues) return 0;
  size_t next = 0;
  // "Not at or below" rather than "above", so that a key that is not a
  // number stops at the first row.
  while (next < rows_.size() && rows_[next].key <= key) ++next;
  if (next == 0) return rows_.front().values[column];
  if (next == rows_.size()) return rows_.back().values[column];
  const Row& low = rows_[next - 1];
  const Row& high = rows_[next];
  const float t = (key - low.key) / (high.key - low.key);
  return (1 - t) * low.values[column] + t * high.values[column];
}
