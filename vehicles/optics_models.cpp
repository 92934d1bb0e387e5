/*
 * Loads a model by its normalized name through the shape bank and sets the optics flag on it and,
 * on request, on its levels.
 */
#include "vehicles/optics_models.h"

#include "banks/search_paths.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"

namespace optics_models {
namespace {

// Optics models load reversed, as the crew's own views are.
constexpr int32_t kOpticsLoadFlags = 1;

}  // namespace
}  // namespace optics_models

Ref<LODShape> LoadOpticsModel(const RString& name, bool markLevels) {
  if (name.IsEmpty()) return Ref<LODShape>();
  const RString normalized = NormalizeModelName(name.CStr());
  if (normalized.IsEmpty()) return Ref<LODShape>();
  Ref<LODShape> model(GShapeBank().New(normalized.CStr(), optics_models::kOpticsLoadFlags));
  // A failed load returns null here, and a model without levels returns unmarked.
  if (!model || model->levelCount <= 0) return model;
  // Or-ing keeps the model's other special bits.
  model->special |= kOpticsModelSpecial;
  if (markLevels) {
    for (int32_t level = 0; level < model->levelCount; ++level) {
      // A level may have no shape; it is skipped.
      if (Shape* const shape = model->LevelShape(level)) shape->special |= kOpticsModelSpecial;
    }
  }
  return model;
}
