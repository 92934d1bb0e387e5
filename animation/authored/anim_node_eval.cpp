/*
 * Carries out the steps the node types share while a graph is evaluated, with AnimEvalContext as
 * the channel between them. EvaluateAnimInput hands a child its state handle and runs it; the
 * child leaves its timing and its new handle in the context's fields, and its pose as commands in
 * the context's buffer. FetchAnimState turns such a handle into the node's record from an earlier
 * pass or into a new one. The remaining functions turn expression results into usable numbers and
 * pass the context's current values to the debug recorder, so what is recorded depends on when
 * they are called.
 */
#include "animation/authored/anim_node_eval.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "animation/authored/anim_command_buffer.h"
#include "animation/authored/anim_debug_points.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node.h"

namespace zrn {

void EvaluateAnimInput(const AnimNode& parent, AnimNode* input, AnimEvalContext& context, int32_t incomingHandle) {
  bool refused = input == nullptr;
  if (!refused && context.depth >= kAnimNodeDepthLimit) {
    context.AddNodeMessage(&parent, "node %s nested deeper than 64 nodes", AnimNameOrEmpty(input->Name()));
    refused = true;
  }
  if (!refused && context.evaluations >= kAnimNodeEvaluationLimit) {
    // The first refusal moves the count past the limit, so later refusals don't repeat the
    // message.
    if (context.evaluations++ == kAnimNodeEvaluationLimit)
      context.AddNodeMessage(&parent, "more than %u node evaluations in one pass", kAnimNodeEvaluationLimit);
    refused = true;
  }
  // The path holds only the nodes still being evaluated, so two siblings may share an input; only
  // a link back to an ancestor is refused.
  for (uint32_t i = 0; i < context.depth && !refused; ++i) {
    if (context.path[i] == input) {
      context.AddNodeMessage(&parent, "node %s reached again inside its own evaluation",
                             AnimNameOrEmpty(input->Name()));
      refused = true;
    }
  }
  if (refused) {
    // No Evaluate runs for a refused input, so each result is set here; otherwise the parent would
    // read those of whatever was evaluated before.
    WriteAnimSample(context, -1, 0.0f, 0.0f);
    context.remainingTime = kAnimLargestFloat;
    context.syncAdvance = -kAnimLargestFloat;
    context.stateTime = -kAnimLargestFloat;
    context.outgoingHandle = -1;
    return;
  }
  ++context.evaluations;
  context.path[context.depth++] = input;
  // This is not restored after the call: a node that needs its own incoming handle must read it
  // before it evaluates an input.
  context.incomingHandle = incomingHandle;
  // Cleared so that a child that keeps no record does not pass on a sibling's handle.
  context.outgoingHandle = -1;
  input->Evaluate(context);
  --context.depth;
}

void WriteAnimSample(AnimEvalContext& context, int32_t animation, float time, float rootDeltaTime,
                     uint8_t trailingByte, const Animation* clip) {
  if (context.commands == nullptr) return;
  auto* const command =
      static_cast<AnimSampleCommand*>(context.commands->Add(kAnimSampleCommandBytes, kAnimCommandSample));
  if (command == nullptr) return;
  command->animation = animation;
  command->time = time;
  command->rootDeltaTime = rootDeltaTime;
  command->extra = trailingByte;
  // Reached only once the command was added, so a failed add leaves no clip entry without a
  // command.
  if (context.sampledClips != nullptr) context.sampledClips->push_back({animation, clip});
}

void WriteAnimBlend(AnimEvalContext& context, float weight) {
  if (context.commands == nullptr) return;
  auto* const command = static_cast<AnimBlendCommand*>(context.commands->Add(kAnimBlendCommandBytes, kAnimCommandBlend));
  if (command == nullptr) return;
  command->weight = weight;
  command->extra = 0;
}

// The kind must be one whose command has the layout of AnimBufferIdCommand, as the cast relies on
// it.
void WriteAnimBufferId(AnimEvalContext& context, uint8_t kind, int32_t bufferId) {
  if (context.commands == nullptr) return;
  auto* const command = static_cast<AnimBufferIdCommand*>(
      context.commands->Add(kAnimBufferIdCommandBytes, static_cast<AnimCommandKind>(kind)));
  if (command != nullptr) command->bufferId = bufferId;
}

// When fresh is true the caller has to fill in the record, but it must test the pointer first:
// fresh is also true when the allocation failed.
void* FetchAnimState(AnimEvalContext& context, int32_t& handle, int32_t size, bool& fresh) {
  fresh = false;
  IAnimGraphControl* const control = context.control;
  if (control == nullptr) {
    handle = -1;
    return nullptr;
  }
  // A handle from the last pass, or from a saved state, that holds a record
  // of another size belongs to something else.
  if (handle >= 0 && handle < kAnimStateHandleLimit) {
    if (void* const memory = control->GetStateOfSize(handle, size)) return memory;
  }
  fresh = true;
  handle = control->AllocState(size);
  // The largest handle kept is 0x1FFF. 0x2000 is AnimNodeBlend's kFirstOnly bit, so a handle of
  // that value would look like handle 0 with the mark.
  if (handle >= kAnimStateHandleLimit) {
    control->ReleaseState(handle);
    handle = -1;
  }
  return handle >= 0 ? control->GetState(handle) : nullptr;
}

void ReleaseAnimState(AnimEvalContext& context, int32_t handle) {
  if (context.control != nullptr && handle >= 0) context.control->ReleaseState(handle);
}

float AnimCurveValue(AnimBlendFunction function, float x) {
  switch (function) {
    case AnimBlendFunction::kLin: return x;
    case AnimBlendFunction::kSStart: return x * x * (2.0f - x);
    case AnimBlendFunction::kSEnd: return x + x * x - x * x * x;
    case AnimBlendFunction::kS: return 3.0f * x * x - 2.0f * x * x * x;
    // Flat at both ends like kS, but ahead of it midway: x = 0.5 gives rise = 0.75 and 0.0625 +
    // 0.5625 = 0.625.
    case AnimBlendFunction::kS2: {
      const float rest = 1.0f - x;
      const float rise = 1.0f - rest * rest;
      return x * x * rest * rest + rise * rise;
    }
  }
  return x;
}

float AnimExprFloat(const AnimExprHolder& holder, AnimEvalContext& context) {
  // The holder returns raw 32 bits, so it must be a float expression: 0x3F800000 reads as 1.0,
  // while an integer 1 would read as a tiny fraction.
  const float value = std::bit_cast<float>(holder.Evaluate(context));
  // A weight or time that is no number would spread through every pose.
  return std::isfinite(value) ? value : 0.0f;
}

bool AnimExprBool(const AnimExprHolder& holder, AnimEvalContext& context) {
  // Only the low byte counts: 0x100 is false, 0x101 true.
  return (holder.Evaluate(context) & 0xFF) != 0;
}

void AnimEvalContext::AddNodeMessage(const AnimNode* node, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddMessageV(node != nullptr ? AnimNameOrEmpty(node->Name()) : "Expression", format, args);
  va_end(args);
}

// Call this before evaluating inputs, which overwrite incomingHandle.
void AnimEvalContext::RecordNodeStart(const AnimNode& node) const {
  AnimDebugRecorder{points}.AddNodeStart(node, time, syncTime, deltaTime, incomingHandle);
}

// Call this once the node's own results are in the context, or an input's would be recorded under
// its name.
void AnimEvalContext::RecordNodeEnd(const AnimNode& node) const {
  AnimDebugRecorder{points}.AddNodeEnd(node, syncAdvance, remainingTime, stateTime, outgoingHandle);
}

void AnimEvalContext::RecordBlend2Info(const AnimNode& node, float weight) const {
  AnimDebugRecorder{points}.AddBlend2Info(node, weight);
}

void AnimEvalContext::RecordSourceInfo(const AnimNode& node, float sourceTime, float length) const {
  AnimDebugRecorder{points}.AddSourceInfo(node, sourceTime, length);
}

void AnimEvalContext::RecordStateInfo(const AnimNode& node, float stateTimeValue, bool normalized) const {
  AnimDebugRecorder{points}.AddStateInfo(node, stateTimeValue, normalized);
}

void AnimEvalContext::RecordQueueItem(const AnimNode& node, uint8_t position, float itemTime, float length,
                                      int32_t number, uint8_t flags) const {
  AnimDebugRecorder{points}.AddQueueItem(node, position, itemTime, length, number, flags);
}

}  // namespace zrn
