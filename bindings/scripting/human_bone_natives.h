#pragma once
// The natives of the script class "Human" over its animation graph's
// skeleton, each on a graph bone index: the bone index of a name, and a
// bone's position (vector), rotation (out float[4], x y z w) or transform
// (out vector[4]: the three axes, then the position) in the bone's parent
// (LS), the model (MS) or the world (WS), from the current graph pose. A
// character without a pose, or a bone its mesh lacks, answers the zero
// vector and leaves the out arguments alone.

#include "src/script/vm/script_types.h"

namespace game {

void HumanGetBoneIndexByName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBonePositionLS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBonePositionMS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBonePositionWS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBoneRotationLS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBoneRotationMS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBoneRotationWS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBoneTransformLS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBoneTransformMS(zrn::Instance* self, void** arguments, zrn::Variable* result);
void HumanGetBoneTransformWS(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
