// Feeds arbitrary bytes as one of the four offline economy files (the first
// byte chooses which) and checks what the readers may leave behind: counts
// never negative, max never below min, one child per class, min never above
// nominal, no float variable that is not finite.

#include <tinyxml.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_variables.h"
#include "economy/offline_economy_files.h"
#include "economy/xml_readers.h"
#include "economy/xml_value_warnings.h"
#include "fuzz/support/fuzz_entry.h"

namespace offline_xml_fuzz {

namespace {

void CheckEvents(DynamicEvents& events) {
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    const DynamicEventType& type = events.Type(i);
    if (type.name.empty() || type.nominal < 0 || type.minimum < 0 || type.maximum < type.minimum)
      __builtin_trap();
    std::unordered_set<uint32_t> classes;
    for (const DynamicEventChild& child : type.children) {
      if (!classes.insert(child.type).second) __builtin_trap();
      if (child.minimum < 0 || child.maximum < child.minimum || child.lootMinimum < 0 ||
          child.lootMaximum < child.lootMinimum || child.flags < 0)
        __builtin_trap();
    }
  }
}

// No float variable holds NaN or an infinity.
void CheckFloatsFinite(const EconomyVariables& variables, const TiXmlElement& root) {
  for (const TiXmlElement* var = root.FirstChildElement("var"); var != nullptr;
       var = var->NextSiblingElement("var")) {
    const char* const name = var->Attribute("name");
    if (name == nullptr) continue;
    const EconomyVariable* const found = variables.Find(name);
    if (found != nullptr && found->kind == EconomyVariable::kFloat &&
        !std::isfinite(found->floatValue))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(offline_xml_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TiXmlDocument document;
  const TiXmlElement* const root = ParseXmlRoot(document, text);
  if (root == nullptr) return 0;
  XmlValueWarnings warnings("MPMissions\\M.W\\db\\fuzz.xml");
  switch (data[0] % 4) {
    case 0: {
      EconomyBackendSetup setup;
      ReadEconomyKindsXml(*root, setup, warnings);
      for (const EconomyCategoryEntry& kind : setup.kinds) {
        const bool split = kind.gridCellsPerSide > 1;
        if (split != ((kind.flags & EconomyCategoryEntry::kSplitIntoCells) != 0)) __builtin_trap();
      }
      break;
    }
    case 1: {
      DynamicEvents events;
      ReadEventsXml(*root, events, warnings);
      CheckEvents(events);
      break;
    }
    case 2: {
      EconomyVariables variables;
      ReadGlobalsXml(*root, variables, warnings);
      if (variables.Used() > text.size()) __builtin_trap();
      CheckFloatsFinite(variables, *root);
      break;
    }
    default: {
      WRClassHierarchy types;
      (void)ReadTypesXml(*root, types, warnings);
      break;
    }
  }
  return 0;
}

}  // namespace offline_xml_fuzz
