#pragma once
// Pose command programs: what a compiled graph instance writes each frame
// in place of a pose, and the interpreter its consumer runs over a
// skeleton. A program is a prefix tree of fixed-size records; every command
// is followed by the commands of its operands. A pose entry is seven
// floats, the rotation quaternion and then the position; a pose holds one
// entry per bone of a bone list, whose global bone index may be -1
// (unknown: every command skips that entry).
//
// The interpreter stops at the end of the buffer and at a nesting depth of
// kAnimPoseMaxDepth: operands that are missing leave their entries as they
// are. Its temporary poses are kept per nesting level and reused, so a
// program allocates nothing once the interpreter has run one as deep.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/animation_system.h"

namespace zrn {

class Animation;

struct AnimPoseEntry {
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float position[3] = {0.0f, 0.0f, 0.0f};
};

enum AnimPoseCommandKind : uint32_t {
  kAnimPoseBlend = 0,          // weight; two subtrees
  kAnimPoseSequence = 1,       // count; that many subtrees, each over the last's pose
  kAnimPoseOverrideLayer = 2,  // layer; one subtree
  kAnimPoseAdditiveLayer = 3,  // layer; one subtree
  kAnimPoseInput = 4,          // the input pose, passed through
  kAnimPoseSample = 5,         // animation and time in frames
  kAnimPoseReference = 6,
  kAnimPoseReferenceRoot = 7,  // what an instance without a root writes
  kAnimPoseIK = 8,             // IK template
};

// One record: u32 kind, 4 pad bytes, the 8-byte operand, f32 time, 4 pad
// bytes. 21 of them fit the model's 512-byte command area.
struct AnimPoseCommand {
  uint32_t kind = 0;
  uint32_t pad = 0;
  uint64_t operand = 0;
  float time = 0.0f;
  uint32_t pad2 = 0;
};
static_assert(sizeof(AnimPoseCommand) == 24);
inline constexpr size_t kAnimPoseCopiedCommands = 21;
inline constexpr int32_t kAnimPoseMaxDepth = 64;

// A layer as the layer system loads it: its bones (global indices), the
// layer bone of each global index (-1 outside the layer) and each layer
// bone's weight.
struct AnimPoseLayer {
  std::vector<int32_t> bones;
  std::vector<int16_t> boneOfGlobal = std::vector<int16_t>(kAnimGlobalBoneCount, -1);
  std::vector<float> weights;
};

// The skeleton a program runs over: its bones' global indices, their
// parents (-1 at the root) and the reference pose by global index.
struct AnimPoseSkeleton {
  std::span<const int32_t> bones;
  std::span<const int32_t> parents;
  std::span<const AnimPoseEntry> reference;
};

// The IK command's template: it moves the pose being built by the
// command (one entry per bone of its bone list), given the skeleton and
// the output pose of the whole evaluation (one entry per skeleton bone;
// the same entries when the command runs at the top of the program).
class AnimPoseIK {
 public:
  virtual ~AnimPoseIK() = default;
  virtual void Apply(const AnimPoseSkeleton& skeleton, std::span<AnimPoseEntry> evaluation,
                     std::span<const int32_t> bones, std::span<AnimPoseEntry> pose) const = 0;
};

// The writers of the records.
void WritePoseBlend(AnimBlockWriter& writer, float weight);
void WritePoseSequence(AnimBlockWriter& writer, uint32_t count);
void WritePoseLayer(AnimBlockWriter& writer, AnimPoseCommandKind kind, const AnimPoseLayer* layer);
void WritePoseSample(AnimBlockWriter& writer, const Animation* animation, float timeInFrames);
void WritePoseIK(AnimBlockWriter& writer, const AnimPoseIK* ik);
// Kinds without an operand (input, references).
void WritePoseCommand(AnimBlockWriter& writer, AnimPoseCommandKind kind);
size_t PoseCommandCount(size_t bytes);

class AnimPoseProgram {
 public:
  // Evaluates the buffer's first command and its operands into the output
  // (one entry per skeleton bone), with no input pose and not additive.
  void Run(std::span<const uint8_t> commands, const AnimPoseSkeleton& skeleton,
           std::span<AnimPoseEntry> output);

 private:
  // The command at the cursor and its operands over a bone list; output
  // may be pointed at another pose (the input, for kind 4) instead of
  // being written.
  void Execute(std::span<const int32_t> bones, AnimPoseEntry*& output, const AnimPoseEntry* input,
               bool additive, int32_t depth);
  bool Next(AnimPoseCommand& command);
  AnimPoseEntry* Temporary(int32_t depth, int32_t slot, size_t count);
  // The output entry each layer bone came from, per nesting level.
  int32_t* Remembered(int32_t depth, size_t count);
  void Sample(std::span<const int32_t> bones, AnimPoseEntry* output, const Animation* animation,
              float time, bool additive) const;
  void Reference(std::span<const int32_t> bones, AnimPoseEntry* output) const;

  const uint8_t* commands_ = nullptr;
  size_t commandCount_ = 0;
  size_t cursor_ = 0;
  bool stopped_ = false;
  const AnimPoseSkeleton* skeleton_ = nullptr;
  std::span<AnimPoseEntry> evaluation_;
  // Two temporary poses per nesting level, kept between runs.
  std::vector<std::vector<AnimPoseEntry>> temporaries_;
  std::vector<std::vector<int32_t>> remembered_;
};

}  // namespace zrn
