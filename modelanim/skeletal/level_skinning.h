#pragma once
// Moving a level's vertices with its bone matrices: the target that skins
// (an entity's animated copy of a level), the normalisation of a vertex's
// weights, and the bending of points and bone matrices by a transform in
// proportion to per-bone factors.

#include <cstdint>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "modelanim/skeletal/animated_model_view.h"

// What takes a level's matrix set, one matrix a bone-list entry.
class SkinTarget {
 public:
  virtual ~SkinTarget() = default;
  virtual void SkinLevel(int32_t level, const Matrix4* matrices, int32_t count) = 0;
};

// The weights scaled to a sum of 255: a single bone takes 255; otherwise
// each weight after the first becomes w × (255 / sum) rounded to the
// nearest (ties to even), and the first takes what is left, held at 0 when
// the others round past 255. A sum of zero is reported ("Sum zero").
void NormalizeVertexWeights(VertexBoneWeights& weights);

// A skeleton bone and how much of a transform it takes.
using BoneFactor = std::pair<int32_t, float>;

// The point of the level's vertex bent by the transform, each weight pair
// taking it in proportion to its bone's factor; the point itself for a
// vertex outside the level's weights or without pairs.
Vector3 TransformPointPartially(const Vector3& point, const AnimatedModelView& shape, int32_t level,
                                const Matrix4& transform, const AutoArray<BoneFactor>& factors, int32_t vertex);

// Each listed bone's matrices in the level's set become the transform
// times the bone's first matrix, blended by its factor (wholly above 0.99).
// A bone outside the skeleton is reported ("Bad skeleton referenced in %s").
void BlendBoneTransforms(const AnimatedModelView& shape, int32_t level, AutoArray<Matrix4>& matrices,
                         const Matrix4& transform, const AutoArray<BoneFactor>& factors);
