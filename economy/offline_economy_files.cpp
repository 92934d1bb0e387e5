#include "economy/offline_economy_files.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_variables.h"
#include "economy/name_hash.h"
#include "economy/xml_readers.h"

namespace {

// The attribute's text; empty when it is missing.
std::string_view AttributeText(const TiXmlElement& element, const char* name) {
  const char* const value = element.Attribute(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

int32_t ParseInt32(std::string_view text) {
  const std::string copy(text);
  const long long value = std::strtoll(copy.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

float TextFloat(const TiXmlElement& element, const char* child) {
  return static_cast<float>(ReadChildTextInt(&element, child, 0));
}

}  // namespace

void ReadEconomyKindsXml(const TiXmlElement& root, EconomyBackendSetup& setup) {
  for (const TiXmlElement* item = root.FirstChildElement("item"); item != nullptr;
       item = item->NextSiblingElement("item")) {
    const std::string_view name = AttributeText(*item, "name");
    const std::string_view flags = AttributeText(*item, "flags");
    if (name.empty() || flags.empty()) continue;
    const uint32_t hash = EconomyNameHash(name);
    for (EconomyCategoryEntry& kind : setup.kinds) {
      if (EconomyNameHash(kind.name) != hash) continue;
      kind.flags = (ParseInt32(flags) & ~EconomyCategoryEntry::kSplitIntoCells) |
                   (kind.flags & EconomyCategoryEntry::kSplitIntoCells);
      break;
    }
  }
}

void ReadEventsXml(const TiXmlElement& root, DynamicEvents& events) {
  for (const TiXmlElement* event = root.FirstChildElement("event"); event != nullptr;
       event = event->NextSiblingElement("event")) {
    const std::string_view name = AttributeText(*event, "name");
    if (name.empty()) continue;
    DynamicEventType& type = events.FindOrAddType(name);
    type.waves = ReadChildTextInt(event, "waves", 0);
    type.nominal = std::max(0, ReadChildTextInt(event, "nominal", 0));
    type.minimum = std::max(0, ReadChildTextInt(event, "min", 0));
    type.maximum = std::max(type.minimum, ReadChildTextInt(event, "max", 0));
    type.lifetime = TextFloat(*event, "lifetime");
    type.restock = TextFloat(*event, "restock");
    type.safeRadius = TextFloat(*event, "saferadius");
    type.distanceRadius = TextFloat(*event, "distanceradius");
    type.cleanupRadius = TextFloat(*event, "cleanupradius");
    type.flags = ReadChildTextInt(event, "flags", 0);

    const TiXmlElement* const children = event->FirstChildElement("children");
    if (children == nullptr) continue;
    // A set keeps a long list of repeated classes linear.
    std::unordered_set<uint32_t> present;
    for (const DynamicEventChild& child : type.children) present.insert(child.type);
    for (const TiXmlElement* element = children->FirstChildElement("child"); element != nullptr;
         element = element->NextSiblingElement("child")) {
      DynamicEventChild child;
      child.type = EconomyNameHash(AttributeText(*element, "type"));
      if (!present.insert(child.type).second) continue;
      child.minimum = std::max(0, ReadAttributeInt(element, "min", 0));
      child.maximum = std::max(child.minimum, ReadAttributeInt(element, "max", 0));
      child.lootMinimum = std::max(0, ReadAttributeInt(element, "lootmin", 0));
      child.lootMaximum = std::max(child.lootMinimum, ReadAttributeInt(element, "lootmax", 0));
      child.flags = std::max(0, ReadAttributeInt(element, "flags", 0));
      type.children.push_back(child);
    }
  }
}

void ReadGlobalsXml(const TiXmlElement& root, EconomyVariables& variables) {
  for (const TiXmlElement* var = root.FirstChildElement("var"); var != nullptr;
       var = var->NextSiblingElement("var")) {
    const std::string_view name = AttributeText(*var, "name");
    const std::string_view value = AttributeText(*var, "value");
    const int32_t kind = ReadAttributeInt(var, "type", -1);
    if (name.empty() || value.empty() || kind < 0 || kind > EconomyVariable::kString) continue;
    if (variables.Find(name) != nullptr) continue;
    auto entry = std::make_unique<EconomyVariable>();
    entry->name = std::string(name);
    entry->kind = static_cast<EconomyVariable::Kind>(kind);
    switch (entry->kind) {
      case EconomyVariable::kInt:
        entry->intValue = ParseInt32(value);
        break;
      case EconomyVariable::kFloat:
        entry->floatValue = static_cast<float>(std::strtod(std::string(value).c_str(), nullptr));
        break;
      case EconomyVariable::kString:
        entry->text = std::string(value);
        break;
    }
    (void)variables.Insert(name, std::move(entry));
  }
}

int ReadTypesXml(const TiXmlElement& root, WRClassHierarchy& types) {
  int changed = 0;
  for (const TiXmlElement* element = root.FirstChildElement("type"); element != nullptr;
       element = element->NextSiblingElement("type")) {
    const std::string_view name = AttributeText(*element, "name");
    if (name.empty()) continue;
    WRStatItem* const type = types.FindType(name);
    if (type == nullptr) continue;
    type->nominal = std::max(0, ReadChildTextInt(element, "nominal", 0));
    type->minimum = std::min(std::max(0, ReadChildTextInt(element, "min", 0)), type->nominal);
    type->maximum = std::max(0, ReadChildTextInt(element, "max", 0));
    type->lifetime = TextFloat(*element, "lifetime");
    type->restock = TextFloat(*element, "restock");
    type->quantityMinimum = ReadChildTextInt(element, "quantmin", 0);
    type->quantityMaximum = ReadChildTextInt(element, "quantmax", 0);
    type->cost = ReadChildTextInt(element, "cost", 0);
    type->countFlags = ReadChildTextInt(element, "flags", 0);
    type->usageFlags = ReadChildTextInt(element, "usageflags", 0);
    type->valueFlags = ReadChildTextInt(element, "valueflags", 0);
    if ((type->countFlags & 0x80) != 0) {
      type->flags |= WRStatItem::kDoesNotSpawn;
    } else {
      type->flags &= ~WRStatItem::kDoesNotSpawn;
    }
    ++changed;
  }
  return changed;
}
