/*
 * Turns configuration classes into path filters and keeps them by name. Load walks the entries of
 * one class, logs and passes over those it cannot use, and hands the others to
 * ReadPathGraphFilter, whose result Add copies into the map. What a filter class leaves out keeps
 * the defaults of PathGraphFilter: costs of 1 and, without a Flags class, masks of 0. Since an
 * include mask of 0 matches no polygon, a filter without Flags passes nothing.
 */
#include "navmesh/path_graph_filters.h"

#include <cmath>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

constexpr uint32_t kFilterLogChannel = 32;

// The OR of the flag names in the array (0 when missing).
uint16_t ReadFlagMask(const ParamEntry& flags, const char* arrayName) {
  const ParamEntryPtr array = flags.FindEntry(arrayName);
  if (!array) return 0;
  if (!array->IsArray()) {
    EngineLog(kLogWarning, kFilterLogChannel, "%s is not an array of flag names; ignored",
              array->GetContext().CStr());
    return 0;
  }
  uint16_t mask = 0;
  const int size = array->GetSize();
  for (int i = 0; i < size; ++i) {
    const IParamArrayValue& item = array->GetItem(i);
    // A nested array has no flag name of its own, so it is passed over and the names after it
    // still count.
    if (item.IsArrayValue()) continue;
    mask |= NavmeshFlagsFromName(item.GetValue().CStr());
  }
  return mask;
}

void ReadCosts(const ParamEntry& costs, const ParamEntry& filterClass, PathGraphFilter& filter) {
  const int count = costs.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = costs.GetEntryByIndex(i);
    if (!entry) continue;
    const char* const areaName = entry->GetName().CStr();
    if (entry->IsClass() || entry->IsArray()) {
      EngineLog(kLogWarning, kFilterLogChannel, "%s is not a number; the cost stays 1",
                entry->GetContext().CStr());
      continue;
    }
    const int32_t area = NavmeshAreaFromName(areaName);
    // Zero is accepted as a cost: it closes the area for this filter.
    const float cost = entry->GetFloat();
    // A NaN or negative multiplier would poison every search of the filter.
    if (!std::isfinite(cost) || cost < 0.0f) {
      EngineLog(kLogWarning, kFilterLogChannel,
                "Path filter '%s': cost of area '%s' is not a finite non-negative number; it "
                "stays 1",
                filterClass.GetName().CStr(), areaName);
      continue;
    }
    filter.costs[static_cast<size_t>(area)] = cost;
  }
}

}  // namespace

PathGraphFilter ReadPathGraphFilter(const ParamEntry& filterClass) {
  PathGraphFilter filter;
  if (const ParamEntryPtr flags = filterClass.FindEntry("Flags"); flags && flags->IsClass()) {
    filter.includeFlags = ReadFlagMask(*flags, "include");
    filter.excludeFlags = ReadFlagMask(*flags, "exclude");
    filter.exclusiveFlags = ReadFlagMask(*flags, "exclusive");
  }
  if (const ParamEntryPtr costs = filterClass.FindEntry("Costs"); costs && costs->IsClass()) {
    ReadCosts(*costs, filterClass, filter);
  }
  return filter;
}

void PathGraphFilters::Load(const ParamEntry* filtersClass) {
  if (filtersClass == nullptr || !filtersClass->IsClass()) return;
  const int count = filtersClass->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = filtersClass->GetEntryByIndex(i);
    if (!entry) continue;
    if (!entry->IsClass()) {
      EngineLog(kLogWarning, kFilterLogChannel, "%s is not a filter class; ignored",
                entry->GetContext().CStr());
      continue;
    }
    // The count is tested before the entry is read, so a single line is logged for the overflow
    // and the loop ends there. Duplicate names do not use up room, since the map refuses them.
    if (Count() >= kMaxPathGraphFilters) {
      EngineLog(kLogWarning, kFilterLogChannel,
                "%s: more than %u path filters; this one and the rest are ignored",
                entry->GetContext().CStr(), kMaxPathGraphFilters);
      return;
    }
    // Length and cap are tested ahead of Add because Add answers false for them as well, and its
    // refusal is logged below as a duplicate name.
    const std::string_view name(entry->GetName().CStr());
    if (name.size() > kNavmeshNameMaxLength) {
      EngineLog(kLogWarning, kFilterLogChannel,
                "A path filter name is longer than %u bytes; the filter is ignored",
                kNavmeshNameMaxLength);
      continue;
    }
    if (!Add(name, ReadPathGraphFilter(*entry))) {
      EngineLog(kLogWarning, kFilterLogChannel,
                "%s: a path filter of that name exists already; the first one is kept",
                entry->GetContext().CStr());
    }
  }
}

bool PathGraphFilters::Add(std::string_view name, const PathGraphFilter& filter) {
  if (name.empty() || name.size() > kNavmeshNameMaxLength) return false;
  if (Count() >= kMaxPathGraphFilters) return false;
  return map_.Insert(std::string(name), std::make_unique<PathGraphFilter>(filter));
}

// The map holds owning pointers, so a filter keeps its address while the map grows; null means
// that no filter has the name.
const PathGraphFilter* PathGraphFilters::Find(std::string_view name) const {
  const std::unique_ptr<PathGraphFilter>* const found = map_.Find(name);
  return found != nullptr ? found->get() : nullptr;
}

}  // namespace zrn
