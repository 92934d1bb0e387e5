#pragma once
// A character's pose from its playing moves, as the models read it: a
// level's matrices, one bone's matrix and one animated point.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "modelanim/moves/moves_type.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/animation_blend.h"

// The level's matrices; bones beyond the evaluated ones get the identity.
void PrepareLevelMatrices(AutoArray<Matrix4>& matrices, AnimatedModelView& shape, int32_t level,
                          const AnimationBlendLists& lists);
// Nothing for bone -1; else the bone's model-space matrix, re-orthonormalised.
void GetAnimatedBoneMatrix(const AnimationBlendLists& lists, const MovesTypeBase& type, Matrix4& matrix,
                           int32_t bone);
// The point's rest position moved by its bone weights; zero outside the level.
Vector3 GetAnimatedPoint(const AnimationBlendLists& lists, const MovesTypeBase& type, AnimatedModelView& shape,
                         int32_t level, int32_t point);
