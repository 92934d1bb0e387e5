// Arbitrary configuration text as a weather's "Lighting" and "LightingNew"
// classes (those of the class "Weather", or of the root), then a grid of
// lookups over both tables. A table that has entries must answer, and
// every lookup must return without fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"
#include "weather/lighting_table.h"
#include "weather/weather_tables.h"

namespace lighting_table_fuzz {

namespace {

constexpr float kHeights[] = {-1e31f, -10, 0, 0.00005f, 50, 1e6f};
constexpr float kOvercasts[] = {-1, 0, 0.3f, 0.5f, 1, 2};
constexpr float kSuns[] = {-1, -0.5f, 0, 0.25f, 0.5f, 0.9999f, 1};

void LookUpGrid(const WeatherTables& tables) {
  const bool hasEntries = !tables.lightingNew.Empty();
  for (const float h : kHeights) {
    for (const float o : kOvercasts) {
      for (const float s : kSuns) {
        const std::optional<LightingNewEntry> entry = tables.lightingNew.Lookup(h, o, s);
        if (entry.has_value() != hasEntries) std::abort();
        if (entry) entry->Convert(0.5f);
        LookupOldLighting(tables.lighting, o, s, 0.5f);
      }
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(lighting_table_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const ReportLinesWhileSilenced quiet;
  ParamFile config("fuzz.cpp");
  auto memory = std::make_unique<QIStrStream>(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  if (config.ParseStream(in) != LSOK) return 0;
  const ParamEntryPtr named = config.FindEntry("Weather");
  WeatherTables tables;
  tables.Load(named && named->IsClass() ? *named : static_cast<const ParamEntry&>(config));
  LookUpGrid(tables);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace lighting_table_fuzz
