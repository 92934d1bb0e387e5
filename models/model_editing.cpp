/*
 * Edits models and single levels in place, apart from Copy, which builds a new model and leaves
 * its source alone. The edits of a whole model first make its levels permanent, then walk the
 * slots and skip empty ones. The edits of sections and the merge work on a level the caller
 * already holds and load nothing themselves.
 */
#include "models/model_editing.h"

#include "core/math/matrix4.h"

namespace model_editing {

Shape* FirstLevel(LODShape& model) {
  if (model.LevelCount() <= 0) return nullptr;
  // This can still leave the slot empty when the level's read failed, so the result may be null
  // even for a model with levels.
  if (model.LevelShape(0) == nullptr) model.MakeLevelsPermanent();
  return model.LevelShape(0);
}

void Scale(LODShape& model, float factor) {
  // A level read on demand could drop its scaled geometry and later read the unscaled one again.
  model.MakeLevelsPermanent();
  for (int32_t i = 0; i < model.LevelCount(); ++i) {
    Shape* const level = model.LevelShape(i);
    if (level == nullptr) continue;
    bool seen = false;
    // Two slots can share one shape. Without this search a factor of 2 would scale that shape by
    // 4.
    for (int32_t j = 0; j < i && !seen; ++j) seen = model.LevelShape(j) == level;
    if (seen) continue;
    if (VertexTableData* const data = level->Data()) {
      for (Vector3& position : data->positions) position *= factor;
    }
    level->SetBox(level->BoxMinimum() * factor, level->BoxMaximum() * factor);
    level->SetSphere(level->SphereCenter() * factor, level->SphereRadius() * factor);
  }
  model.minMax[0] *= factor;
  model.minMax[1] *= factor;
  model.minMaxVisual[0] *= factor;
  model.minMaxVisual[1] *= factor;
  model.boundingCenter *= factor;
  model.boundingSphere *= factor;
  model.geometrySphere *= factor;
}

void SetSpecialFlags(LODShape& model, uint32_t flags) {
  model.MakeLevelsPermanent();
  model.special = flags;
  for (int32_t i = 0; i < model.LevelCount(); ++i) {
    if (Shape* const level = model.LevelShape(i)) level->special = flags;
  }
}

void SetFaceFlags(Shape& level, uint32_t flags) {
  for (ShapeSection& section : level.Sections()) section.special = flags;
}

void OrSectionFlags(Shape& level, uint32_t flags) {
  for (ShapeSection& section : level.Sections()) section.special |= flags;
}

void SetMaterial(Shape& level, const Ref<TexMaterial>& material) {
  for (ShapeSection& section : level.Sections()) section.material = material;
}

Ref<LODShape> Copy(const LODShape& model) { return Ref<LODShape>(new LODShape(model, true, true, true, false)); }

void MergeLevel(Shape& target, const Shape& source) { target.AppendTransformed(source, kIdentityMatrix4); }

}  // namespace model_editing
