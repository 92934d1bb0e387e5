// Feeds arbitrary text as configuration and reads the carve parameters of
// every class in it, then steps a carver of each through standing, turning
// and moving: no more cylinders than the cap, every number finite and not
// negative, and a carver's box finite and upright once it has cylinders.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "navmesh/hash_grid.h"
#include "navmesh/path_graph_carver.h"
#include "src/system/engine_log.h"

namespace carve_params_fuzz {

namespace {

constexpr int kMostClasses = 32;

void DropLine(uint32_t, uint32_t, const char*) {}

bool Usable(float value) { return value >= 0.0f && value <= 3600.0f; }

void Check(const zrn::PathGraphCarveParams& params) {
  if (params.cylinders.size() > zrn::PathGraphCarveParams::kMaxCylinders) __builtin_trap();
  if (!Usable(params.timeToStationary) || !Usable(params.moveThreshold)) __builtin_trap();
  for (const zrn::CarveCylinder& cylinder : params.cylinders) {
    if (!Usable(cylinder.radius) || !Usable(cylinder.height)) __builtin_trap();
    for (int axis = 0; axis < 3; ++axis) {
      if (!(std::fabs(cylinder.center[axis]) <= 1000.0f)) __builtin_trap();
    }
  }
  zrn::HSHashGridBase grid(64, 64, 2.0f, 2.0f);
  zrn::PathGraphCarver carver(grid, &params, zrn::TranslationTransform(Vector3(10, 2, 10)));
  Vector3 boxMin, boxMax;
  for (int step = 0; step < 8; ++step) {
    zrn::Transform3x4 at = zrn::TranslationTransform(Vector3(10.0f + static_cast<float>(step / 3), 2, 10));
    if (step == 4) at.rows[0] = Vector3(0, 0, -1), at.rows[2] = Vector3(1, 0, 0);
    carver.Update(at, 0.4f);
    carver.TakeChanged(boxMin, boxMax);
    if (carver.ObstacleCount() == 0) continue;
    for (int axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(boxMin[axis]) || !std::isfinite(boxMax[axis]) || boxMin[axis] > boxMax[axis]) {
        __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(carve_params_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  {
    auto memory = std::make_unique<QIStrStream>(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    QIPreprocessedStream in(std::move(memory));
    ParamFile file;
    if (file.ParseStream(in) == LSOK) {
      const int count = file.GetEntryCount();
      for (int i = 0; i < count && i < kMostClasses; ++i) {
        const ParamEntryPtr entry = file.GetEntryByIndex(i);
        if (entry && entry->IsClass()) Check(zrn::ReadCarveParams(*entry));
      }
    }
  }
  zrn::SetEngineLogSink(previous);
  return 0;
}

}  // namespace carve_params_fuzz
