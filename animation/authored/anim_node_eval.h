#pragma once
// What the node types share while they evaluate: their inputs evaluated
// behind the cycle and depth guard, the pose commands they write, their
// records in the control's node state store and the blend curves.

#include <cstdint>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_field_holders.h"

namespace zrn {

class AnimNode;

// Handles of the store stay below this, so that blends can mark them.
inline constexpr int32_t kAnimStateHandleLimit = 0x2000;
inline constexpr uint8_t kAnimSampleTrailingByte = 15;

// Evaluates the input with the handle it reported last pass. A missing
// input, one already being evaluated further up (a cycle of links) or one
// past the depth limit ends the branch with an empty pose.
void EvaluateAnimInput(const AnimNode& parent, AnimNode* input, AnimEvalContext& context, int32_t incomingHandle);
// clip: the animation's clip when the node has it at hand, else null.
void WriteAnimSample(AnimEvalContext& context, int32_t animation, float time, float rootDeltaTime,
                     uint8_t trailingByte = kAnimSampleTrailingByte,
                     const Animation* clip = nullptr);
void WriteAnimBlend(AnimEvalContext& context, float weight);
void WriteAnimBufferId(AnimEvalContext& context, uint8_t kind, int32_t bufferId);

// The record of the handle when it holds exactly size bytes; otherwise a
// new record, whose handle goes into handle (-1 and null when none can be
// had: no control, or the store is full).
void* FetchAnimState(AnimEvalContext& context, int32_t& handle, int32_t size, bool& fresh);
void ReleaseAnimState(AnimEvalContext& context, int32_t handle);

// x in [0, 1] through the curve.
float AnimCurveValue(AnimBlendFunction function, float x);
float AnimExprFloat(const AnimExprHolder& holder, AnimEvalContext& context);
bool AnimExprBool(const AnimExprHolder& holder, AnimEvalContext& context);

}  // namespace zrn
