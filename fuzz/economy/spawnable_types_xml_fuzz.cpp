// Feeds arbitrary bytes as cfgSpawnableTypes.xml over a small class tree:
// the document is parsed as the mission file would be and read into the
// records, which must then hold only what the text could name.

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/economy_class.h"
#include "economy/name_hash.h"
#include "economy/name_table.h"
#include "economy/spawnable_types_xml.h"
#include "economy/xml_readers.h"
#include "fuzz/support/fuzz_entry.h"

namespace spawnable_types_xml_fuzz {

// Runs one input through the parser and the spawnable types reader, over three freshly made
// records, then walks whatever the records hold. Text without a root element ends the run early.
// The reader fills the records through the target's lookup and the two name tables, so the later
// checks compare the records' indices with those same tables. Any broken rule traps.
extern "C" int VORN_FUZZ_ENTRY(spawnable_types_xml_fuzz, TestOneInput)(const uint8_t* data,
                                                                       size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  const TiXmlElement* const root = ParseXmlRoot(document, text);
  if (root == nullptr) return 0;
  std::vector<std::unique_ptr<WRClass>> records;
  for (const char* name : {"Kit", "Knife", "AKM"}) {
    records.push_back(std::make_unique<WRClass>());
    records.back()->name = name;
  }
  WRNameTable categories;
  WRNameTable tags;
  // Names match by hash, not by spelling; a name matching none of the three records gets null.
  const SpawnableTypesTarget target{[&](std::string_view name) -> WRClass* {
                                      for (const auto& record : records) {
                                        if (EconomyNameHash(record->name) == EconomyNameHash(name))
                                          return record.get();
                                      }
                                      return nullptr;
                                    },
                                    categories, tags};
  ReadSpawnableTypes(*root, target);
  for (const auto& record : records) {
    // Only the upper bound is checked, so a negative category passes; a tag must be in range at
    // both ends.
    if (record->category >= categories.Count()) __builtin_trap();
    for (const int32_t tag : record->tags) {
      if (tag < 0 || tag >= tags.Count()) __builtin_trap();
    }
    for (const auto& group : record->attachmentGroups) {
      for (const auto& entry : group->weighted) {
        if (entry.name != EconomyLowerText(entry.name)) __builtin_trap();
      }
      // The draw halves before it is returned, so Pick sees 0.25, 0.125 and so on; cargo groups
      // get a constant 0.
      float draw = 0.5f;
      (void)group->Pick(false, [&] { return draw *= 0.5f; });
    }
    for (const auto& group : record->cargoGroups) (void)group->Pick(false, [] { return 0.0f; });
  }
  return 0;
}

}  // namespace spawnable_types_xml_fuzz
