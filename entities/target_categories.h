#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The world's table of target-category names: each name gets the next id
// the first time it is asked for.
class TargetCategories {
 public:
  // Scripts may name categories freely; past this many names a new one is
  // refused (-1) with one report line.
  static constexpr int32_t kMaxCategories = 1024;
  static constexpr int32_t kNone = -1;

  // The name's id, added when new; kNone for a null or empty name.
  int32_t FindOrAdd(const char* name);
  // kNone when the name was never added.
  int32_t Find(std::string_view name) const;
  // Null for an id outside the table.
  const char* Name(int32_t id) const;
  int32_t Size() const { return static_cast<int32_t>(names_.size()); }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int32_t> ids_;
  bool fullReported_ = false;
};
