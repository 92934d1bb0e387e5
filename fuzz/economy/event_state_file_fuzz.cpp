// Feeds arbitrary bytes as the content of the dynamic events' state file:
// what reads must hold only what the registry allows (counts within their
// caps, no minimum above its maximum, no class twice in an event, chains
// to its own types), and must write itself again to bytes that read back
// to the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/console.h"
#include "core/value_pack.h"
#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"
#include "fuzz/economy/dynamic_event_checks.h"
#include "fuzz/support/fuzz_entry.h"

namespace event_state_file_fuzz {

std::vector<uint8_t> Written(const DynamicEvents& events) {
  ValuePackWriter out;
  events.WriteState(out);
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

bool Owned(DynamicEvents& events, const DynamicEventType* type) {
  for (int32_t i = 0; i < events.TypeCount(); ++i)
    if (&events.Type(i) == type) return true;
  return false;
}

extern "C" int VORN_FUZZ_ENTRY(event_state_file_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  // The registry prints what it refuses and drops; a run needs none of it.
  static const int console = SetConsoleOutput(-1);
  (void)console;
  DynamicEvents events(&GetCentralEconomySettings());
  ValuePackReader in(data, size);
  if (!events.ReadState(in, 0, "events.bin")) return 0;
  for (int32_t i = 0; i < events.TypeCount(); ++i) {
    DynamicEventType& type = events.Type(i);
    if (type.index != i || type.registry != &events) __builtin_trap();
    if (type.minimum < 0 || type.maximum < type.minimum || type.nominal < 0) __builtin_trap();
    if (type.positions.size() > kMaxEventPositions || !ChildrenAreSound(type)) __builtin_trap();
    if (type.chainedEvent != nullptr && !Owned(events, type.chainedEvent)) __builtin_trap();
    if (type.primarySpawner != nullptr) (void)type.PickPosition([] { return 0.5f; });
  }
  const std::vector<uint8_t> once = Written(events);
  DynamicEvents reread(&GetCentralEconomySettings());
  ValuePackReader again(once.data(), once.size());
  if (!reread.ReadState(again, 0, "events.bin") || reread.TypeCount() != events.TypeCount())
    __builtin_trap();
  if (Written(reread) != once) __builtin_trap();
  return 0;
}

}  // namespace event_state_file_fuzz
