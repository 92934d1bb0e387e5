#pragma once
// Where a model's collision geometry comes from. The models sit above the
// physics, so the layer that builds model geometry installs its answer at
// start-up; until then no model has one (one report line says so on
// first use).

#include <cstdint>

namespace zrn {

class ObjectGeometry;
// The model of an entity's visual object; the models derive from it.
class VisualModel {
 public:
  virtual ~VisualModel() = default;
};

// The model's collision geometry, held by the model, or null. A model makes
// it once, in the layers of the first request.
using ModelGeometrySource = ObjectGeometry* (*)(VisualModel& model, int32_t layerMask);

// Null restores the empty answer.
void InstallModelGeometrySource(ModelGeometrySource source);
ObjectGeometry* ModelGeometryOf(VisualModel& model, int32_t layerMask);

}  // namespace zrn
