/*
 * Writes poses as a flat list of fixed-size commands and evaluates that list into bone entries.
 * The list is a tree in prefix order: a blend is followed by two subtrees, a layer by one and a
 * sequence by its count, and each Execute call consumes one command with what belongs to it.
 * Results pass through an output pointer that a command may fill or redirect to another buffer, so
 * callers read through the pointer after the call. Layers, clips and IK data travel as raw
 * addresses, so they must stay alive and in place until the program has run.
 */
#include "animation/compiled/anim_pose_program.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/animation.h"
#include "core/math/quaternion.h"

namespace zrn {
namespace anim_pose {

Quaternion RotationOf(const AnimPoseEntry& entry) {
  return {entry.rotation[0], entry.rotation[1], entry.rotation[2], entry.rotation[3]};
}

void SetRotation(AnimPoseEntry& entry, const Quaternion& q) {
  entry.rotation[0] = q.x;
  entry.rotation[1] = q.y;
  entry.rotation[2] = q.z;
  entry.rotation[3] = q.w;
}

// The Hamilton product a ⊗ b.
Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// This equals the inverse only for a unit quaternion, which Rotate and the additive deltas rely
// on.
Quaternion Conjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

// v rotated by q: q ⊗ v ⊗ q*.
void Rotate(const Quaternion& q, const float* v, float* out) {
  const Quaternion rotated = Multiply(Multiply(q, {v[0], v[1], v[2], 0.0f}), Conjugate(q));
  out[0] = rotated.x;
  out[1] = rotated.y;
  out[2] = rotated.z;
}

// The result is built in a local because callers pass the same entry as input and output. With
// weight 0.25, positions 4 and 8 give 0.75 * 4 + 0.25 * 8 = 5.
void Blend(const AnimPoseEntry& a, const AnimPoseEntry& b, float weight, AnimPoseEntry& out) {
  AnimPoseEntry result;
  for (int c = 0; c < 3; ++c) result.position[c] = (1.0f - weight) * a.position[c] + weight * b.position[c];
  SetRotation(result, QuaternionSlerp(RotationOf(a), RotationOf(b), weight));
  out = result;
}

bool Known(int32_t global) { return global >= 0 && global < kAnimGlobalBoneCount; }

template <typename Pointer>
Pointer* OperandPointer(const AnimPoseCommand& command) {
  return reinterpret_cast<Pointer*>(static_cast<uintptr_t>(command.operand));
}

void PutCommand(AnimBlockWriter& writer, uint32_t kind, uint64_t operand, float time) {
  AnimPoseCommand command;
  command.kind = kind;
  command.operand = operand;
  command.time = time;
  writer.WriteValue(command);
}

}  // namespace anim_pose

// The weight travels as its bit pattern in the low 32 bits of the operand, and Execute copies the
// bits back, so it arrives exactly; a numeric conversion would cut 0.5 to 0.
void WritePoseBlend(AnimBlockWriter& writer, float weight) {
  uint32_t bits;
  std::memcpy(&bits, &weight, sizeof bits);
  anim_pose::PutCommand(writer, kAnimPoseBlend, bits, 0.0f);
}

void WritePoseSequence(AnimBlockWriter& writer, uint32_t count) {
  anim_pose::PutCommand(writer, kAnimPoseSequence, count, 0.0f);
}

void WritePoseLayer(AnimBlockWriter& writer, AnimPoseCommandKind kind, const AnimPoseLayer* layer) {
  anim_pose::PutCommand(writer, kind, reinterpret_cast<uintptr_t>(layer), 0.0f);
}

void WritePoseSample(AnimBlockWriter& writer, const Animation* animation, float timeInFrames) {
  anim_pose::PutCommand(writer, kAnimPoseSample, reinterpret_cast<uintptr_t>(animation), timeInFrames);
}

void WritePoseIK(AnimBlockWriter& writer, const AnimPoseIK* ik) {
  anim_pose::PutCommand(writer, kAnimPoseIK, reinterpret_cast<uintptr_t>(ik), 0.0f);
}

void WritePoseCommand(AnimBlockWriter& writer, AnimPoseCommandKind kind) {
  anim_pose::PutCommand(writer, kind, 0, 0.0f);
}

// The division rounds down, so a cut command at the end of the buffer is not run.
size_t PoseCommandCount(size_t bytes) {
  return bytes / sizeof(AnimPoseCommand);
}

// Works on the shorter of the skeleton's bones and the output. The output is not cleared first, so
// a bone that no command writes keeps the value the caller put there.
void AnimPoseProgram::Run(std::span<const uint8_t> commands, const AnimPoseSkeleton& skeleton,
                          std::span<AnimPoseEntry> output) {
  commands_ = commands.data();
  commandCount_ = PoseCommandCount(commands.size());
  cursor_ = 0;
  stopped_ = false;
  skeleton_ = &skeleton;
  const size_t count = std::min(skeleton.bones.size(), output.size());
  evaluation_ = output.first(count);
  AnimPoseEntry* result = output.data();
  Execute(skeleton.bones.first(count), result, nullptr, false, 0);
  // Execute may point the result at another buffer, while the caller looks only at its own.
  if (result != output.data() && result != nullptr) std::copy(result, result + count, output.data());
  // Both members refer to the caller's data and are meaningful only during the run.
  skeleton_ = nullptr;
  evaluation_ = {};
}

// Running out of commands also sets stopped_, which ends enclosing sequences instead of letting
// them spin through their remaining count.
bool AnimPoseProgram::Next(AnimPoseCommand& command) {
  if (stopped_ || cursor_ >= commandCount_) {
    stopped_ = true;
    return false;
  }
  // Copying the bytes avoids any need for the command buffer to be aligned.
  std::memcpy(&command, commands_ + cursor_ * sizeof(AnimPoseCommand), sizeof command);
  ++cursor_;
  return true;
}

int32_t* AnimPoseProgram::Remembered(int32_t depth, size_t count) {
  const auto index = static_cast<size_t>(depth);
  if (remembered_.size() <= index) remembered_.resize(index + 1);
  std::vector<int32_t>& entries = remembered_[index];
  if (entries.size() < count) entries.resize(count);
  return entries.data();
}

// Each depth owns two buffers, so depth 3, slot 1 is index 7, and a nested call cannot overwrite
// its parent's. Pointers held by outer levels survive growth of the outer vector, because moving
// the inner vectors keeps their storage. Asking for the same depth and slot with a larger count
// may move the buffer. Old contents remain, so the caller fills what it needs.
AnimPoseEntry* AnimPoseProgram::Temporary(int32_t depth, int32_t slot, size_t count) {
  const size_t index = static_cast<size_t>(depth) * 2 + static_cast<size_t>(slot);
  if (temporaries_.size() <= index) temporaries_.resize(index + 1);
  std::vector<AnimPoseEntry>& pose = temporaries_[index];
  if (pose.size() < count) pose.resize(count);
  return pose.data();
}

// Entries are matched by position: output[i] belongs to bones[i]. An unknown bone, or one beyond
// the reference pose, leaves its entry as it was.
void AnimPoseProgram::Reference(std::span<const int32_t> bones, AnimPoseEntry* output) const {
  const std::span<const AnimPoseEntry> reference = skeleton_->reference;
  for (size_t i = 0; i < bones.size(); ++i) {
    const int32_t global = bones[i];
    if (anim_pose::Known(global) && static_cast<size_t>(global) < reference.size()) output[i] = reference[static_cast<size_t>(global)];
  }
}

void AnimPoseProgram::Sample(std::span<const int32_t> bones, AnimPoseEntry* output, const Animation* animation,
                             float time, bool additive) const {
  if (animation == nullptr) {
    Reference(bones, output);
    return;
  }
  const float last = static_cast<float>(animation->FrameCount()) - 1.0f;
  // At or past the last frame the clip samples frame 1, not its end.
  float s = 1.0f;
  // With 31 frames, last is 30: time 12.5 stays 12.5 and blends frames 12 and 13. The negated test
  // also sends NaN into this branch.
  if (!(time >= last)) {
    s = last > 0.0f ? std::fmod(time, last) : 0.0f;
    if (s < 0.0f) s += static_cast<float>(animation->FrameCount());
  }
  // A NaN time, or one of minus infinity, comes out of fmod as NaN, and converting that to an
  // integer is undefined, so frame 0 is used.
  if (!std::isfinite(s)) s = 0.0f;
  const auto frame = static_cast<int32_t>(std::floor(s));
  const std::span<const AnimPoseEntry> reference = skeleton_->reference;
  for (size_t i = 0; i < bones.size(); ++i) {
    const int32_t global = bones[i];
    if (!anim_pose::Known(global)) continue;
    const AnimTrack* const track = animation->GetTrack(global);
    AnimPoseEntry& entry = output[i];
    if (track == nullptr) {
      // An additive result is a change, not a pose; the reference pose here would be added on top
      // of the base.
      if (additive) {
        entry = AnimPoseEntry();
      } else if (static_cast<size_t>(global) < reference.size()) {
        entry = reference[static_cast<size_t>(global)];
      }
      continue;
    }
    float sampled[kAnimSampleFloats];
    track->Sample(sampled, frame, frame + 1, s);
    if (!additive) {
      std::memcpy(entry.rotation, sampled, 4 * sizeof(float));
      std::memcpy(entry.position, sampled + 4, 3 * sizeof(float));
      continue;
    }
    // The additive result is the change since the clip's first key. Turns of 10 degrees at the
    // first key and 30 now about one axis give 20, and positions 2 and 5 give 3.
    float first[kAnimSampleFloats];
    track->FirstKey(first);
    anim_pose::SetRotation(entry, anim_pose::Multiply({sampled[0], sampled[1], sampled[2], sampled[3]},
                                                      anim_pose::Conjugate({first[0], first[1], first[2], first[3]})));
    for (int c = 0; c < 3; ++c) entry.position[c] = sampled[4 + c] - first[4 + c];
  }
}

// Runs the next command for the given bones, entry i belonging to bones[i]. The incoming output
// already holds a pose, which layers and IK edit in place. Input is the pose an input command
// hands back, and additive makes samples yield changes.
void AnimPoseProgram::Execute(std::span<const int32_t> bones, AnimPoseEntry*& output, const AnimPoseEntry* input,
                              bool additive, int32_t depth) {
  if (depth >= kAnimPoseMaxDepth) {
    // The whole run stops, since returning without reading the subtree would make the parent take
    // its commands for the next sibling's.
    stopped_ = true;
    return;
  }
  AnimPoseCommand command;
  if (!Next(command)) return;
  const size_t count = bones.size();
  switch (command.kind) {
    case kAnimPoseBlend: {
      float weight;
      const auto bits = static_cast<uint32_t>(command.operand);
      std::memcpy(&weight, &bits, sizeof weight);
      AnimPoseEntry* const target = output;
      // The children get their own pointer variables, so a redirect by either does not lose the
      // target that the blend is written to.
      AnimPoseEntry* first = target;
      Execute(bones, first, input, additive, depth + 1);
      AnimPoseEntry* second = Temporary(depth, 0, count);
      // The copy gives the second subtree a defined starting pose, which matters when it edits in
      // place or leaves entries unwritten.
      std::copy(target, target + count, second);
      Execute(bones, second, input, additive, depth + 1);
      for (size_t i = 0; i < count; ++i)
        if (anim_pose::Known(bones[i])) anim_pose::Blend(first[i], second[i], weight, target[i]);
      output = target;
      return;
    }
    case kAnimPoseSequence: {
      AnimPoseEntry* current = output;
      for (uint64_t n = 0; n < static_cast<uint32_t>(command.operand) && !stopped_; ++n) {
        AnimPoseEntry* next = current;
        // Each step gets the pose so far as both output and input, so a base sample followed by
        // layers stacks them in order. A redirected result becomes the start of the next step.
        Execute(bones, next, current, additive, depth + 1);
        current = next;
      }
      output = current;
      return;
    }
    case kAnimPoseOverrideLayer:
    case kAnimPoseAdditiveLayer: {
      const auto* const layer = anim_pose::OperandPointer<const AnimPoseLayer>(command);
      if (layer == nullptr) {
        // The subtree is consumed over the same bones and dropped.
        AnimPoseEntry* dropped = Temporary(depth, 0, count);
        Execute(bones, dropped, input, additive, depth + 1);
        return;
      }
      const std::span<const int32_t> layerBones(layer->bones);
      const size_t layerCount = layerBones.size();
      AnimPoseEntry* const layerInput = Temporary(depth, 0, layerCount);
      AnimPoseEntry* result = Temporary(depth, 1, layerCount);
      // Maps a global bone to its index in the layer, or -1 when the layer lacks it. Both the
      // table and the index found in it are range checked.
      const auto layerBoneOf = [&](int32_t global) -> int32_t {
        if (!anim_pose::Known(global) || static_cast<size_t>(global) >= layer->boneOfGlobal.size()) return -1;
        const int32_t j = layer->boneOfGlobal[static_cast<size_t>(global)];
        return j >= 0 && static_cast<size_t>(j) < layerCount ? j : -1;
      };
      // A bone without a stored weight counts as 0, so the layer does not affect it.
      const auto weightOf = [&](int32_t j) {
        return static_cast<size_t>(j) < layer->weights.size() ? layer->weights[static_cast<size_t>(j)] : 0.0f;
      };
      if (command.kind == kAnimPoseOverrideLayer) {
        // Remembers which outer entry each layer bone came from. For outer bones 3, 5, 8 and layer
        // bones 5, 9 this becomes 1, -1: bone 5 is written back to entry 1, and bone 9 is
        // evaluated but dropped.
        int32_t* const remembered = Remembered(depth, layerCount);
        std::fill(remembered, remembered + layerCount, -1);
        for (size_t j = 0; j < layerCount; ++j) layerInput[j] = AnimPoseEntry();
        for (size_t k = 0; k < count; ++k) {
          const int32_t j = layerBoneOf(bones[k]);
          if (j < 0) continue;
          layerInput[j] = output[k];
          remembered[static_cast<size_t>(j)] = static_cast<int32_t>(k);
        }
        // The layer starts from the pose beneath it, so entries its subtree leaves alone blend
        // back to the same value.
        std::copy(layerInput, layerInput + layerCount, result);
        Execute(layerBones, result, layerInput, additive, depth + 1);
        for (size_t j = 0; j < layerCount; ++j) {
          const int32_t k = remembered[j];
          if (k < 0) continue;
          const float weight = weightOf(static_cast<int32_t>(j));
          // Full weight takes the entry as it is, and a weight above 1 does not push past the
          // layer's pose.
          if (weight >= 1.0f) {
            output[k] = result[j];
          } else {
            anim_pose::Blend(output[k], result[j], weight, output[k]);
          }
        }
        return;
      }
      for (size_t j = 0; j < layerCount; ++j) {
        layerInput[j] = AnimPoseEntry();
        layerInput[j].rotation[3] = 0.0f;
        result[j] = layerInput[j];
      }
      // Additive is forced on for the whole subtree, so samples below it yield changes even where
      // the outer call works on full poses.
      Execute(layerBones, result, layerInput, true, depth + 1);
      for (size_t k = 0; k < count; ++k) {
        const int32_t j = layerBoneOf(bones[k]);
        if (j < 0) continue;
        const float weight = weightOf(j);
        const AnimPoseEntry& delta = result[j];
        // A partial weight shortens the turn by going from no rotation towards the delta: weight
        // 0.5 makes a 20 degree turn 10.
        const Quaternion turn = weight >= 1.0f ? anim_pose::RotationOf(delta)
                                               : QuaternionSlerp({0.0f, 0.0f, 0.0f, 1.0f}, anim_pose::RotationOf(delta), weight);
        // The turn is multiplied on the left, so it applies after the rotation the bone already
        // has.
        const Quaternion rotation = anim_pose::Multiply(turn, anim_pose::RotationOf(output[k]));
        anim_pose::SetRotation(output[k], rotation);
        float moved[3];
        // The offset is carried by the bone's new rotation, so the rotation has to be worked out
        // first. With weight 0.5, a rotated offset of 2 moves the bone by 1.
        anim_pose::Rotate(rotation, delta.position, moved);
        const float share = weight >= 1.0f ? 1.0f : weight;
        for (int c = 0; c < 3; ++c) output[k].position[c] += share * moved[c];
      }
      return;
    }
    case kAnimPoseInput:
      // Hands back the input buffer itself without copying. At the top level there is no input,
      // and the output stays as it is.
      if (input != nullptr) output = const_cast<AnimPoseEntry*>(input);
      return;
    case kAnimPoseSample:
      Sample(bones, output, anim_pose::OperandPointer<const Animation>(command), command.time, additive);
      return;
    case kAnimPoseReference:
    case kAnimPoseReferenceRoot:
      Reference(bones, output);
      return;
    // IK edits the current entries in place and also sees the run's whole output pose, since
    // inside a layer the current bones are only the layer's.
    case kAnimPoseIK:
      if (const auto* const ik = anim_pose::OperandPointer<const AnimPoseIK>(command))
        ik->Apply(*skeleton_, evaluation_, bones, std::span<AnimPoseEntry>(output, count));
      return;
    default:
      return;
  }
}

}  // namespace zrn
