// The dynamic events' share of the economy tick: the round robin over 200
// events with their spawners, each of which looks at its restock, beside a
// bare loop that runs the same clock and restock test over the same events.

#include <benchmark/benchmark.h>

#include <string>

#include "economy/central_economy_settings.h"
#include "economy/dynamic_events.h"

namespace dynamic_events_tick_bench {

constexpr int kEvents = 200;

// Events of each spawner kind, restocking below their max, with spawners.
void AddEvents(DynamicEvents& events) {
  static const char* const kPrefixes[] = {"Vehicle", "Static", "Loot", "Infected", "Animal"};
  for (int i = 0; i < kEvents; ++i) {
    DynamicEventType& event =
        events.FindOrAddType(std::string(kPrefixes[i % 5]) + "Event" + std::to_string(i));
    event.flags = 0x10000;
    event.restock = 1.0e9f;
    event.maximum = 10;
  }
  events.ChainEvents();
}

void BM_DynamicEventsTick(benchmark::State& state) {
  CentralEconomySettings settings;
  DynamicEvents events(&settings);
  AddEvents(events);
  for (auto _ : state) events.Tick(0.1f);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DynamicEventsTick);

// The clock, the current mark and the first restock test of every event.
void BM_BareEventLoop(benchmark::State& state) {
  CentralEconomySettings settings;
  DynamicEvents events(&settings);
  AddEvents(events);
  int32_t cursor = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < events.TypeCount(); ++i) {
      DynamicEventType& event = events.Type(i);
      event.currentInRoundRobin = i == cursor;
      event.timer += 0.1f;
      benchmark::DoNotOptimize(event.currentInRoundRobin && event.restock <= event.timer &&
                               event.currentCount < event.maximum);
    }
    cursor = (cursor + 1) % events.TypeCount();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_BareEventLoop);

}  // namespace dynamic_events_tick_bench
