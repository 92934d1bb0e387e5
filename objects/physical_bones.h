#pragma once
// The bones of a skinned model that move as rigid bodies on hinges (a
// house's doors, when doors are physical): which geometry components are
// theirs and where each bone's hinge lies. The object that has some answers
// them when its skeleton bodies are made; every other object has none.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class ConvexComponent;
class Shape;

// A hinge between a bone's body and the world, in model space.
struct BoneHinge {
  int32_t bone = -1;
  Vector3 pivot;
  Vector3 axis;
};

struct PhysicalBones {
  // Indices of the geometry level's convex components that belong to the
  // moving bones; only these are made when the set is not empty.
  std::vector<int32_t> components;
  // At most one hinge per bone: the first listed is the one made.
  std::vector<BoneHinge> hinges;

  const BoneHinge* HingeOf(int32_t bone) const {
    for (const BoneHinge& hinge : hinges) {
      if (hinge.bone == bone) return &hinge;
    }
    return nullptr;
  }
};

// Hinge limits the bodies are made with: from just below closed to half a
// turn open, soft, as a swinging door leaf.
namespace physical_bone_hinge {
inline constexpr float kLow = -0.001f;
inline constexpr float kHigh = 3.14159265f;
inline constexpr float kSoftness = 0.9f;
inline constexpr float kBias = 0.3f;
inline constexpr float kRelaxation = 1.0f;
}  // namespace physical_bone_hinge

// The skeleton bones that any point of the component is weighted to, each
// once, in the order first met; the level maps its bone bytes to the
// skeleton's bones.
std::vector<int32_t> ComponentSkeletonBones(const Shape& level, const ConvexComponent& component);
