// The loot spawns configuration: which building classes hold loot, which
// selections of their models are loot places, and what each container
// accepts; from cfgLootSpawns.xml of the mission or from the
// configuration's cfgLootSpawns class (which can be written out as the XML
// form).

#include <strings.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/economy_class.h"
#include "economy/log_with_flags.h"
#include "economy/loot_manager.h"
#include "economy/mission_paths.h"
#include "economy/name_hash.h"
#include "economy/name_table.h"
#include "economy/xml_readers.h"
#include "platform/file.h"

namespace {

// The data of this view is passed to %s in the warnings, which works because it views a whole
// string literal with its terminator.
constexpr std::string_view kLootSpawnsFile = "cfgLootSpawns.xml";
constexpr const char* kLootSpawnsClass = "cfgLootSpawns";
// Both forms fall back to these two limits. LootSpawnsXmlText writes the same 4 and 2 as text, so
// a change here has to be made there too.
constexpr int32_t kDefaultGroupLootmax = 4;
constexpr int32_t kDefaultContainerLootmax = 2;

// An empty name is treated like a missing one; the callers skip such an element together with
// everything under it.
const char* NameAttribute(const TiXmlElement& element) {
  const char* const name = element.Attribute("name");
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}

// Fills the lists of the definitions as both forms do.
class SpawnsFiller {
 public:
  SpawnsFiller(WRLoot& loot, WRNameTable& categories, WRNameTable& tags)
      : loot_(loot), categories_(categories), tags_(tags) {}

  // The name is lowered before it is stored and registered, so both forms end up with the same
  // spelling. The location keeps a plain pointer to its container, which stays valid because the
  // group holds its containers through unique_ptr and they do not move when the list grows.
  void AddLocation(WRLoot_ContainerDef& container, std::string_view name, int32_t count) {
    auto location = std::make_unique<WRLoot_Location>();
    location->name = EconomyLowerText(std::string(name));
    location->container = &container;
    location->count = count;
    loot_.LocationNames().FindOrAdd(location->name);
    container.locations.push_back(std::move(location));
  }
  // A name not yet in the table is added to it, so loading can extend the economy's categories.
  // The group's range is widened along with the container's list; the two have to be kept in step.
  void AddCategory(WRLoot_GroupDef& group, WRLoot_ContainerDef& container, std::string_view name) {
    const int32_t index = categories_.FindOrAddIndex(name);
    group.categoryRange.Widen(index);
    container.AddCategory(index);
  }
  void AddTag(WRLoot_GroupDef& group, WRLoot_ContainerDef& container, std::string_view name) {
    const int32_t index = tags_.FindOrAddIndex(name);
    group.tagRange.Widen(index);
    container.AddTag(index);
  }

 private:
  WRLoot& loot_;
  WRNameTable& categories_;
  WRNameTable& tags_;
};

// The reference is to the heap object and not to the list's slot, so it survives later additions
// to the group.
WRLoot_ContainerDef& AddContainerDef(WRLoot_GroupDef& group, std::string name, int32_t lootmax) {
  auto container = std::make_unique<WRLoot_ContainerDef>();
  container->name = std::move(name);
  container->lootmax = lootmax;
  group.containers.push_back(std::move(container));
  return *group.containers.back();
}

// Adds to the definitions already there and does not clear them first. A container is read in the
// order locations, categories, tags, and the first part without a usable entry ends its reading;
// what was added up to then stays in the group.
void ReadXmlGroups(const TiXmlElement& root, WRLoot& loot, WRNameTable& categories, WRNameTable& tags) {
  SpawnsFiller filler(loot, categories, tags);
  const TiXmlElement* const defaults = root.FirstChildElement("default");
  // The limits cascade: a group without lootmax takes the file's grouplootmax, and 4 if the file
  // gives none; containers do the same with containerlootmax and 2.
  const int32_t groupLootmax = ReadAttributeInt(defaults, "grouplootmax", kDefaultGroupLootmax);
  const int32_t containerLootmax = ReadAttributeInt(defaults, "containerlootmax", kDefaultContainerLootmax);
  for (const TiXmlElement* groupElement = root.FirstChildElement("group"); groupElement != nullptr;
       groupElement = groupElement->NextSiblingElement("group")) {
    const char* const groupName = NameAttribute(*groupElement);
    if (groupName == nullptr) continue;
    WRLoot_GroupDef& group =
        loot.AddGroupDef(groupName, ReadAttributeInt(groupElement, "lootmax", groupLootmax));
    group.usageFlags = ReadAttributeInt(groupElement, "usage_flags", 0);
    group.valueFlags = ReadAttributeInt(groupElement, "value_flags", 0);
    for (const TiXmlElement* containerElement = groupElement->FirstChildElement("container");
         containerElement != nullptr; containerElement = containerElement->NextSiblingElement("container")) {
      const char* const containerName = NameAttribute(*containerElement);
      if (containerName == nullptr) continue;
      WRLoot_ContainerDef& container = AddContainerDef(
          group, containerName, ReadAttributeInt(containerElement, "lootmax", containerLootmax));
      bool anyLocation = false;
      if (const TiXmlElement* const locations = containerElement->FirstChildElement("locations")) {
        for (const TiXmlElement* loc = locations->FirstChildElement("loc"); loc != nullptr;
             loc = loc->NextSiblingElement("loc")) {
          const char* const name = NameAttribute(*loc);
          if (name == nullptr) continue;
          filler.AddLocation(container, name, ReadAttributeInt(loc, "count", 0));
          anyLocation = true;
        }
      }
      // A container without a named location stays in the group with its name and lootmax, but its
      // categories and tags are not read.
      if (!anyLocation) continue;
      bool anyCategory = false;
      if (const TiXmlElement* const categories = containerElement->FirstChildElement("categories")) {
        for (const TiXmlElement* cat = categories->FirstChildElement("cat"); cat != nullptr;
             cat = cat->NextSiblingElement("cat")) {
          const char* const name = NameAttribute(*cat);
          if (name == nullptr) continue;
          filler.AddCategory(group, container, name);
          anyCategory = true;
        }
      }
      if (!anyCategory) continue;
      const TiXmlElement* const tags = containerElement->FirstChildElement("tags");
      // The group's name is registered only past this point. An empty tags element is enough for
      // that, since the loop below may run zero times.
      if (tags == nullptr) continue;
      for (const TiXmlElement* tag = tags->FirstChildElement("tag"); tag != nullptr;
           tag = tag->NextSiblingElement("tag")) {
        const char* const name = NameAttribute(*tag);
        if (name != nullptr) filler.AddTag(group, container, name);
      }
      // Reached once per complete container; for the second one of a group the name is simply
      // found again.
      loot.GroupNames().FindOrAdd(group.name);
    }
  }
}

void WarnSpawnsFileUnread() {
  LstF("[mission][economy] warning :: failed to read spawnable types configuration file (%s)",
       kLootSpawnsFile.data());
  LogWithFlags(1, "[mission][economy] warning:: failed to read spawnable types configuration file (%s)",
               kLootSpawnsFile.data());
}

// Folds a missing entry and an entry that is not a class into one null, so the callers need a
// single check.
const ParamClass* ClassOf(const ParamEntryPtr& entry) {
  return entry.IsValid() && entry->IsClass() ? entry->GetClassInterface() : nullptr;
}

// A group's or container's lootMax: 4 when missing or not an integer.
int32_t ReadLootMax(const ParamClass& owner, int32_t fallback) {
  const ParamEntryPtr entry = owner.FindEntry("lootMax");
  // The result in these cases is the caller's fallback, not a fixed number; a text or an array
  // under this name is not converted.
  if (!entry.IsValid() || entry->IsClass() || entry->IsArray() || !entry->IsIntValue()) return fallback;
  return entry->GetInt();
}

// Expects an array of arrays in which a text starts a location and a number after it sets that
// location's count. {{"a", 3, "b"}} gives a with count 3 and b with count 0.
void ReadLocations(const ParamEntry& entry, WRLoot_ContainerDef& container, SpawnsFiller& filler) {
  for (int i = 0; i < entry.GetSize(); ++i) {
    const IParamArrayValue& inner = entry.GetItem(i);
    if (!inner.IsArrayValue()) continue;
    // Reset for every inner array, so a number at the front of one does not reach back to the last
    // location of the array before it; it is ignored.
    WRLoot_Location* last = nullptr;
    for (int k = 0; k < inner.GetItemCount(); ++k) {
      const IParamArrayValue* const item = inner.GetItem(k);
      if (item == nullptr) continue;
      if (item->IsTextValue()) {
        filler.AddLocation(container, item->GetValue().CStr(), 0);
        last = container.locations.back().get();
      } else if (last != nullptr && (item->IsIntValue() || item->IsFloatValue())) {
        const float value = item->GetFloat();
        // Converting a float outside the int32_t range is undefined, so only finite values below
        // 2e9 in size are converted. 2.7 becomes 2, and 3e9 becomes 0.
        last->count = std::isfinite(value) && std::fabs(value) < 2e9f ? static_cast<int32_t>(value) : 0;
      }
    }
  }
}

// Reads the members in the order they have in the class, and the first locations, lootCategory or
// lootTag array creates the container. lootMax therefore counts only if it stands before a
// locations array that does the creating: lootMax 5 and then locations gives 5, while a class that
// opens with lootCategory gets 2. A class with none of the three arrays adds no container.
void ReadContainerClass(const ParamClass& containerClass, WRLoot_GroupDef& group, SpawnsFiller& filler) {
  int32_t lootmax = kDefaultContainerLootmax;
  WRLoot_ContainerDef* container = nullptr;
  const auto made = [&](int32_t withLootmax) -> WRLoot_ContainerDef& {
    // Creates the container on the first call only; later calls return the same one and ignore
    // their argument.
    if (container == nullptr)
      container = &AddContainerDef(group, containerClass.GetName().CStr(), withLootmax);
    return *container;
  };
  for (int i = 0; i < containerClass.GetEntryCount(); ++i) {
    const ParamEntryPtr member = containerClass.GetEntryByIndex(i);
    if (!member.IsValid() || member->IsClass()) continue;
    const ParamEntry& entry = *member;
    const std::string name = entry.GetName().CStr();
    if (strcasecmp(name.c_str(), "lootMax") == 0) {
      lootmax = entry.GetInt();
    } else if (strcasecmp(name.c_str(), "locations") == 0 && entry.IsArray()) {
      ReadLocations(entry, made(lootmax), filler);
    } else if (strcasecmp(name.c_str(), "lootCategory") == 0 && entry.IsArray()) {
      WRLoot_ContainerDef& target = made(kDefaultContainerLootmax);
      for (int k = 0; k < entry.GetSize(); ++k) {
        const IParamArrayValue& item = entry.GetItem(k);
        // AddCategory looks the name up as it is given, so the lowering has to happen here.
        if (item.IsTextValue()) filler.AddCategory(group, target, EconomyLowerText(item.GetValue().CStr()));
      }
    } else if (strcasecmp(name.c_str(), "lootTag") == 0 && entry.IsArray()) {
      WRLoot_ContainerDef& target = made(kDefaultContainerLootmax);
      for (int k = 0; k < entry.GetSize(); ++k) {
        const IParamArrayValue& item = entry.GetItem(k);
        if (!item.IsTextValue()) continue;
        const std::string tag = EconomyLowerText(item.GetValue().CStr());
        // This one word is not stored as a tag but marks the whole group, whichever container it
        // stands in. The comparison works on the lowered text, so the case used in the
        // configuration does not matter.
        if (tag == "abandoned")
          group.abandoned = true;
        else
          filler.AddTag(group, target, tag);
      }
    }
  }
}

// Whether the group class has a container class with a locations entry.
bool HasLocations(const ParamClass& groupClass) {
  const ParamClass* const spawns = ClassOf(groupClass.FindEntry("Spawns"));
  if (spawns == nullptr) return false;
  for (int i = 0; i < spawns->GetEntryCount(); ++i) {
    const ParamClass* const container = ClassOf(spawns->GetEntryByIndex(i));
    // Only an entry of the container class itself counts; locations inherited from a base class do
    // not.
    if (container != nullptr && container->FindEntryNoInheritance("locations").IsValid()) return true;
  }
  return false;
}

// Builds the tree with plain new because LinkEndChild hands each node to its parent, and the
// document frees them all at the end. Every element has to be linked, or nothing would own it.
std::string LootSpawnsXmlText(const WRLoot& loot, CentralEconomy& economy) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
  auto* const root = new TiXmlElement("lootspawndef");
  document.LinkEndChild(root);
  auto* const defaults = new TiXmlElement("default");
  defaults->SetAttribute("grouplootmax", "4");
  defaults->SetAttribute("containerlootmax", "2");
  root->LinkEndChild(defaults);
  // An index outside the table yields an empty name instead of a read past its end.
  const auto nameOf = [](WRNameTable& table, int32_t index) {
    return index >= 0 && index < table.Count() ? table.Name(index) : std::string();
  };
  for (const auto& group : loot.GroupDefs()) {
    auto* const groupElement = new TiXmlElement("group");
    groupElement->SetAttribute("name", group->name);
    groupElement->SetAttribute("lootmax", group->lootmax);
    root->LinkEndChild(groupElement);
    for (const auto& container : group->containers) {
      // The container's lootmax is written as the sum of its location counts: counts of 3 and 2
      // give "5". The sum is 64 bits wide because a single count can be close to 2e9, and two of
      // those would overflow 32 bits.
      int64_t counts = 0;
      for (const auto& location : container->locations) counts += location->count;
      auto* const containerElement = new TiXmlElement("container");
      containerElement->SetAttribute("name", container->name);
      containerElement->SetAttribute("lootmax", std::to_string(counts));
      groupElement->LinkEndChild(containerElement);
      auto* const locations = new TiXmlElement("locations");
      containerElement->LinkEndChild(locations);
      for (const auto& location : container->locations) {
        auto* const loc = new TiXmlElement("loc");
        loc->SetAttribute("name", location->name);
        locations->LinkEndChild(loc);
      }
      auto* const categories = new TiXmlElement("categories");
      containerElement->LinkEndChild(categories);
      for (const int32_t category : container->categories) {
        auto* const cat = new TiXmlElement("cat");
        cat->SetAttribute("name", nameOf(economy.CategoryNames(), category));
        categories->LinkEndChild(cat);
      }
      if (container->tags.empty()) continue;
      auto* const tags = new TiXmlElement("tags");
      containerElement->LinkEndChild(tags);
      for (const int32_t tag : container->tags) {
        auto* const tagElement = new TiXmlElement("tag");
        tagElement->SetAttribute("name", nameOf(economy.TagNames(), tag));
        tags->LinkEndChild(tagElement);
      }
    }
  }
  TiXmlPrinter printer;
  document.Accept(&printer);
  // The conversion to std::string copies the text before the printer that holds it is destroyed.
  return printer.CStr();
}

bool WriteLootSpawnsXml(const WRLoot& loot, CentralEconomy& economy) {
  const MissionFileRecord file = OpenMissionFile(kLootSpawnsFile, true);
  if (!file.found) return false;
  const std::string text = LootSpawnsXmlText(loot, economy);
  platform::WritableFile out = platform::WritableFile::Open(file.path, platform::WritableFile::Mode::Replace);
  // Evaluated left to right: nothing is written to a file that did not open, and a short write or
  // a failed close counts as a failure, after which the output is abandoned.
  if (!out.IsOpen() || out.Write(text.data(), text.size()) != text.size() || !out.Close()) {
    out.Abandon();
    LstF("!!! Failed to write \"%s\"", MissionDisplayPath(file.path).c_str());
    return false;
  }
  return true;
}

}  // namespace

// Does the same as LoadLootSpawnsXml, but from text and with the caller's name tables, so it needs
// no economy.
bool WRLoot::LoadLootSpawnsXmlText(std::string_view text, WRNameTable& categories, WRNameTable& tags) {
  TiXmlDocument document;
  // The root points into the document, which therefore has to live until the groups have been
  // read.
  const TiXmlElement* const root = ParseXmlRoot(document, std::string(text), kLootSpawnsFile);
  if (root == nullptr) {
    WarnSpawnsFileUnread();
    return false;
  }
  ReadXmlGroups(*root, *this, categories, tags);
  spawnsLoaded_ = true;
  return true;
}

bool WRLoot::LoadLootSpawnsXml() {
  CentralEconomy* const economy = CentralEconomy::Get();
  const MissionFileRecord file = MissionFileInfo(kLootSpawnsFile);
  TiXmlDocument document;
  const TiXmlElement* const root =
      file.found && economy != nullptr ? LoadXmlRoot(document, file.path) : nullptr;
  if (root == nullptr) {
    WarnSpawnsFileUnread();
    return false;
  }
  ReadXmlGroups(*root, *this, economy->CategoryNames(), economy->TagNames());
  spawnsLoaded_ = true;
  return true;
}

bool WRLoot::LoadLootSpawnsConfig(CentralEconomy& economy, const ParamClass& config, bool writeXml) {
  // Cleared before the class is looked up, so a failed load leaves no definitions behind, and a
  // repeated load does not add to the earlier ones.
  groupDefs_.clear();
  const ParamClass* const spawnsClass = ClassOf(config.FindEntry(kLootSpawnsClass));
  if (spawnsClass == nullptr) {
    LstF("!!! Failed to load \"%s\" - No loot can be spawned.", kLootSpawnsClass);
    return false;
  }
  SpawnsFiller filler(*this, economy.CategoryNames(), economy.TagNames());
  for (int i = 0; i < spawnsClass->GetEntryCount(); ++i) {
    const ParamClass* const groupClass = ClassOf(spawnsClass->GetEntryByIndex(i));
    if (groupClass == nullptr) continue;
    const int32_t lootmax = ReadLootMax(*groupClass, kDefaultGroupLootmax);
    const ParamClass* const spawns = ClassOf(groupClass->FindEntry("Spawns"));
    // Checked before AddGroupDef, so a class without Spawns leaves no empty definition.
    if (spawns == nullptr) continue;
    WRLoot_GroupDef& group = AddGroupDef(groupClass->GetName().CStr(), lootmax);
    for (int k = 0; k < spawns->GetEntryCount(); ++k) {
      const ParamClass* const containerClass = ClassOf(spawns->GetEntryByIndex(k));
      if (containerClass != nullptr && containerClass->GetEntryCount() > 0)
        ReadContainerClass(*containerClass, group, filler);
    }
  }
  spawnsLoaded_ = true;
  // Comes last, when the definitions are complete. The result is not used: a failed write is
  // logged and the load still succeeds.
  if (writeXml) WriteLootSpawnsXml(*this, economy);
  return true;
}

// Runs the load on the global configuration; the XML form is written only when the
// createMissionXML parameter is given.
bool WRLoot::LoadLootSpawnsConfig() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  return LoadLootSpawnsConfig(*economy, GlobalConfig(),
                              CommandLineParams::FromProcess().Has("createMissionXML"));
}

// Registers only the names of the groups that have places for loot. It creates no definitions and
// does not set spawnsLoaded_; that is left to the loaders above.
bool WRLoot::LoadLootSpawns(const ParamClass& config) {
  const ParamClass* const spawnsClass = ClassOf(config.FindEntry(kLootSpawnsClass));
  if (spawnsClass == nullptr) {
    LstF("!!! Failed to load \"%s\" - No loot can be spawned.", kLootSpawnsClass);
    return false;
  }
  for (int i = 0; i < spawnsClass->GetEntryCount(); ++i) {
    const ParamClass* const groupClass = ClassOf(spawnsClass->GetEntryByIndex(i));
    if (groupClass == nullptr) continue;
    const std::string name = groupClass->GetName().CStr();
    // The name is compared with its exact case, unlike the member names in ReadContainerClass.
    // Groups without a locations entry of their own are left out too.
    if (name == "HouseBase" || !HasLocations(*groupClass)) continue;
    groupNames_.FindOrAdd(name);
  }
  return true;
}

bool WRLoot::LoadLootSpawns() { return LoadLootSpawns(GlobalConfig()); }
