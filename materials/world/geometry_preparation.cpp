/*
 * Keeps one process-wide function pointer in an atomic and forwards each preparation request to
 * it, answering kNothing while the pointer is null.
 */
#include "materials/world/geometry_preparation.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<GeometryPreparation> gPreparation{nullptr};

}  // namespace

void InstallGeometryPreparation(GeometryPreparation step) {
  gPreparation.store(step);
}

WorldDrawKind PrepareGeometry(MaterialClass& materialClass, int32_t context, int32_t pass,
                              const MaterialGeometry& geometry, const MaterialDrawObject* object,
                              int32_t itemMode, const Material* material) {
  // The pointer is read once, so the null test and the call use the same step even if another
  // thread installs a different one in between.
  const GeometryPreparation step = gPreparation.load(std::memory_order_acquire);
  return step != nullptr ? step(materialClass, context, pass, geometry, object, itemMode, material)
                         : WorldDrawKind::kNothing;
}

}  // namespace zrn
