#pragma once
// The parts of a human character on the animation graph that do not need
// the character itself: its controller box, the pairing of its model's
// proxy bones with graph bones, and the camera point its visual state
// keeps of a transform.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/human/human_type.h"

// The controller box of a shape's geometry box: its floor 0.4 above the
// feet and at least 0.4 high, so that a flat shape still gets a body.
gamelib::AnimPhysBox HumanControllerBox(const Vector3& minimum, const Vector3& maximum);

// Two units along the up axis and two against the direction from the
// transform's position.
Vector3 HumanCameraPoint(const Matrix4& transform);

// Model skeleton bone index and graph bone index of each attachment that
// resolved, in the type's order.
class HumanBoneAttachments {
 public:
  using BoneLookup = std::function<int32_t(std::string_view)>;

  // Pairs whose proxy bone the model lacks, or whose graph bone the
  // animation system lacks, are dropped.
  void Build(std::span<const HumanBoneAttachment> pairs, const BoneLookup& modelBone, const BoneLookup& graphBone);
  // The graph bone of the first attachment of the model bone, -1 for none.
  int32_t GraphBoneOf(int32_t modelBone) const;
  // The graph bone's transform into out; out untouched when the model bone
  // has no attachment.
  bool GetBoneTransform(gamelib::AnimPhysAgent& agent, int32_t modelBone, Matrix4& out) const;

  struct Pair {
    int32_t modelBone;
    int32_t graphBone;
  };
  const std::vector<Pair>& Pairs() const { return pairs_; }

 private:
  std::vector<Pair> pairs_;
};
