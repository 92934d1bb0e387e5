#pragma once
// The named path filters of a path graph world, read from the configuration
// class "PathGraphFilters": one subclass per filter, with "Flags" (string
// arrays "include", "exclude", "exclusive" of flag names) and "Costs" (a
// number per area name whose cost is not 1). The class is mod data, so the
// number of filters and the length of their names are capped.

#include <cstdint>
#include <memory>
#include <string_view>

#include "navmesh/open_address_map.h"
#include "navmesh/path_graph_filter.h"

class ParamEntry;

namespace zrn {

inline constexpr uint32_t kMaxPathGraphFilters = 1024;

class PathGraphFilters {
 public:
  // Every filter of the class, in order (null: none). Problems are reported
  // on the engine log naming the entry; a bad entry never stops the rest.
  void Load(const ParamEntry* filtersClass);
  // False, and nothing stored, for a name already held, an empty or
  // over-long name, or once the cap is reached.
  bool Add(std::string_view name, const PathGraphFilter& filter);
  const PathGraphFilter* Find(std::string_view name) const;
  uint32_t Count() const { return map_.Used(); }
  uint32_t Capacity() const { return map_.Capacity(); }

 private:
  FilterNameMap<std::unique_ptr<PathGraphFilter>> map_;
};

// One filter class as the loader reads it.
PathGraphFilter ReadPathGraphFilter(const ParamEntry& filterClass);

}  // namespace zrn
