#pragma once
// Edits that prepare a shared model for a special use (sky, clouds,
// clutter): uniform scaling, replacing the model's special flags, the
// flags and material of every section of a level, copies and merges.
// They change the model for everyone who holds it.

#include <cstdint>

#include "core/ref_count.h"
#include "models/lod_shape.h"
#include "textures/tex_material.h"

namespace model_editing {

// The first level with its data in memory (levels read on demand are made
// permanent first); null for a model without levels.
Shape* FirstLevel(LODShape& model);
// Every vertex of every level, and the model's bounds, scaled by the factor
// about the model's own origin.
void Scale(LODShape& model, float factor);
// The flags replace those of the model and of every level.
void SetSpecialFlags(LODShape& model, uint32_t flags);
// Every section (face run) of the level gets exactly these flags.
void SetFaceFlags(Shape& level, uint32_t flags);
// The flags go into every section of the level.
void OrSectionFlags(Shape& level, uint32_t flags);
// Every section of the level uses the material.
void SetMaterial(Shape& level, const Ref<TexMaterial>& material);
// A model of its own with copies of every level and property.
Ref<LODShape> Copy(const LODShape& model);
// The source level's faces appended to the target level, unmoved.
void MergeLevel(Shape& target, const Shape& source);

}  // namespace model_editing
