#pragma once
// The loot spawner's lists of the static groups that could ever take a
// type: one bit per group for every distinct set of what the group tests
// read of a type (data mode, category, tags, value, usage and area flags),
// shared by the types that have the same. A search then visits only these
// groups, in the order the full walk would, and tests what changes over
// time (fullness, range, players) on them alone.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "economy/economy_class.h"

class WRLoot;
class WRLoot_Group;
struct WRStatItem;

// What the lasting part of the group test reads of a type.
struct LootTypeSignature {
  EconomyDataMode mode = EconomyDataMode::kUsageValue;
  int32_t category = -1;
  int32_t valueFlags = 0;
  int32_t usageFlags = 0;
  int32_t areaFlags = 0;
  std::vector<int32_t> tags;

  static LootTypeSignature Of(const WRStatItem& type, EconomyDataMode mode);
  auto operator<=>(const LootTypeSignature&) const = default;
};

// The lasting part of the group test: definition, flags and category and
// tags; the same answer until the groups or their definitions change.
bool LootGroupLastinglyAccepts(const LootTypeSignature& type, const WRLoot_Group& group);

class LootSpawnIndex {
 public:
  // Drops every list when the static groups, their definitions or flags
  // changed since the lists were made.
  void Revalidate(const WRLoot& loot);
  // One bit per static group, set for those that could take the type.
  const std::vector<uint64_t>& GroupsFor(const WRLoot& loot, const LootTypeSignature& type);
  // The first group from the start in the walking direction (the start
  // itself last) whose bit is set and that test accepts; -1 when none.
  static int32_t Walk(const std::vector<uint64_t>& bits, int32_t count, int32_t start,
                      bool forward, const std::function<bool(int32_t)>& test);

 private:
  uint64_t Fingerprint(const WRLoot& loot) const;

  std::map<LootTypeSignature, std::vector<uint64_t>> lists_;
  uint64_t fingerprint_ = 0;
};
