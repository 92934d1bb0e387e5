/*
 * Forwards terrain queries to an installed function held in an atomic pointer, and answers null
 * while there is none.
 */
#include "src/physics/terrain_entity_grid.h"

#include <atomic>

#include "src/system/engine_log.h"

namespace zrn {
namespace {

std::atomic<TerrainEntityGridSource> gTerrainSource{nullptr};
std::atomic<bool> gTerrainReported{false};

}  // namespace

void InstallTerrainEntityGridSource(TerrainEntityGridSource source) {
  gTerrainSource.store(source, std::memory_order_release);
}

TerrainEntityGrid* TerrainEntityGridOf(Entity& entity) {
  const TerrainEntityGridSource source = gTerrainSource.load(std::memory_order_acquire);
  if (source != nullptr) return source(entity);
  // The exchange lets exactly one caller see false, so the line is logged once even when several
  // threads ask together.
  if (!gTerrainReported.exchange(true)) {
    EngineLog(kLogInformation, kLogChannelNone, "Physics: no terrain entities, nothing behind this step yet");
  }
  return nullptr;
}

}  // namespace zrn
