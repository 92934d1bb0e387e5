#pragma once
// The per-vertex bone weights of a skinned level, as the skin binding
// (Shape::BindSkin) makes them.

#include <cstdint>

#include "models/shape.h"
#include "models/vertex_table.h"

// The weights normalised as NormalizeVertexWeights does: a sum of 255, a
// sum of zero reported ("Sum zero") and left.
void NormalizeBoneWeights(VertexBoneList& list);

// The weights with each bone named by its first position within
// [first, last] of the level's sub-skeleton table, as (weight << 8) |
// position; a bone without one is reported with its positions and keeps
// naming the skeleton bone.
VertexBoneRecord ToSubSkeletonWeights(const VertexBoneList& weights, const Shape& level, int32_t first, int32_t last);
