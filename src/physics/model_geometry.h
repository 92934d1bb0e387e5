#pragma once
// Where a model's collision geometry comes from. The models sit above the
// physics, so the layer that builds model geometry installs its answer at
// start-up; until then no model has one (one report line says so on
// first use).

namespace zrn {

class ObjectGeometry;
// The model of an entity's visual object.
class VisualModel;

// The model's collision geometry, held by the model, or null.
using ModelGeometrySource = ObjectGeometry* (*)(VisualModel& model);

// Null restores the empty answer.
void InstallModelGeometrySource(ModelGeometrySource source);
ObjectGeometry* ModelGeometryOf(VisualModel& model);

}  // namespace zrn
