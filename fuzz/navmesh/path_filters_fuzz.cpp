// Feeds arbitrary text as configuration and loads its "PathGraphFilters"
// class: no more filters than the cap, a map no larger than the cap asks,
// every filter found by its name, and every cost a finite non-negative
// number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "navmesh/path_graph_filters.h"
#include "src/system/engine_log.h"

namespace path_filters_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(path_filters_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  {
    auto memory = std::make_unique<QIStrStream>(reinterpret_cast<const char*>(data),
                                                static_cast<int32_t>(size));
    QIPreprocessedStream in(std::move(memory));
    ParamFile file;
    if (file.ParseStream(in) == LSOK) {
      const ParamEntryPtr filtersClass = file.FindEntry("PathGraphFilters");
      zrn::PathGraphFilters filters;
      filters.Load(filtersClass ? filtersClass.operator->() : nullptr);
      if (filters.Count() > zrn::kMaxPathGraphFilters) __builtin_trap();
      if (filters.Capacity() > 2 * zrn::kMaxPathGraphFilters) __builtin_trap();
      if (filtersClass && filtersClass->IsClass()) {
        const int count = filtersClass->GetEntryCount();
        for (int i = 0; i < count; ++i) {
          const ParamEntryPtr entry = filtersClass->GetEntryByIndex(i);
          if (!entry) continue;
          const zrn::PathGraphFilter* const filter = filters.Find(entry->GetName().CStr());
          if (filter == nullptr) continue;
          for (const float cost : filter->costs) {
            if (!std::isfinite(cost) || cost < 0.0f) __builtin_trap();
          }
        }
      }
    }
  }
  zrn::SetEngineLogSink(previous);
  return 0;
}

}  // namespace path_filters_fuzz
