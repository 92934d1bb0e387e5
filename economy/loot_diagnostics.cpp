// The loot manager's reports on itself.

#include "economy/central_economy_settings.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"

void WRLoot::OnInit() const {
  if (!GetCentralEconomySettings().LogFlag(kLogLootStatistics)) return;
  const LootTotals totals = Totals();
  int32_t linkedGroups = 0;
  int32_t abandonedGroups = 0;
  int32_t abandonedPoints = 0;
  for (const auto& group : staticGroups_) {
    if (!group->links.empty()) ++linkedGroups;
    if (IsAbandoned(*group)) {
      ++abandonedGroups;
      abandonedPoints += group->PointCount();
    }
  }
  LogWithFlags(1, "WRLoot::OnInit()");
  LogWithFlags(1, "  static groups: %d", static_cast<int32_t>(staticGroups_.size()));
  LogWithFlags(1, "containers: %d", totals.containers);
  LogWithFlags(1, "points: %d", totals.memoryPoints);
  LogWithFlags(1, "proxies: %d", totals.proxies);
  // Links join groups, not points: the second count has nothing to say.
  LogWithFlags(1, "linked groups: %d, points: %d", linkedGroups, 0);
  LogWithFlags(1, "abandoned groups: %d, points: %d", abandonedGroups, abandonedPoints);
  LogWithFlags(1, " dynamic groups: %d", static_cast<int32_t>(dynamicGroups_.size()));
}
