/*
 * Keeps named categories and a square table of limits, one row per target and one column per
 * observer. Names get consecutive indices in order of registration, and setting a limit registers
 * unknown names on the way. Lookups by name or index never add anything.
 */
#include "entities/target_categories.h"

#include "core/diagnostics.h"

int32_t TargetCategories::Register(const char* name) {
  if (name == nullptr) return kNone;
  const auto found = indices_.find(name);
  if (found != indices_.end()) return found->second;
  if (Size() >= kMaxCategories) {
    if (!fullReported_) {
      fullReported_ = true;
      LstF("Target category %s not added: the table holds its limit of %d names", name, kMaxCategories);
    }
    return kNone;
  }
  const int32_t index = Size();
  names_.emplace_back(name);
  indices_.emplace(names_.back(), index);
  // Each existing row gains a column that copies its column 0: with 500 there, the new observer
  // starts at 500 for that target. This must precede adding the new row, which already has its
  // full width.
  for (std::vector<float>& row : limits_) row.push_back(row.empty() ? kNoLimit : row.front());
  limits_.emplace_back(static_cast<size_t>(index) + 1, kNoLimit);
  return index;
}

int32_t TargetCategories::Find(std::string_view name) const {
  const auto found = indices_.find(std::string(name));
  return found != indices_.end() ? found->second : kNone;
}

const char* TargetCategories::Name(int32_t index) const {
  if (index < 0 || index >= Size()) return nullptr;
  return names_[static_cast<size_t>(index)].c_str();
}

float TargetCategories::Limit(int32_t targetCategory, int32_t observerCategory) const {
  if (targetCategory < 0 || targetCategory >= Size() || observerCategory < 0 || observerCategory >= Size()) {
    return kNoLimit;
  }
  return limits_[static_cast<size_t>(targetCategory)][static_cast<size_t>(observerCategory)];
}

void TargetCategories::SetLimit(const char* observer, const char* target, float limit) {
  const int32_t column = Register(observer);
  const int32_t row = Register(target);
  if (column == kNone || row == kNone) return;
  limits_[static_cast<size_t>(row)][static_cast<size_t>(column)] = limit;
}

void TargetCategories::SetLimitForAll(const char* observer, float limit) {
  const int32_t column = Register(observer);
  if (column == kNone) return;
  // Only rows present now are changed; a target registered later starts at kNoLimit.
  for (std::vector<float>& row : limits_) row[static_cast<size_t>(column)] = limit;
}

void TargetCategories::Clear() {
  names_.clear();
  indices_.clear();
  limits_.clear();
  fullReported_ = false;
  // Registered first, this name always gets index 0, the column from which new observers take
  // their limits.
  Register("");
}
