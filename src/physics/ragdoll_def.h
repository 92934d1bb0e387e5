#pragma once
// Ragdoll definitions: a subset of a skeleton (bones with their share of
// the mass and a rest pose), capsules between pairs of bones and the joints
// that tie each bone to its parent. They are read from a token list with
// tables of values compiled into the program; the only definition is the
// humanoid's.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "src/physics/physics_material.h"

namespace zrn {

class BulletManager;

struct RagdollBoneDef {
  const char* name = nullptr;
  // Null for the root.
  const char* parent = nullptr;
  // An added bone's position relative to its parent's rest position.
  Vector3 offset;
  // Not a bone of the skeleton.
  bool added = false;
  // The bone's share of the total mass.
  float weight = 0.0f;
  // Whether the weight takes part in the normalisation.
  bool hasWeight = false;
  // Used when the skeleton gives no rest pose.
  Matrix3 restRotation = kIdentityMatrix3;
  Vector3 restPosition;
};

struct RagdollGeometryDef {
  const char* firstBone = nullptr;
  const char* secondBone = nullptr;
  float radius = 0.0f;
  // Held, so that reloading the materials cannot leave it dangling.
  Ref<PhysicsMaterial> material;
};

enum class RagdollJointKind : int32_t { kBall = 1, kHinge = 2, kFixed = 3 };

struct RagdollJointDef {
  RagdollJointKind kind = RagdollJointKind::kFixed;
  // The joint ties this bone to its parent.
  const char* bone = nullptr;
  // A model-space direction in the rest pose, not normalised.
  Vector3 axis;
  // Degrees: swing and twist spans of a ball, low and high of a hinge.
  float firstLimit = 0.0f;
  float secondLimit = 0.0f;
  float softness = 0.0f;
};

struct RagdollDef {
  std::string name;
  std::vector<RagdollBoneDef> bones;
  std::vector<RagdollGeometryDef> geometries;
  std::vector<RagdollJointDef> joints;

  // The bone of that name (case-sensitive, as the tables write them), or null.
  const RagdollBoneDef* FindBone(const char* boneName) const;
};

// The rows the tokens consume, each table read in order.
struct RagdollBoneRow {
  const char* name;
  bool hasWeight;
  float weight;
  // Built into the rest rotation with Matrix3::SetFromYawPitchRoll.
  float angles[3];
  Vector3 position;
};
struct RagdollGeometryRow {
  const char* firstBone;
  const char* secondBone;
  float radius;
  const char* material;
};
struct RagdollJointRow {
  Vector3 axis;
  // Whole degrees.
  int32_t firstLimit;
  int32_t secondLimit;
  float softness;
};
struct RagdollAddedBoneRow {
  const char* name;
  Vector3 offset;
  float weight;
};
struct RagdollTables {
  std::span<const RagdollBoneRow> bones;
  std::span<const RagdollGeometryRow> geometries;
  std::span<const RagdollJointRow> hingeJoints;
  std::span<const RagdollJointRow> ballJoints;
  std::span<const RagdollAddedBoneRow> addedBones;
};

// The compiled-in humanoid: its 57 tokens and their tables.
inline constexpr const char* kHumanoidRagdollName = "humanoidtest";
std::span<const char* const> HumanoidRagdollTokens();
const RagdollTables& HumanoidRagdollTables();

// Reads definitions named name from the tokens into the manager; false at
// the first token the grammar refuses (what was read stays), or when a
// table runs out of rows.
bool ParseRagdollTokens(BulletManager& manager, const char* name, std::span<const char* const> tokens,
                        const RagdollTables& tables);

}  // namespace zrn
