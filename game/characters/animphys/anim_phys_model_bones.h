#pragma once
// The skinning matrices of a model level of a character on an
// animation-physics agent: from the physics skeleton while the body is a
// ragdoll, else from the graph's pose by bone name.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"

class LODShape;
class Man;

namespace gamelib {

class AnimPhysAgent;

// One matrix per slot of the level (the identity where nothing drives
// it). False, with no matrices, for a level the model lacks or without
// the model's bones; false after the identities without an agent.
bool FillCharacterModelBones(const Man& character, AnimPhysAgent* agent, AutoArray<Matrix4>& matrices,
                             const LODShape& model, int32_t level);

}  // namespace gamelib
