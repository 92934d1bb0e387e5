#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The world's table of target categories and tracking distance limits.
// Each category name gets the next index the first time it is registered;
// index 0 is always the empty name. The limits form a square matrix, one
// row and one column per category: the cell (row t, column o) is how far an
// observer of category o tracks targets of category t.
class TargetCategories {
 public:
  // Scripts may name categories freely; past this many names a new one is
  // refused (kNone) with one report line, so the matrix stays bounded.
  static constexpr int32_t kMaxCategories = 1024;
  static constexpr int32_t kNone = -1;
  // A cell never set: no limit (the largest finite float).
  static constexpr float kNoLimit = 3.4028235e38f;

  // Holds the empty category alone.
  TargetCategories() { Clear(); }

  // The name's index, registered when new: the new column of every row
  // copies that row's limit for the empty category, the new row is no
  // limit throughout. kNone for a null name.
  int32_t Register(const char* name);
  // kNone when the name was never registered.
  int32_t Find(std::string_view name) const;
  // Null for an index outside the table.
  const char* Name(int32_t index) const;
  int32_t Size() const { return static_cast<int32_t>(names_.size()); }

  // How far an observer of the category tracks targets of the other; no
  // limit for an index outside the table.
  float Limit(int32_t targetCategory, int32_t observerCategory) const;
  // Registers both; an observer of the first category tracks targets of
  // the second up to the limit. Nothing when either cannot be registered.
  void SetLimit(const char* observer, const char* target, float limit);
  // Registers the observer's category; it tracks every category up to the
  // limit.
  void SetLimitForAll(const char* observer, float limit);

  // Empties the table and registers the empty category again.
  void Clear();

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int32_t> indices_;
  // limits_[target][observer].
  std::vector<std::vector<float>> limits_;
  bool fullReported_ = false;
};
