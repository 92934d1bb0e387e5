#pragma once
// cfgSpawnableTypes.xml of the mission folder: per class its loot category
// and tags and the groups of attachments and cargo an item of it is spawned
// with, each with chances. It completes the class records in usage/value
// mode; what it adds is appended to what the records already hold.
//
//   <spawnabletypes>
//     <type name="Kit">
//       <category name="tools"/>
//       <tags><tag name="floor"/></tags>
//       <attachments>
//         <attgroup chance="0.5"><type name="Knife" chance="0.2"/></attgroup>
//       </attachments>
//       <cargo><cgroup chance="1"><type name="Rag"/></cgroup></cargo>
//     </type>
//   </spawnabletypes>

#include <functional>
#include <string_view>

class TiXmlElement;
class WRNameTable;
struct WRClass;

inline constexpr std::string_view kSpawnableTypesFile = "cfgSpawnableTypes.xml";

// Where the reader files what it reads.
struct SpawnableTypesTarget {
  // The class record of a name, by its lower-case name; null when none.
  std::function<WRClass*(std::string_view name)> findClass;
  WRNameTable& categories;
  WRNameTable& tags;
};

// Reads every type element of the root in order. Elements without a name
// and types without a record are skipped.
void ReadSpawnableTypes(const TiXmlElement& root, const SpawnableTypesTarget& target);
