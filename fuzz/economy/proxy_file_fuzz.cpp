// Feeds arbitrary bytes as a proxy file (the first byte picks the data
// mode): a file read must give groups whose names, containers and points
// all name table entries or none, and must write itself again.

#include <cstddef>
#include <cstdint>

#include "economy/loot_manager.h"
#include "fuzz/support/fuzz_entry.h"

namespace proxy_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(proxy_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  WRLoot loot(1000.0f);
  loot.SetDataMode((data[0] & 1) != 0 ? EconomyDataMode::kUsageValue : EconomyDataMode::kAreaFlags);
  if (!loot.ReadProxyFile(data + 1, size - 1)) {
    if (!loot.StaticGroups().empty()) __builtin_trap();
    return 0;
  }
  const auto inTable = [](int32_t index, const WRNameTable& table) {
    return index == -1 || (index >= 0 && index < table.Count());
  };
  for (const auto& group : loot.StaticGroups()) {
    if (!inTable(group->name, loot.GroupNames())) __builtin_trap();
    for (const auto& container : group->containers) {
      if (!inTable(container->name, loot.LocationNames()) || container->group != group.get())
        __builtin_trap();
      for (const auto& point : container->points) {
        if (point->container != container.get() || !inTable(point->proxyModel, loot.ProxyModelNames()))
          __builtin_trap();
      }
    }
  }
  const Vector3 probe(100.0f, 0.0f, 100.0f);
  (void)loot.FindGroupAt(probe);
  (void)loot.LinkGroups();
  const std::vector<uint8_t> again = loot.ProxyFileBytes();
  WRLoot reread(1000.0f);
  reread.SetDataMode(loot.DataMode());
  if (!again.empty() && !reread.ReadProxyFile(again.data(), again.size())) __builtin_trap();
  return 0;
}

}  // namespace proxy_file_fuzz
