/*
 * Narrows each loot search to the groups that could ever take a type. A type is reduced to a
 * signature, and GroupsFor runs the lasting group test once per signature over the static groups
 * and keeps the result as a bit list. Walk then goes round such a list from a start index and
 * leaves whatever changes over time to the caller's test. The lists rest on the groups as they
 * stood when the lists were made, so Revalidate has to run before a round of searches.
 */
#include "economy/loot_spawn_index.h"

#include <bit>

#include "economy/class_hierarchy.h"
#include "economy/loot_manager.h"

namespace {

// Calls test for the set bits of [low, high] in the direction; the first
// index it accepts, else -1.
int32_t ScanRange(const std::vector<uint64_t>& bits, int32_t low, int32_t high, bool forward,
                  const std::function<bool(int32_t)>& test) {
  if (low > high) return -1;
  if (forward) {
    for (int32_t word = low / 64; word <= high / 64; ++word) {
      uint64_t set = bits[static_cast<size_t>(word)];
      const int32_t base = word * 64;
      // Masks off the bits below low: with low 70 the word's base is 64, and the shift by 6 clears
      // bits 0 to 5.
      if (base < low) set &= ~0ULL << (low - base);
      if (base + 63 > high) set &= ~0ULL >> (63 - (high - base));
      while (set != 0) {
        const int32_t index = base + std::countr_zero(set);
        if (test(index)) return index;
        // Clears the lowest set bit, so the loop runs once per candidate rather than once per
        // group.
        set &= set - 1;
      }
    }
    return -1;
  }
  for (int32_t word = high / 64; word >= low / 64; --word) {
    uint64_t set = bits[static_cast<size_t>(word)];
    const int32_t base = word * 64;
    if (base < low) set &= ~0ULL << (low - base);
    if (base + 63 > high) set &= ~0ULL >> (63 - (high - base));
    while (set != 0) {
      const int32_t bit = 63 - std::countl_zero(set);
      if (test(base + bit)) return base + bit;
      set &= ~(1ULL << bit);
    }
  }
  return -1;
}

}  // namespace

LootTypeSignature LootTypeSignature::Of(const WRStatItem& type, EconomyDataMode mode) {
  LootTypeSignature signature;
  signature.mode = mode;
  if (mode == EconomyDataMode::kUsageValue) {
    signature.category = type.economyClass != nullptr ? type.economyClass->category : -1;
    signature.valueFlags = type.valueFlags;
    signature.usageFlags = type.usageFlags;
  } else {
    signature.category = type.category;
    // Area flags up to 255 are stored as 0 because the group test ignores them too; types that
    // differ only there share one list.
    signature.areaFlags = type.areaFlags > 255 ? type.areaFlags : 0;
  }
  signature.tags = type.tags;
  return signature;
}

bool LootGroupLastinglyAccepts(const LootTypeSignature& type, const WRLoot_Group& group) {
  const WRLoot_GroupDef* const definition = group.definition;
  if (type.mode == EconomyDataMode::kUsageValue) {
    if (definition == nullptr) return false;
    // Zero on either side means no restriction; otherwise one shared bit is enough.
    if (type.valueFlags != 0 && group.valueFlags != 0 && (type.valueFlags & group.valueFlags) == 0)
      return false;
    if (type.usageFlags != 0 && group.usageFlags != 0 && (type.usageFlags & group.usageFlags) == 0)
      return false;
    return definition->AcceptsCategory(type.category) && definition->AcceptsTags(type.tags);
  }
  if (WRLoot::IsAbandoned(group)) return false;
  if (type.areaFlags > 255 && !group.AcceptsAreaFlags(type.areaFlags)) return false;
  if (definition == nullptr) return false;
  return definition->AcceptsCategoryAndTags(type.category, type.tags);
}

uint64_t LootSpawnIndex::Fingerprint(const WRLoot& loot) const {
  // FNV-1a over what the lasting test reads of every group.
  uint64_t hash = 1469598103934665603ULL;
  const auto mix = [&hash](uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ULL;
  };
  mix(loot.StaticGroups().size());
  for (const auto& group : loot.StaticGroups()) {
    mix(reinterpret_cast<uintptr_t>(group->definition));
    mix(static_cast<uint32_t>(group->valueFlags));
    mix(static_cast<uint32_t>(group->usageFlags));
    mix(static_cast<uint32_t>(group->areaFlags));
    mix(group->definition != nullptr && group->definition->abandoned ? 1 : 0);
  }
  return hash;
}

void LootSpawnIndex::Revalidate(const WRLoot& loot) {
  const uint64_t now = Fingerprint(loot);
  if (now == fingerprint_ && !lists_.empty()) return;
  lists_.clear();
  fingerprint_ = now;
}

const std::vector<uint64_t>& LootSpawnIndex::GroupsFor(const WRLoot& loot,
                                                       const LootTypeSignature& type) {
  const auto found = lists_.find(type);
  if (found != lists_.end()) return found->second;
  const WRLoot::GroupList& groups = loot.StaticGroups();
  std::vector<uint64_t> bits((groups.size() + 63) / 64, 0);
  for (size_t i = 0; i < groups.size(); ++i) {
    if (LootGroupLastinglyAccepts(type, *groups[i])) bits[i / 64] |= 1ULL << (i % 64);
  }
  // A std::map keeps its elements in place, so the returned reference outlives later insertions
  // and ends only when Revalidate clears the lists.
  return lists_.emplace(type, std::move(bits)).first->second;
}

int32_t LootSpawnIndex::Walk(const std::vector<uint64_t>& bits, int32_t count, int32_t start,
                             bool forward, const std::function<bool(int32_t)>& test) {
  if (count <= 0) return -1;
  // With count 5 and start 2, forward visits 3, 4, 0, 1, 2 and backward visits 1, 0, 4, 3, 2.
  if (forward) {
    const int32_t found = ScanRange(bits, start + 1, count - 1, true, test);
    return found >= 0 ? found : ScanRange(bits, 0, start, true, test);
  }
  const int32_t found = ScanRange(bits, 0, start - 1, false, test);
  return found >= 0 ? found : ScanRange(bits, start, count - 1, false, test);
}
