// Feeds arbitrary bytes as the back end's record of the dynamic event
// types: a read, whole or refused, leaves one type per name, counts that
// are never negative, no minimum above its maximum and no class twice in
// an event; the types then chain and make their spawners.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "app/console.h"
#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "fuzz/economy/dynamic_event_checks.h"
#include "fuzz/support/fuzz_entry.h"

namespace events_record_fuzz {

extern "C" int VORN_FUZZ_ENTRY(events_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The registry prints what it refuses and drops; a run needs none of it.
  static const int console = SetConsoleOutput(-1);
  (void)console;
  DynamicEvents events(&GetCentralEconomySettings());
  ValuePackReader reader(data, size);
  const bool whole = events.ReadTypesRecord(reader);
  std::unordered_set<std::string> names;
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    const DynamicEventType& type = events.Type(i);
    if (!names.insert(type.name).second) __builtin_trap();
    if (type.waves < 0 || type.nominal < 0 || type.minimum < 0 || type.maximum < type.minimum)
      __builtin_trap();
    if (!ChildrenAreSound(type)) __builtin_trap();
  }
  if (!whole) return 0;
  (void)events.ChainEvents();
  for (int32_t i = 0; i < events.TypeCount(); ++i)
    (void)events.Type(i).PickChild([] { return 0.25f; });
  return 0;
}

}  // namespace events_record_fuzz
