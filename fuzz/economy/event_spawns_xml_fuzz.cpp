// Feeds arbitrary bytes as cfgEventSpawns.xml over a registry with an event
// of every category (one chained to another): every position kept lies on
// the map's positive side at finite coordinates, with a finite angle or
// none, and the positions written as the file read back as many per event.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/console.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "economy/name_hash.h"
#include "fuzz/support/fuzz_entry.h"

namespace event_spawns_xml_fuzz {

constexpr std::array<std::string_view, 7> kEvents = {
    "StaticHeliCrash", "VehicleCivilianSedan", "LootCrate",      "InfectedArmy",
    "AnimalWolf",      "AmbientFog",           "ItemPlaceholder"};

void AddEvents(DynamicEvents& events) {
  for (const std::string_view name : kEvents) events.FindOrAddType(name);
  events.FindType("StaticHeliCrash")->chainedNameHash = EconomyNameHash("InfectedArmy");
  (void)events.ChainEvents();
}

extern "C" int VORN_FUZZ_ENTRY(event_spawns_xml_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  // The registry prints what it refuses and drops; a run needs none of it.
  static const int console = SetConsoleOutput(-1);
  (void)console;
  DynamicEvents events(&GetCentralEconomySettings());
  AddEvents(events);
  if (!events.LoadEventSpawnsXmlText(std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    const DynamicEventType& type = events.Type(i);
    if (type.positions.size() > kMaxEventPositions) __builtin_trap();
    for (const DynamicEventPosition& position : type.positions) {
      if (!std::isfinite(position.x) || !std::isfinite(position.z) || position.x < 0.0f ||
          position.z < 0.0f || position.y != 0.0f)
        __builtin_trap();
      if (position.angle != -1.0f && !(std::isfinite(position.angle) && position.angle >= 0.0f))
        __builtin_trap();
    }
  }
  DynamicEvents reread(&GetCentralEconomySettings());
  AddEvents(reread);
  if (!reread.LoadEventSpawnsXmlText(events.EventSpawnsXmlText())) __builtin_trap();
  for (int32_t i = 0; i < events.TypeCount(); ++i)
    if (reread.Type(i).positions.size() != events.Type(i).positions.size()) __builtin_trap();
  return 0;
}

}  // namespace event_spawns_xml_fuzz
