/*
 * Forwards each geometry request to an installed function held in an atomic pointer. While none is
 * installed the answer is null, and an atomic flag limits the log message to the first such
 * request.
 */
#include "src/physics/model_geometry.h"

#include <atomic>

#include "src/system/engine_log.h"

namespace zrn {
namespace {

std::atomic<ModelGeometrySource> gSource{nullptr};
std::atomic<bool> gReported{false};

}  // namespace

void InstallModelGeometrySource(ModelGeometrySource source) {
  gSource.store(source, std::memory_order_release);
}

ObjectGeometry* ModelGeometryOf(VisualModel& model, int32_t layerMask) {
  const ModelGeometrySource source = gSource.load(std::memory_order_acquire);
  if (source != nullptr) return source(model, layerMask);
  if (!gReported.exchange(true)) {
    EngineLog(kLogInformation, kLogChannelNone,
              "Physics: no collision geometry for models, nothing behind this step yet");
  }
  return nullptr;
}

}  // namespace zrn
