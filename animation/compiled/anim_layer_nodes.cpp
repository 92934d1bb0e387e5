/*
 * Holds two nodes that combine child animations. The layer system stacks its children on the first
 * one, which acts as the base and alone supplies root motion. The mixer picks the inputs whose
 * thresholds enclose a parameter, fades their weights and keeps the weighted ones at one shared
 * phase, so that clips of different lengths stay in step. Update settles weights and times, and
 * the pose and root motion are then derived from them. Children are created in template order and
 * point back into the template, so it must outlive its instances and keep its vectors unchanged.
 */
#include "animation/compiled/anim_layer_nodes.h"

#include <cmath>

#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_quat.h"

namespace zrn {
namespace anim_layers {

// Weights at or below this count as inactive for the re-synchronisation.
constexpr float kActiveWeight = 0.0001f;
// During a fade, a fading input whose share falls below this is set to 0, so it leaves the mix
// instead of shrinking through ever smaller weights.
constexpr float kSmallestShare = 0.01f;

bool ValueOrNone(int32_t index, const AnimLoadContext& context) {
  return index == -1 || (index >= 0 && static_cast<size_t>(index) < context.definitions.size());
}

std::vector<AnimNodeOwnerInstance> MakeChildren(const std::vector<const AnimChildRef*>& references) {
  std::vector<AnimNodeOwnerInstance> children(references.size());
  for (size_t i = 0; i < references.size(); ++i) {
    children[i].reference = references[i];
    children[i].instance = references[i]->child->CreateInstance(*references[i]);
  }
  return children;
}

// Searches depth first: a child's own key is compared before its subtree is entered, and the first
// match wins.
AnimNodeInstance* FindAmong(std::vector<AnimNodeOwnerInstance>& children, int32_t key) {
  for (AnimNodeOwnerInstance& child : children) {
    if (child.instance == nullptr) continue;
    if (child.reference->key == key) return child.instance.get();
    if (AnimNodeInstance* const found = child.instance->FindInstance(key)) return found;
  }
  return nullptr;
}

float MoveToward(float value, float target, float most) {
  return target > value ? std::fmin(target, value + most) : std::fmax(target, value - most);
}

}  // namespace anim_layers

bool AnimLayerSystemTemplate::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!AnimNodeTemplate::Load(reader, context)) return false;
  dedicatedServer = context.dedicatedServer;
  const uint32_t v = context.version;
  uint32_t count = 0;
  // A layer takes at least its reference, flags, condition and bone count.
  if (!reader.ReadValue(count) || count > reader.Remaining() / 16) return false;
  layers.clear();
  layers.resize(count);
  for (AnimLayer& layer : layers) {
    if (!layer.child.Load(reader, context)) return false;
    if (v < 27 && !reader.Skip(4)) return false;
    uint8_t additive = 0;
    // Data below version 40 has no such byte, so its layers keep the default and also run on a
    // dedicated server.
    uint8_t server = 1;
    if (!reader.ReadValue(additive) || (v >= 40 && !reader.ReadValue(server))) return false;
    layer.additive = additive != 0;
    layer.server = server != 0;
    uint32_t bones = 0;
    if (!reader.ReadValue(layer.condition) || !anim_layers::ValueOrNone(layer.condition, context) ||
        !reader.ReadValue(bones) || bones > kAnimMaxLayerBones)
      return false;
    layer.pose.bones.resize(bones);
    // Below version 27 no weights are stored, and each listed bone keeps the full weight set here.
    layer.pose.weights.assign(bones, 1.0f);
    for (uint32_t j = 0; j < bones; ++j) {
      uint32_t number = 0;
      if (!reader.ReadValue(number) || number >= context.boneIds.size()) return false;
      if (v >= 27 && !reader.ReadValue(layer.pose.weights[j])) return false;
      if (!std::isfinite(layer.pose.weights[j])) return false;
      int32_t global = context.boneIds[number];
      // Bones outside the numbering stand in for global bone 0.
      if (global < 0 || global >= kAnimGlobalBoneCount) global = 0;
      layer.pose.bones[j] = global;
      // The reverse lookup from global bone to list position. If several entries land on the same
      // global bone, the last one is found.
      layer.pose.boneOfGlobal[static_cast<size_t>(global)] = static_cast<int16_t>(j);
    }
  }
  return true;
}

std::unique_ptr<AnimNodeInstance> AnimLayerSystemTemplate::CreateInstance(const AnimChildRef& /*reference*/) const {
  return std::make_unique<AnimLayerSystemInstance>(*this, AnimNewInstanceSeed());
}

AnimLayerSystemInstance::AnimLayerSystemInstance(const AnimLayerSystemTemplate& nodeTemplate, uint32_t seed)
    : AnimNodeInstance(nodeTemplate, seed), system_(nodeTemplate) {
  std::vector<const AnimChildRef*> references;
  for (const AnimLayer& layer : nodeTemplate.layers) references.push_back(&layer.child);
  layers_ = anim_layers::MakeChildren(references);
  for (AnimNodeOwnerInstance& layer : layers_) layer.active = true;
}

void AnimLayerSystemInstance::WritePoseCommands(AnimBlockWriter& writer) const {
  WritePoseSequence(writer, static_cast<uint32_t>(layers_.size()));
  for (size_t i = 0; i < layers_.size(); ++i) {
    const AnimLayer& layer = system_.layers[i];
    if (i > 0) {
      // The sequence above announced one entry per layer, so a layer left out on the server must
      // still write a command in its place, or the following commands would be taken for the wrong
      // layer.
      if (system_.dedicatedServer && !layer.server) {
        WritePoseCommand(writer, kAnimPoseInput);
        continue;
      }
      // The layer command is a prefix: it says how to combine, and the child's own commands must
      // follow directly.
      WritePoseLayer(writer, layer.additive ? kAnimPoseAdditiveLayer : kAnimPoseOverrideLayer, &layer.pose);
    }
    layers_[i].instance->WritePoseCommands(writer);
  }
}

// Without layers the caller's arrays stay untouched, so they should hold a usable value
// beforehand.
void AnimLayerSystemInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  if (!layers_.empty()) layers_[0].instance->GetRootMotion(rotation, translation);
}

void AnimLayerSystemInstance::Update(AnimGraphContext& graph, float step) {
  AnimNodeInstance::Update(graph, step);
  for (size_t i = 0; i < layers_.size(); ++i) {
    const int32_t condition = system_.layers[i].condition;
    // A layer above the base whose condition is false is not advanced and resumes from where it
    // stopped. The base is updated whatever its condition says.
    layers_[i].active = condition < 0 || AnimReadBool(graph, condition);
    if (layers_[i].active || i == 0) layers_[i].instance->Update(graph, step);
  }
}

void AnimLayerSystemInstance::SetNormalizedTime(AnimGraphContext& graph, float fraction) {
  // Inactive layers are moved too, so they are at the right place when their condition turns true.
  for (AnimNodeOwnerInstance& layer : layers_) layer.instance->SetNormalizedTime(graph, fraction);
}

void AnimLayerSystemInstance::SetTime(AnimGraphContext& graph, float seconds) {
  for (AnimNodeOwnerInstance& layer : layers_) layer.instance->SetTime(graph, seconds);
}

void AnimLayerSystemInstance::SaveStateById(AnimBlockWriter& writer) const {
  AnimNodeInstance::SaveStateById(writer);
  AnimSaveChildrenById(writer, layers_, false);
}

bool AnimLayerSystemInstance::LoadStateById(AnimBlockReader& reader) {
  return AnimNodeInstance::LoadStateById(reader) && AnimLoadChildrenById(reader, layers_, false);
}

void AnimLayerSystemInstance::SaveState(AnimBlockWriter& writer) const {
  AnimNodeInstance::SaveStateById(writer);
  // The children follow in layer order without a count or ids, so this state can only be read by
  // an instance with the same layers.
  for (const AnimNodeOwnerInstance& layer : layers_) layer.instance->SaveState(writer);
}

bool AnimLayerSystemInstance::LoadState(AnimBlockReader& reader) {
  if (!AnimNodeInstance::LoadStateById(reader)) return false;
  // A failure part way leaves the earlier layers already changed; nothing is rolled back.
  for (AnimNodeOwnerInstance& layer : layers_)
    if (!layer.instance->LoadState(reader)) return false;
  return true;
}

AnimNodeInstance* AnimLayerSystemInstance::FindInstance(int32_t key) {
  return anim_layers::FindAmong(layers_, key);
}

bool AnimMixerNodeTemplate::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!AnimNodeTemplate::Load(reader, context)) return false;
  uint32_t count = 0;
  // An input needs at least 20 bytes, so 60 remaining bytes allow no more than 3 inputs.
  if (!reader.ReadValue(count) || count > reader.Remaining() / 20) return false;
  inputs.clear();
  inputs.resize(count);
  for (AnimMixerInput& input : inputs)
    if (!input.child.Load(reader, context) || !reader.ReadValue(input.threshold) || !std::isfinite(input.threshold))
      return false;
  uint32_t slot = 0;
  // The parameter is mandatory: unlike a layer's condition, -1 is not accepted, because as an
  // unsigned slot it exceeds the definition count.
  if (!reader.ReadValue(slot) || slot >= context.definitions.size() || !reader.ReadValue(parameterRate)) return false;
  parameter = static_cast<int32_t>(slot);
  // Below version 31 the fade time remains 0, which makes the weights jump to their targets at
  // once.
  fadeTime = 0.0f;
  if (context.version >= 31 && !reader.ReadValue(fadeTime)) return false;
  return std::isfinite(parameterRate) && std::isfinite(fadeTime);
}

std::unique_ptr<AnimNodeInstance> AnimMixerNodeTemplate::CreateInstance(const AnimChildRef& /*reference*/) const {
  return std::make_unique<AnimMixerNodeInstance>(*this, AnimNewInstanceSeed());
}

AnimMixerNodeInstance::AnimMixerNodeInstance(const AnimMixerNodeTemplate& nodeTemplate, uint32_t seed)
    : AnimNodeInstance(nodeTemplate, seed), mixer_(nodeTemplate) {
  std::vector<const AnimChildRef*> references;
  for (const AnimMixerInput& input : nodeTemplate.inputs) references.push_back(&input.child);
  inputs_ = anim_layers::MakeChildren(references);
}

// Finds the highest threshold at or below the value and the lowest at or above it; the inputs need
// not be sorted. With thresholds 0, 1 and 3, the value 2 gives inputs 1 and 2, and the value 1
// gives input 1 twice. The strict comparisons between thresholds make the first of several equal
// ones win on both sides.
bool AnimMixerNodeInstance::ChooseBracket(float value) {
  int32_t lower = -1;
  int32_t upper = -1;
  for (size_t i = 0; i < mixer_.inputs.size(); ++i) {
    const float threshold = mixer_.inputs[i].threshold;
    const auto index = static_cast<int32_t>(i);
    if (threshold <= value && (lower < 0 || threshold > mixer_.inputs[static_cast<size_t>(lower)].threshold))
      lower = index;
    if (threshold >= value && (upper < 0 || threshold < mixer_.inputs[static_cast<size_t>(upper)].threshold))
      upper = index;
  }
  if (lower < 0 && upper < 0) return false;
  // Outside the range one side is missing and takes the other's input, so a value of 5 with
  // thresholds up to 3 plays the last threshold's input alone.
  lower_ = lower >= 0 ? lower : upper;
  upper_ = upper >= 0 ? upper : lower;
  return true;
}

void AnimMixerNodeInstance::SetWeight(AnimGraphContext& graph, size_t input, float weight) {
  AnimNodeOwnerInstance& slot = inputs_[input];
  // An input coming in joins the others' phase before it is seen.
  if (slot.weight <= anim_layers::kActiveWeight && weight > anim_layers::kActiveWeight)
    slot.instance->SetNormalizedTime(graph, phase_);
  // Stored last, because the test above needs the old weight to notice that the input is coming
  // in.
  slot.weight = weight;
}

void AnimMixerNodeInstance::UpdateWeights(AnimGraphContext& graph, float step) {
  if (lower_ < 0) return;
  const auto lower = static_cast<size_t>(lower_);
  const auto upper = static_cast<size_t>(upper_);
  float u = 0.0f;
  if (lower != upper) {
    const float low = mixer_.inputs[lower].threshold;
    const float high = mixer_.inputs[upper].threshold;
    // The divisor can't be 0: a value equal to a threshold picks the same input for both sides, so
    // two different inputs have thresholds strictly around it. With thresholds 1 and 3, a
    // parameter of 1.5 gives u = 0.25 and weights of 0.75 and 0.25.
    u = (parameter_ - low) / (high - low);
  }
  if (mixer_.fadeTime <= 0.0f || resetWeights_) {
    resetWeights_ = false;
    for (size_t i = 0; i < inputs_.size(); ++i) {
      float weight = 0.0f;
      if (i == lower) weight = lower == upper ? 1.0f : 1.0f - u;
      if (i == upper && lower != upper) weight = u;
      SetWeight(graph, i, weight);
    }
    return;
  }
  // The largest weight change in this step: a fade time of 0.5 and a step of 0.1 allow 0.2.
  const float most = step / mixer_.fadeTime;
  SetWeight(graph, lower, anim_layers::MoveToward(inputs_[lower].weight, 1.0f - u, most));
  if (upper != lower) SetWeight(graph, upper, anim_layers::MoveToward(inputs_[upper].weight, u, most));
  // What the bracket leaves is shared among the other inputs in proportion to their present
  // weights. If the bracket's single input has risen from 0 to 0.2, the rest is 0.8, and others at
  // 0.75 and 0.25 go to 0.6 and 0.2.
  const float rest = 1.0f - inputs_[lower].weight - (upper != lower ? inputs_[upper].weight : 0.0f);
  float others = 0.0f;
  for (size_t i = 0; i < inputs_.size(); ++i)
    if (i != lower && i != upper) others += inputs_[i].weight;
  // With no other weighted input there is nothing to fade out, and the division below would be by
  // 0.
  if (!(others > 0.0f)) return;
  for (size_t i = 0; i < inputs_.size(); ++i) {
    if (i == lower || i == upper) continue;
    float share = rest * inputs_[i].weight / others;
    if (share < anim_layers::kSmallestShare) share = 0.0f;
    SetWeight(graph, i, share);
  }
}

void AnimMixerNodeInstance::Initialise(AnimGraphContext& graph) {
  for (AnimNodeOwnerInstance& input : inputs_) input.instance->SetTime(graph, 0.0f);
  initialised_ = true;
}

void AnimMixerNodeInstance::RecomputeLength() {
  float length = 0.0f;
  // The weighted average of the input lengths: 1 second at 0.75 and 2 seconds at 0.25 give 1.25
  // seconds.
  for (const AnimNodeOwnerInstance& input : inputs_) length += input.instance->Length() * input.weight;
  length_ = length;
}

void AnimMixerNodeInstance::Update(AnimGraphContext& graph, float step) {
  float wanted = AnimReadFloat(graph, mixer_.parameter);
  // An unusable parameter value keeps the last good one, so NaN can't reach the weights.
  if (!std::isfinite(wanted)) wanted = parameter_;
  if (initialised_) {
    parameter_ = mixer_.parameterRate > 0.0f
                     ? anim_layers::MoveToward(parameter_, wanted, mixer_.parameterRate * step)
                     : wanted;
  } else {
    // The first update takes the parameter directly; approaching it at the limited rate would
    // start from an arbitrary value.
    parameter_ = wanted;
    Initialise(graph);
  }
  // The order matters: the bracket decides the weights, the weights decide the length, and the
  // length is needed before time can advance.
  lower_ = upper_ = -1;
  ChooseBracket(parameter_);
  UpdateWeights(graph, step);
  RecomputeLength();

  const float previousTotal = totalTime_;
  if (length_ < kAnimUnboundedLength && length_ > 0.0f) {
    // The phase, not the time, carries over when the length changes. At phase 0.5, a length that
    // grows from 1 to 1.25 moves the time from 0.5 to 0.625 before the step is added.
    time_ = length_ * phase_;
    previousTime_ = time_;
    time_ += step;
    totalTime_ += step;
    if (time_ > length_) {
      // A wrap fires events in two spans. With length 1, previous time 0.9 and step 0.3, the first
      // runs from 0.9 to 1 and adds 0.1 to the total, and the second runs from 0 to 0.2.
      const float wrapTotal = previousTotal + (length_ - previousTime_);
      template_.FireEvents(graph, previousTime_, length_, length_, previousTotal, wrapTotal, seed_);
      time_ = std::fmod(time_, length_);
      previousTime_ = 0.0f;
      template_.FireEvents(graph, 0.0f, time_, length_, wrapTotal, totalTime_, seed_);
    } else {
      template_.FireEvents(graph, previousTime_, time_, length_, previousTotal, totalTime_, seed_);
    }
    phase_ = time_ / length_;
  } else {
    previousTime_ = time_;
    time_ += step;
    totalTime_ += step;
    template_.FireEvents(graph, previousTime_, time_, length_, previousTotal, totalTime_, seed_);
  }

  for (AnimNodeOwnerInstance& input : inputs_) {
    // Inputs without weight stand still; SetWeight puts them at the shared phase when they return.
    if (!(input.weight > 0.0f)) continue;
    AnimNodeInstance& child = *input.instance;
    const float childLength = child.Length();
    if (childLength >= kAnimUnboundedLength) {
      child.Update(graph, step);
      continue;
    }
    const float target = phase_ * childLength;
    // The child gets the step that brings it to the shared phase, going forward through its end if
    // needed. With length 2, phase 0.1 and child time 1.9, the target is 0.2 and the advance is
    // -1.7 + 2 = 0.3.
    float advance = target - child.Time();
    if (target < child.Time()) advance += childLength;
    child.Update(graph, advance);
  }
}

// Jumps to a position given as a phase or in seconds. A phase is stored before the weights are
// set, while seconds can only be turned into a phase once the weights have given the length.
void AnimMixerNodeInstance::Place(AnimGraphContext& graph, bool byTime, float value) {
  if (!std::isfinite(value)) return;
  if (!byTime && length_ < kAnimUnboundedLength) phase_ = value;
  if (!initialised_) Initialise(graph);
  const float wanted = AnimReadFloat(graph, mixer_.parameter);
  if (std::isfinite(wanted)) parameter_ = wanted;
  ChooseBracket(parameter_);
  // Forces the weights straight to their targets; with a step of 0 a fade would not move them at
  // all.
  resetWeights_ = true;
  UpdateWeights(graph, 0.0f);
  RecomputeLength();
  if (byTime) {
    if (length_ > 0.0f && length_ < kAnimUnboundedLength) {
      time_ = std::fmod(value, length_);
      // fmod keeps the sign, so -0.25 in a length of 1 is first -0.25 and then 0.75.
      if (time_ < 0.0f) time_ += length_;
      phase_ = time_ / length_;
    }
  } else if (length_ < kAnimUnboundedLength) {
    time_ = phase_ * length_;
  }
  for (AnimNodeOwnerInstance& input : inputs_)
    if (input.weight > 0.0f) input.instance->SetNormalizedTime(graph, phase_);
}

void AnimMixerNodeInstance::SetNormalizedTime(AnimGraphContext& graph, float fraction) {
  Place(graph, false, fraction);
}

void AnimMixerNodeInstance::SetTime(AnimGraphContext& graph, float seconds) { Place(graph, true, seconds); }

void AnimMixerNodeInstance::WritePoseCommands(AnimBlockWriter& writer) const {
  const AnimNodeOwnerInstance* first = nullptr;
  float remaining = 1.0f;
  for (const AnimNodeOwnerInstance& input : inputs_) {
    if (!(input.weight > 0.0f)) continue;
    if (first == nullptr) {
      first = &input;
      continue;
    }
    // Each blend splits off one input and leaves the rest to the commands after it; the first
    // input is held back to close the chain. Weights 0.5, 0.3 and 0.2 give 1 - 0.3 / 1 = 0.7, then
    // 1 - 0.2 / 0.7, about 0.714. The first input takes what is left, even if the weights don't
    // add up to exactly 1.
    WritePoseBlend(writer, remaining > 0.0f ? 1.0f - input.weight / remaining : 1.0f);
    remaining -= input.weight;
    input.instance->WritePoseCommands(writer);
  }
  if (first == nullptr) {
    WritePoseCommand(writer, kAnimPoseInput);
    return;
  }
  first->instance->WritePoseCommands(writer);
}

void AnimMixerNodeInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  float sum = 0.0f;
  for (const AnimNodeOwnerInstance& input : inputs_) {
    if (!(input.weight > 0.0f)) continue;
    if (sum == 0.0f) {
      input.instance->GetRootMotion(rotation, translation);
      sum = input.weight;
      continue;
    }
    float childRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float childTranslation[3] = {0.0f, 0.0f, 0.0f};
    input.instance->GetRootMotion(childRotation, childTranslation);
    sum += input.weight;
    // A running average: weights 0.5, 0.3 and 0.2 give factors 0.3 / 0.8 = 0.375 and 0.2 / 1 =
    // 0.2, which leaves the first input 0.625 * 0.8 = 0.5 of the translation.
    const float f = input.weight / sum;
    anim_quat::ToArray(QuaternionSlerp(anim_quat::FromArray(rotation), anim_quat::FromArray(childRotation), f),
                       rotation);
    for (int c = 0; c < 3; ++c) translation[c] += (childTranslation[c] - translation[c]) * f;
  }
}

void AnimMixerNodeInstance::SaveStateById(AnimBlockWriter& writer) const {
  AnimNodeInstance::SaveStateById(writer);
  AnimSaveChildrenById(writer, inputs_, true);
}

bool AnimMixerNodeInstance::LoadStateById(AnimBlockReader& reader) {
  if (!AnimNodeInstance::LoadStateById(reader) || !AnimLoadChildrenById(reader, inputs_, true)) return false;
  for (AnimNodeOwnerInstance& input : inputs_)
    if (!std::isfinite(input.weight)) input.weight = 0.0f;
  // The loaded children and weights go on from where they were saved.
  initialised_ = true;
  resetWeights_ = false;
  return true;
}

void AnimMixerNodeInstance::SaveState(AnimBlockWriter& writer) const {
  AnimNodeInstance::SaveStateById(writer);
  for (const AnimNodeOwnerInstance& input : inputs_) {
    // LoadState reads in exactly this order: each child followed by its weight, then parameter and
    // phase. A change here needs the same change there.
    input.instance->SaveState(writer);
    writer.WriteValue(input.weight);
  }
  writer.WriteValue(parameter_);
  writer.WriteValue(phase_);
}

bool AnimMixerNodeInstance::LoadState(AnimBlockReader& reader) {
  if (!AnimNodeInstance::LoadStateById(reader)) return false;
  for (AnimNodeOwnerInstance& input : inputs_) {
    float weight = 0.0f;
    if (!input.instance->LoadState(reader) || !reader.ReadValue(weight) || !std::isfinite(weight)) return false;
    input.weight = weight;
  }
  float parameter = 0.0f;
  float phase = 0.0f;
  if (!reader.ReadValue(parameter) || !reader.ReadValue(phase) || !std::isfinite(parameter) ||
      !std::isfinite(phase))
    return false;
  // Assigned only after both values were read and found finite, though the children and weights
  // above have already been replaced by then.
  parameter_ = parameter;
  phase_ = phase;
  // Otherwise the next Update would send the loaded children back to time 0.
  initialised_ = true;
  resetWeights_ = false;
  return true;
}

AnimNodeInstance* AnimMixerNodeInstance::FindInstance(int32_t key) {
  return anim_layers::FindAmong(inputs_, key);
}

}  // namespace zrn
