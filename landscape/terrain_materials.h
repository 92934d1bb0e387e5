#pragma once
// The terrain's own work on layered terrain materials: merging the layers of
// one into another, and attaching the world's mid-detail texture.

#include "textures/tex_material.h"

// The layers of source merged into target, both layered terrain materials.
// A five-layer target given a six-layer source is reported; the merge
// still happens.
void MergeTerrainMaterial(TexMaterial& target, TexMaterial& source);
// Sets "LandShadow" and puts the texture (may be null) in the mid-detail
// stage.
void AttachMidDetailTexture(Texture* texture, TexMaterial& material);
