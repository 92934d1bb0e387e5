// The loot manager's reports on itself.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_class.h"
#include "economy/log_with_flags.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "economy/report_text.h"

// Writes nothing unless the loot statistics flag is set in the settings. The linked and abandoned
// tallies are made here over the static groups, while the other figures come from Totals.
void WRLoot::OnInit() const {
  if (!GetCentralEconomySettings().LogFlag(kLogLootStatistics)) return;
  const LootTotals totals = Totals();
  int32_t linkedGroups = 0;
  int32_t abandonedGroups = 0;
  int32_t abandonedPoints = 0;
  for (const auto& group : staticGroups_) {
    if (!group->links.empty()) ++linkedGroups;
    // Tested apart from the links, so one group can count as both linked and abandoned.
    if (IsAbandoned(*group)) {
      ++abandonedGroups;
      // PointCount includes proxies, so this sum is not comparable with the "points" line below,
      // which shows memory points alone.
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

namespace loot_diagnostics {

// Answers an empty text when the name index has no entry, so callers can pass the result to %s
// unchecked. The pointer leads into the loot manager's own name table and must not be kept beyond
// a change to it.
const char* GroupName(const WRLoot& loot, const WRLoot_Group& group) {
  const std::string* const name = WRLoot::Entry(loot.GroupNames(), group.name);
  return name != nullptr ? name->c_str() : "";
}

double X(const WRLoot_Group& group) { return static_cast<double>(group.position.x); }
double Z(const WRLoot_Group& group) { return static_cast<double>(group.position.z); }


}  // namespace loot_diagnostics

// Walks the static groups only; dynamic ones do not appear in this list or in its count.
void WRLoot::ListAbandonedGroups() const {
  using namespace loot_diagnostics;
  LogWithFlags(4, "  [autotest:ListAbandonedGroups]");
  int32_t count = 0;
  for (const auto& group : staticGroups_) {
    if (!IsAbandoned(*group)) continue;
    LogWithFlags(4, "[abandoned] %0.0f, %0.0f \"%s\"", X(*group), Z(*group), GroupName(*this, *group));
    ++count;
  }
  LogWithFlags(4, "  abandoned groups count: %d", count);
}

// Compares each static group with all the others, so the cost grows with the square of their
// number. A close pair normally shows up twice, once under each group. Abandoned groups get no
// heading of their own but can still be listed as neighbours.
void WRLoot::ListCloseGroups(float distance) const {
  using namespace loot_diagnostics;
  LogWithFlags(4, "  [autotest:ListCloseGroups] closer than: %0.0f...", static_cast<double>(distance));
  // Squared once here to match the squared distances below. A group exactly at the limit is
  // listed: for a distance of 5, offsets of 3 and 4 give 25, which is not above 25.
  const float limit = distance * distance;
  int32_t count = 0;
  for (const auto& group : staticGroups_) {
    if (IsAbandoned(*group)) continue;
    bool listed = false;
    for (const auto& other : staticGroups_) {
      if (other.get() == group.get() ||
          LootHorizontalDistanceSquared(group->position, other->position) > limit)
        continue;
      // The heading waits for the first neighbour, so a group without one leaves no line. The
      // count therefore tells groups, not pairs.
      if (!listed) {
        LogWithFlags(4, "[group] %0.0f, %0.0f \"%s\"", X(*group), Z(*group), GroupName(*this, *group));
        listed = true;
        ++count;
      }
      LogWithFlags(4, "    >> %0.0f, %0.0f \"%s\"", X(*other), Z(*other), GroupName(*this, *other));
    }
  }
  LogWithFlags(4, " close groups count: %d", count);
}

void WRLoot::ListEmptyGroups() const {
  using namespace loot_diagnostics;
  LogWithFlags(4, "  [autotest:ListEmptyGroups]");
  int32_t count = 0;
  for (const auto& group : staticGroups_) {
    // Abandoned groups are left out, as ListAbandonedGroups reports them.
    if (IsAbandoned(*group) || group->lootCount > 0) continue;
    LogWithFlags(4, "[empty] %0.0f, %0.0f \"%s\"", X(*group), Z(*group), GroupName(*this, *group));
    ++count;
  }
  LogWithFlags(4, "  empty group count: %d", count);
}

void WRLoot::ListSuspiciousGroups() const {
  using namespace loot_diagnostics;
  LogWithFlags(4, "  [autotest:ListSuspiciousGroups]");
  int32_t count = 0;
  for (const auto& group : staticGroups_) {
    // Up to 4 above the slots is tolerated: with 6 slots, 10 loot is passed over and 11 is listed.
    // Abandoned groups are not skipped here.
    if (group->lootCount - group->slots <= 4) continue;
    LogWithFlags(4, "  [%d > %d] %s at %0.0f, %0.0f", group->lootCount, group->slots,
                 GroupName(*this, *group), X(*group), Z(*group));
    ++count;
  }
  LogWithFlags(4, "  count of suspicious groups: %d", count);
}

// Many groups can share a name, so the position chooses among them: the nearest static group of
// that name is described, however far away it is.
void WRLoot::ListGroupStatus(const std::string& name, const Vector3& position) const {
  using namespace loot_diagnostics;
  LogWithFlags(4, "  [autotest:ListGroupStatus] %s, at %0.0f, %0.0f...", name.c_str(),
               static_cast<double>(position.x), static_cast<double>(position.z));
  const WRLoot_Group* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (const auto& group : staticGroups_) {
    if (name != GroupName(*this, *group)) continue;
    const float distance = LootHorizontalDistanceSquared(group->position, position);
    // The null test lets the first match in whatever its distance. On equal distances the earlier
    // group stays, since only a smaller one replaces it.
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = group.get();
      nearestDistance = distance;
    }
  }
  if (nearest == nullptr) {
    LogWithFlags(4, "  Not Found !!!");
    return;
  }
  const int32_t memoryPoints = nearest->MemoryPointCount();
  // A group can exist without a definition, so the pointer is tested before its name is read.
  LogWithFlags(4, "  class match: %s",
               nearest->definition != nullptr ? nearest->definition->name.c_str() : "Not Found !!!");
  LogWithFlags(4, "  slots: %d", nearest->slots);
  LogWithFlags(4, "  loot: %d", nearest->lootCount);
  LogWithFlags(4, "  containers: %d", static_cast<int32_t>(nearest->containers.size()));
  for (const auto& container : nearest->containers) {
    const std::string* const location = Entry(locationNames_, container->name);
    LogWithFlags(4, "    %s", location != nullptr ? location->c_str() : "");
  }
  LogWithFlags(4, "  points: %d", memoryPoints);
  // Proxies are not counted on their own: they are the points left once the memory points are
  // taken off.
  LogWithFlags(4, "  proxies: %d", nearest->PointCount() - memoryPoints);
}

// Writes through LstF directly, so these lines never go to the server console and do not get
// LogWithFlags' pass through silenced logs.
void WRLoot::ListLinkedGroups() const {
  using namespace loot_diagnostics;
  LstF("[linked_groups]");
  int32_t withLinks = 0;
  int32_t links = 0;
  for (size_t i = 0; i < staticGroups_.size(); ++i) {
    const WRLoot_Group& group = *staticGroups_[i];
    if (group.links.empty()) continue;
    ++withLinks;
    LstF("  [%04d] %s (%0.2f,%0.2f)", static_cast<int32_t>(i), GroupName(*this, group), X(group), Z(group));
    // Starts from the group's own points and adds those of its direct links; links of links are
    // not followed. A group of 10 points linked to groups of 4 and 6 gives 20.
    int32_t points = group.PointCount();
    for (size_t l = 0; l < group.links.size(); ++l) {
      const WRLoot_Group& linked = *group.links[l];
      LstF("    - %d %s (%0.2f,%0.2f)", static_cast<int32_t>(l), GroupName(*this, linked), X(linked),
           Z(linked));
      points += linked.PointCount();
      // Counted from each side: two groups that link to each other add 2.
      ++links;
    }
    LstF("  total points to analyze: %d", points);
  }
  LstF("  groups with links:%d links total:%d", withLinks, links);
}

// Appends one row for the group, a warning row if its definition is missing, then one row for each
// container. The order of the fields must follow the header written by WriteMapCompleteReport,
// which depends on the same mode.
void WRLoot::WriteGroupCsvLines(const WRLoot_Group& group, std::string& out) const {
  using namespace loot_diagnostics;
  const bool areaFlags = mode_ == EconomyDataMode::kAreaFlags;
  const int32_t points = group.PointCount();
  const int32_t memoryPoints = group.MemoryPointCount();
  // In the group's row this fills the GroupCount column; -1 marks a group with no definition.
  const int32_t instances = group.definition != nullptr ? group.definition->instances : -1;
  const int32_t containers = static_cast<int32_t>(group.containers.size());
  const double x = static_cast<double>(group.position.x);
  const double z = static_cast<double>(group.position.z);
  const char* const name = GroupName(*this, group);
  // The area flags take one column where usage and value flags take two, so each mode has its own
  // format. The empty field after the flags is the Container column, filled only in the container
  // rows. The position's two numbers share one field, parted by a space.
  if (areaFlags) {
    AppendFormatLine(out, ",%s,%0.1f %0.1f,%d,,%d,%d,%d,%d,%d,%d,%d", name, x, z, group.areaFlags,
                 instances, containers, points, memoryPoints, points - memoryPoints, group.slots,
                 group.lootCount);
  } else {
    AppendFormatLine(out, ",%s,%0.1f %0.1f,%d,%d,,%d,%d,%d,%d,%d,%d,%d", name, x, z, group.usageFlags,
                 group.valueFlags, instances, containers, points, memoryPoints,
                 points - memoryPoints, group.slots, group.lootCount);
  }
  if (group.definition == nullptr) AppendFormatLine(out, ",!!! Match Class missing...,,,,,,,,,,");
  for (const auto& container : group.containers) {
    const std::string* const location = Entry(locationNames_, container->name);
    int32_t memory = 0;
    for (const auto& point : container->points) memory += point->IsMemoryPoint() ? 1 : 0;
    const int32_t all = container->PointCount();
    // The usage and value format has one more leading comma, which keeps the location name under
    // Container. GroupCount, ContainerCount, Slots and Loot stay empty for a container.
    AppendFormatLine(out, areaFlags ? ",,,,%s,,,%d,%d,%d,," : ",,,,,%s,,,%d,%d,%d,,",
                 location != nullptr ? location->c_str() : "", all, memory, all - memory);
  }
}

// One row for each group definition rather than for each placed group. Nothing is counted here:
// the figures are those the definitions already hold, so they must have been gathered before the
// call.
void WRLoot::WriteMapGroupReport(std::string& out) const {
  using namespace loot_diagnostics;
  AppendFormatLine(out, "Group,CountInMap,InstanceContainers,InstancePoints,MapContainers,MapPoints");
  for (const auto& definition : groupDefs_) {
    AppendFormatLine(out, "%s,%d,%d,%d,%d,%d", definition->name.c_str(), definition->instances,
                 definition->lastContainers, definition->lastPoints, definition->sumContainers,
                 definition->sumPoints);
  }
}

// Writes the header, a static summary and its groups, then a dynamic summary and its groups. The
// mode chosen here must not change before the last row, because WriteGroupCsvLines reads it again
// for each group.
void WRLoot::WriteMapCompleteReport(std::string& out) const {
  using namespace loot_diagnostics;
  const bool areaFlags = mode_ == EconomyDataMode::kAreaFlags;
  AppendFormatLine(out, "%s",
               areaFlags ? "Type,Group,Pos,AreaFlags,Container,GroupCount,ContainerCount,PointCount,"
                           "Points,Proxies,Slots,Loot"
                         : "Type,Group,Pos,UsageFlags,ValueFlags,Container,GroupCount,ContainerCount,"
                           "PointCount,Points,Proxies,Slots,Loot");
  const LootTotals totals = Totals();
  const int32_t groups = static_cast<int32_t>(staticGroups_.size());
  if (areaFlags) {
    // The commas after "Static" skip Group, Pos, the flags and Container, so the totals start
    // under GroupCount. The second format skips one more for the extra flag column.
    AppendFormatLine(out, "Static,,,,,%d,%d,%d,%d,%d,,", groups, totals.containers, totals.points,
                 totals.memoryPoints, totals.proxies);
  } else {
    AppendFormatLine(out, "Static,,,,,,%d,%d,%d,%d,%d,,", groups, totals.containers, totals.points,
                 totals.memoryPoints, totals.proxies);
  }
  for (const auto& group : staticGroups_) WriteGroupCsvLines(*group, out);
  const int32_t dynamic = static_cast<int32_t>(dynamicGroups_.size());
  // Only the number of groups is given for the dynamic part, again under GroupCount.
  AppendFormatLine(out, areaFlags ? "Dynamic,,,,,%d,,,," : "Dynamic,,,,,,%d,,,,", dynamic);
  for (const auto& group : dynamicGroups_) WriteGroupCsvLines(*group, out);
}

// Prints this class and everything below it, each parent before its children. The children must
// form a tree: a class reachable from itself would keep the loop running for ever.
void WRClass::PrintTree(int32_t indent) const {
  // An explicit stack: a configuration's class tree may be deep.
  struct Pending {
    const WRClass* record;
    int32_t indent;
  };
  // A negative indent is raised to 0, since it becomes the length of a string below.
  std::vector<Pending> pending{{this, std::max(indent, 0)}};
  while (!pending.empty()) {
    // Copied before the pop, as the entry is gone afterwards and the pushes below may move the
    // stack's storage.
    const Pending next = pending.back();
    pending.pop_back();
    const WRClass& record = *next.record;
    // Only the printed padding is capped, not the stored indent. At 2 a level from 0, the cap is
    // reached at level 512; deeper classes print at that same depth.
    const std::string spaces(static_cast<size_t>(std::min(next.indent, 1024)), ' ');
    const int32_t children = static_cast<int32_t>(record.children.size());
    if (!record.name.empty()) {
      if (children > 0) {
        LstF("%04d %s %s [%d] children - category(%d)", record.index, spaces.c_str(),
             record.name.c_str(), children, record.storageCategory);
      } else {
        LstF("%04d %s %s - category(%d)", record.index, spaces.c_str(), record.name.c_str(),
             record.storageCategory);
      }
    } else if (children > 0) {
      LstF("%04d %s [%d] children - category(%d)", record.index, spaces.c_str(), children,
           record.storageCategory);
    } else {
      LstF("%04d %s [%d] - category(%d)", record.index, spaces.c_str(), children,
           record.storageCategory);
    }
    // Pushed last to first, because the stack hands back the newest entry: for children A and B, B
    // goes in first, so A and its whole subtree are printed before B.
    for (auto child = record.children.rbegin(); child != record.children.rend(); ++child)
      pending.push_back({*child, next.indent + 2});
  }
}
