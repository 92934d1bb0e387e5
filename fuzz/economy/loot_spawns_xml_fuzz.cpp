// Feeds arbitrary bytes as cfgLootSpawns.xml: the definitions read must
// name only categories, tags and locations of their tables, with each
// location pointing back at its container.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "economy/loot_manager.h"
#include "economy/name_table.h"
#include "fuzz/support/fuzz_entry.h"

namespace loot_spawns_xml_fuzz {

extern "C" int VORN_FUZZ_ENTRY(loot_spawns_xml_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  WRLoot loot(1000.0f);
  WRNameTable categories;
  WRNameTable tags;
  if (!loot.LoadLootSpawnsXmlText(std::string_view(reinterpret_cast<const char*>(data), size), categories,
                                  tags))
    return 0;
  for (const auto& group : loot.GroupDefs()) {
    for (const auto& container : group->containers) {
      for (const int32_t category : container->categories) {
        if (category < 0 || category >= categories.Count() || !group->categoryRange.Contains(category) ||
            !container->categoryRange.Contains(category))
          __builtin_trap();
      }
      for (const int32_t tag : container->tags)
        if (tag < 0 || tag >= tags.Count() || !container->tagRange.Contains(tag)) __builtin_trap();
      for (const auto& location : container->locations) {
        if (location->container != container.get() || loot.LocationNames().IndexOf(location->name) < 0)
          __builtin_trap();
      }
    }
    (void)group->FindLocation("shelf");
  }
  return 0;
}

}  // namespace loot_spawns_xml_fuzz
