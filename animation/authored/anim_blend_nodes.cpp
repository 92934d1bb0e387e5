// Blend mixes two inputs by a weight; BlendN picks the two neighbouring
// inputs of up to sixteen around where a value falls among ascending
// thresholds. Both hand their inputs' state handles back every pass.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"

namespace zrn {

namespace anim_blend_nodes {

// The value -kAnimLargestFloat stands for no sync advance, and the two inputs are not treated
// alike. Without a first advance the result is none, even if the second has one; without a second
// advance the first is returned unweighted. Otherwise 0.2 and 0.6 at weight 0.25 give 0.3.
float InterpolatedSyncAdvance(float first, float second, float weight) {
  if (first == -kAnimLargestFloat) return -kAnimLargestFloat;
  if (second == -kAnimLargestFloat) return first;
  return first + (second - first) * weight;
}

}  // namespace anim_blend_nodes

// Blend

AnimNode* AnimNodeBlend::LinkAt(uint32_t index) const {
  if (index == 0) return first.target;
  if (index == 1) return second.target;
  return nullptr;
}

// The incoming handle has one of three forms: a first-input handle with kFirstOnly set, a
// second-input handle with kSecondOnly set, or the handle of a Record holding both. It is unpacked
// here, the needed inputs run with their own handles, and the handles they return are packed the
// same way for the next pass.
void AnimNodeBlend::Evaluate(AnimEvalContext& context) {
  Enter(context);
  const int32_t incoming = context.incomingHandle;
  int32_t firstHandle = -1;
  int32_t secondHandle = -1;
  int32_t ownHandle = -1;
  if (incoming >= 0) {
    if ((incoming & kSecondOnly) != 0) {
      secondHandle = incoming & (kAnimStateHandleLimit - 1);
    } else if ((incoming & kFirstOnly) != 0) {
      firstHandle = incoming & (kAnimStateHandleLimit - 1);
    } else if (context.control != nullptr) {
      // If no record of this size is found, all three handles stay -1 and both inputs run without
      // earlier state.
      if (const auto* const record =
              static_cast<const Record*>(context.control->GetStateOfSize(incoming, sizeof(Record)))) {
        ownHandle = incoming;
        firstHandle = record->first;
        secondHandle = record->second;
      }
    }
  }

  const float w = AnimExprFloat(weight, context);
  context.AddBlend2Info(*this, w);
  // An input is skipped only when its flag allows it: weight 0.9995 drops the first with
  // optimizeMax, 0.0005 drops the second with optimizeMin. No weight meets both limits, so at
  // least one input runs, and the last branch below can rely on the second being needed.
  const bool needFirst = !(w >= 0.999f && optimizeMax);
  const bool needSecond = !(w <= 0.001f && optimizeMin);
  int32_t firstOut = -1;
  int32_t secondOut = -1;
  if (needFirst && needSecond) {
    EvaluateAnimInput(*this, first.target, context, firstHandle);
    firstOut = context.outgoingHandle;
    // The second evaluation reuses the same context, so the first input's results are saved before
    // it. The sync advance is blended from both, while remaining time and state time are put back
    // from the first input alone.
    const float firstSync = context.syncAdvance;
    const float firstRemaining = context.remainingTime;
    const float firstStateTime = context.stateTime;
    context.stateTime = -kAnimLargestFloat;
    EvaluateAnimInput(*this, second.target, context, secondHandle);
    secondOut = context.outgoingHandle;
    context.syncAdvance = anim_blend_nodes::InterpolatedSyncAdvance(firstSync, context.syncAdvance, w);
    WriteAnimBlend(context, w);
    context.remainingTime = firstRemaining;
    context.stateTime = firstStateTime;
  } else if (needFirst) {
    EvaluateAnimInput(*this, first.target, context, firstHandle);
    firstOut = context.outgoingHandle;
  } else {
    // The state time is cleared before and after, so the second input does not see a stale one and
    // its own is not reported as this node's.
    context.stateTime = -kAnimLargestFloat;
    EvaluateAnimInput(*this, second.target, context, secondHandle);
    secondOut = context.outgoingHandle;
    context.stateTime = -kAnimLargestFloat;
  }

  // A single plain handle is marked; a handle that is itself marked (a
  // blend below) or two handles go into a record.
  int32_t outgoing = ownHandle;
  // Plain means 0 up to the limit, so the mark can be added and masked off again. A child blend
  // may return a handle that already carries a mark; marking it again would make the two levels
  // indistinguishable, so it goes into a record.
  const bool firstPlain = firstOut >= 0 && firstOut < kAnimStateHandleLimit;
  const bool secondPlain = secondOut >= 0 && secondOut < kAnimStateHandleLimit;
  if (firstOut >= 0 && secondOut < 0 && firstPlain) {
    outgoing = firstOut | kFirstOnly;
  } else if (secondOut >= 0 && firstOut < 0 && secondPlain) {
    outgoing = secondOut | kSecondOnly;
  } else if (firstOut >= 0 || secondOut >= 0) {
    // The handle goes in as the old record's, or -1, and comes back as that of the record in use.
    // Child handles are stored as 16-bit values with their marks, and -1 stands for an input
    // without state.
    int32_t handle = ownHandle;
    bool fresh = false;
    auto* const record = static_cast<Record*>(FetchAnimState(context, handle, sizeof(Record), fresh));
    if (record != nullptr) {
      record->first = static_cast<int16_t>(firstOut);
      record->second = static_cast<int16_t>(secondOut);
    }
    outgoing = handle;
  }
  // The old record is given up only when the outgoing handle has moved away from it, as when two
  // handles shrink to a single marked one.
  if (outgoing != ownHandle) ReleaseAnimState(context, ownHandle);
  context.outgoingHandle = outgoing;
  Leave(context);
}

// A bad weight or input is reported but loading goes on; only a failing base part or a missing
// flags line ends it. Files of version 2 or lower have no flags line and leave both optimize
// settings as they were.
bool AnimNodeBlend::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!weight.Load(info) || !first.Load(info) || !second.Load(info)) {
    AddError(info, " in node ", AnimNameOrEmpty(name_));
  }
  if (info.ioVersion > 2) {
    const char* text = nullptr;
    if (!info.ReadNumberLine(text)) return false;
    const int32_t flags = std::atoi(text);
    optimizeMin = (flags & 1) != 0;
    optimizeMax = (flags & 2) != 0;
  }
  return true;
}

// Each part is tried even after one has failed, so the errors of all of them can be reported in
// one pass.
bool AnimNodeBlend::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = graph_ != nullptr;
  if (graph_ != nullptr) {
    if (!weight.Compile(info, graph_->GetControls())) valid_ = false;
    if (!first.Resolve(info, *graph_)) valid_ = false;
    if (!second.Resolve(info, *graph_)) valid_ = false;
  }
  return valid_;
}

bool AnimNodeBlend::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  weight.Save(info);
  first.Save(info);
  second.Save(info);
  // Must match the bits Load reads: 1 for optimizeMin, 2 for optimizeMax, so both together are
  // written as 3.
  info.writer.WriteInt((optimizeMax ? 2 : 0) + (optimizeMin ? 1 : 0));
  return true;
}

// BlendN

AnimNode* AnimNodeBlendN::LinkAt(uint32_t index) const {
  // A negative count turns into a huge unsigned one, which is why the array size is tested as
  // well.
  return index < static_cast<uint32_t>(inputCount) && index < inputs.size() ? inputs[index].target : nullptr;
}

// Growing from 3 to 5 inputs clears slots 3 and 4 and threshold 5. Threshold 3, which closes the
// range of a cyclic node with 3 inputs, is therefore reset too. The thresholds need one slot more
// than the inputs.
void AnimNodeBlendN::SetInputCount(int32_t count) {
  const int32_t old = inputCount;
  const int32_t clamped = std::clamp(count, 2, kMaxInputs);
  for (int32_t i = old; i < clamped; ++i) {
    inputs[static_cast<size_t>(i)] = AnimNodeLink{};
    thresholds[static_cast<size_t>(i)] = 0.0f;
  }
  thresholds[static_cast<size_t>(std::max(old, clamped))] = 0.0f;
  inputCount = clamped;
}

// Finds the interval of thresholds that holds the value, runs the one or two inputs at its ends,
// and keeps their handles together with their input numbers in a Record for the next pass.
void AnimNodeBlendN::Evaluate(AnimEvalContext& context) {
  Enter(context);
  const int32_t count = std::clamp(inputCount, 2, kMaxInputs);
  int32_t handle = context.incomingHandle;
  Record state{-1, -1, kNoInput, kNoInput};
  int32_t ownHandle = -1;
  if (context.control != nullptr && handle >= 0) {
    const void* const kept = context.control->GetStateOfSize(handle, sizeof(Record));
    if (const auto* const record = static_cast<const Record*>(kept)) {
      state = *record;
      ownHandle = handle;
    }
  }
  float v = AnimExprFloat(value, context);
  context.AddBlend2Info(*this, v);
  // A cyclic node has a closing threshold after its last input. With 3 inputs m is 4, and the
  // interval from t[2] to t[3] blends input 2 back into input 0.
  const int32_t m = cyclic ? count + 1 : count;
  // Handles are looked up by input number, not by slot. When the value moves from inputs 1 and 2
  // to inputs 2 and 3, input 2 changes from slot B to slot A and still continues its state.
  const auto handleFor = [&state](int32_t input) -> int32_t {
    if (input == state.inputA) return state.handleA;
    if (input == state.inputB) return state.handleB;
    return -1;
  };
  const auto run = [&](int32_t input, int32_t incoming) {
    EvaluateAnimInput(*this, inputs[static_cast<size_t>(input)].target, context, incoming);
    return static_cast<int16_t>(context.outgoingHandle);
  };
  const float* const t = thresholds.data();
  // The negated comparison also catches a NaN value, which then plays input 0. At or beyond the
  // last threshold a cyclic node plays input 0, any other its last input.
  if (!(v > t[0]) || v >= t[m - 1]) {
    const int32_t input = !(v > t[0]) || cyclic ? 0 : count - 1;
    state.handleA = run(input, handleFor(input));
    state.inputA = static_cast<uint8_t>(input);
    state.handleB = -1;
    state.inputB = kNoInput;
  } else {
    // With thresholds 0, 1, 3 and value 2 the search stops at j = 2, so lo is 1, hi is 2 and the
    // fraction is (2 - 1) / 2 = 0.5. It ends at m - 1 at the latest, which keeps t[j] in range.
    int32_t j = 1;
    while (j < m - 1 && !(v <= t[j])) ++j;
    const int32_t lo = j - 1;
    const int32_t hi = j < count ? j : 0;
    const float span = t[j] - t[lo];
    // Thresholds out of order leave the node invalid; it still plays.
    const float f = span > 0.0f ? (v - t[lo]) / span : 0.0f;
    // Both handles are read before either input runs. Going from inputs 1 and 2 to inputs 0 and 1,
    // running input 0 overwrites slot A, where the handle of input 1 still sits.
    const int32_t loHandle = handleFor(lo);
    const int32_t hiHandle = handleFor(hi);
    if (f <= 0.005f) {
      state.handleA = run(lo, loHandle);
      state.inputA = static_cast<uint8_t>(lo);
    } else if (f >= 0.995f) {
      state.handleB = run(hi, hiHandle);
      state.inputB = static_cast<uint8_t>(hi);
    } else {
      // The curve reshapes the fraction once, and the result weights both the sync advance and the
      // pose.
      const float c = AnimCurveValue(blend, f);
      state.handleA = run(lo, loHandle);
      state.inputA = static_cast<uint8_t>(lo);
      const float loSync = context.syncAdvance;
      state.handleB = run(hi, hiHandle);
      state.inputB = static_cast<uint8_t>(hi);
      context.syncAdvance = anim_blend_nodes::InterpolatedSyncAdvance(loSync, context.syncAdvance, c);
      WriteAnimBlend(context, c);
    }
  }
  int32_t outgoing = -1;
  // The record is kept while either input has state: with a single input
  // playing, dropping it would restart that input's state every pass.
  if (state.handleA == -1 && state.handleB == -1) {
    ReleaseAnimState(context, ownHandle);
  } else {
    bool fresh = false;
    if (auto* const record = static_cast<Record*>(FetchAnimState(context, handle, sizeof(Record), fresh))) {
      *record = state;
      outgoing = handle;
    }
  }
  context.outgoingHandle = outgoing;
  context.stateTime = -kAnimLargestFloat;
  Leave(context);
}

// Reads pairs of lines, a threshold and then an input name, up to the closing token. The cyclic
// flag must already be set, because only then may a lone threshold end the block. In a cyclic node
// 0, a, 0.5, b, 1 gives two inputs and the closing threshold 1 in slot 2.
bool AnimNodeBlendN::LoadInputs(SAnimLoadInfo& info) {
  if (info.ReadLine() != kAnimTokenBlock || std::strcmp(info.items[0], "Inputs") != 0) return false;
  int32_t pairs = 0;
  for (;;) {
    int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) break;
    if (type != kAnimTokenNumber) return false;
    // Converted before the next ReadLine, which puts the input name into the same items.
    const float threshold = static_cast<float>(std::atof(info.items[0]));
    type = info.ReadLine();
    if (type == kAnimTokenClose && cyclic) {
      if (pairs > kMaxInputs) return false;
      thresholds[static_cast<size_t>(pairs)] = threshold;
      break;
    }
    // More pairs than the node has room for is not a graph it can play.
    if ((type != kAnimTokenWord && type != kAnimTokenQuoted) || pairs >= kMaxInputs) return false;
    thresholds[static_cast<size_t>(pairs)] = threshold;
    inputs[static_cast<size_t>(pairs)].nameId = AnimInternName(info.items[0]);
    inputs[static_cast<size_t>(pairs)].target = nullptr;
    ++pairs;
  }
  // Set only on success; a failed read leaves the earlier count, though some slots may already be
  // overwritten.
  inputCount = pairs;
  return true;
}

bool AnimNodeBlendN::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!value.Load(info)) return false;
  const char* text = nullptr;
  if (!info.ReadNumberLine(text)) return false;
  cyclic = std::atoi(text) != 0;
  if (!ReadBlendFunction(info, blend)) return false;
  if (!LoadInputs(info)) {
    AddError(info, " in node ", AnimNameOrEmpty(name_));
    return false;
  }
  return true;
}

bool AnimNodeBlendN::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = graph_ != nullptr && value.Compile(info, graph_->GetControls());
  for (int32_t i = 0; i < std::min(inputCount, kMaxInputs); ++i) {
    AnimNodeLink& input = inputs[static_cast<size_t>(i)];
    if (graph_ == nullptr || !input.Resolve(info, *graph_)) valid_ = false;
  }
  if (inputCount < 2) {
    AddError(info, "Number of children must be greater than 1");
    valid_ = false;
  }
  // A cyclic node has its closing threshold checked too: 3 inputs compare slots up to 3 instead of
  // 2. Strictly rising thresholds give Evaluate a span above zero to divide by. The loop goes on
  // after a failure, so each bad pair gets its own message.
  const int32_t last = std::min(cyclic ? inputCount : inputCount - 1, kMaxInputs);
  for (int32_t i = 1; i <= last; ++i) {
    if (thresholds[static_cast<size_t>(i)] > thresholds[static_cast<size_t>(i - 1)]) continue;
    char text[128];
    std::snprintf(text, sizeof text, "Threshold %d must be < than threashold %d", i - 1, i);
    AddError(info, text);
    valid_ = false;
  }
  return valid_;
}

// The order of value, cyclic flag, blend function and inputs is the one Load expects.
bool AnimNodeBlendN::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  AnimTextWriter& writer = info.writer;
  writer.NewLine();
  value.Save(info);
  writer.WriteInt(cyclic ? 1 : 0);
  WriteBlendFunction(info, blend);
  writer.OpenBlock("Inputs");
  const int32_t count = std::clamp(inputCount, 0, kMaxInputs);
  for (int32_t i = 0; i < count; ++i) {
    writer.NewLine();
    writer.WriteFloat(thresholds[static_cast<size_t>(i)], 7);
    inputs[static_cast<size_t>(i)].Save(info);
  }
  // Written without an input name, which is how LoadInputs recognises the closing threshold.
  if (cyclic) {
    writer.NewLine();
    writer.WriteFloat(thresholds[static_cast<size_t>(count)], 7);
  }
  writer.CloseBlock();
  return true;
}

}  // namespace zrn
