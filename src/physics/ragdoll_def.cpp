/*
 * Turns a flat list of string tokens into ragdoll definitions that the bullet manager owns. The
 * tokens give only the structure; the values come from tables read front to back, so the order of
 * the tokens and the order of the rows must agree. LoadRagdolls empties the manager's definitions
 * and calls ParseRagdollTokens, whose RagdollTokenReader adds a definition through AddRagdollDef
 * and fills in its bones, joints and geometries. FindRagdollDef then looks it up by name, ignoring
 * case. The physics materials must be in the manager before loading, because a geometry whose
 * material is not found ends the parse.
 */
#include "src/physics/ragdoll_def.h"

#include <cctype>
#include <cstring>
#include <string>

#include "src/physics/bullet_manager.h"

namespace zrn {
namespace {

// Shared by all the geometry rows. If the manager has no material of this name, the first geometry
// token fails, and the definition is left with its bones and joints but no geometries.
constexpr const char* kFlesh = "material/ragdollflesh";

// Rows stand in the order of the bone tokens, so inserting a bone means adding its row at the same
// place. The weights are relative: those marked true add up to 1.965, not 1. The hands are marked
// false and carry no weight.
constexpr RagdollBoneRow kHumanoidBones[] = {
    {"pelvis", true, 0.4f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    {"spine3", true, 0.4f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.235133f, -0.030112f}},
    {"head", true, 0.025f, {0.0f, 0.0f, -2.159476f}, {0.0f, 0.62f, 0.000001f}},
    {"leftarm", true, 0.07f, {0.003491f, 0.237363f, -0.871958f}, {-0.16f, 0.429999f, -0.01f}},
    {"leftforearm", true, 0.1f, {0.003491f, -0.018326f, -0.871086f}, {-0.375814f, 0.248682f, -0.078178f}},
    {"lefthand", false, 0.0f, {0.004538f, 0.012741f, -0.809825f}, {-0.586174f, 0.071628f, -0.073147f}},
    {"rightarm", true, 0.07f, {-3.138073f, -0.237363f, -3.067737f}, {0.16f, 0.43f, -0.01f}},
    {"rightforearm", true, 0.1f, {-3.138073f, 0.018326f, -3.067912f}, {0.375813f, 0.248681f, -0.078179f}},
    {"righthand", false, 0.0f, {-3.137026f, -0.012741f, -3.141389f}, {0.586173f, 0.071626f, -0.073148f}},
    {"leftupleg", true, 0.2f, {0.0f, 0.020595f, -2.501383f}, {-0.103f, -0.08f, 0.0f}},
    {"leftleg", true, 0.15f, {0.0f, 0.19181f, -0.073827f}, {-0.133937f, -0.498769f, -0.008663f}},
    {"leftfoot", true, 0.05f, {-0.002618f, 0.003491f, -0.073827f}, {-0.163228f, -0.895263f, -0.085864f}},
    {"rightupleg", true, 0.2f, {3.141564f, -0.020595f, -0.640006f}, {0.103f, -0.08f, 0.0f}},
    {"rightleg", true, 0.15f, {3.141564f, -0.19181f, -1.570782f}, {0.133937f, -0.498769f, -0.008663f}},
    {"rightfoot", true, 0.05f, {3.138946f, -0.003491f, -1.570782f}, {0.163228f, -0.895263f, -0.085862f}},
};

// Taken in token order by spine3, leftarm, rightarm, leftupleg and rightupleg. A right-hand row is
// its left one with the x of the axis negated.
constexpr RagdollJointRow kHumanoidBallJoints[] = {
    {{0.0f, 1.0f, 0.0f}, 50, 50, 0.2f},    {{1.0f, -0.3f, 1.0f}, 110, 30, 0.2f},
    {{-1.0f, -0.3f, 1.0f}, 110, 30, 0.2f}, {{0.1f, -1.0f, 1.0f}, 55, 10, 0.2f},
    {{-0.1f, -1.0f, 1.0f}, 55, 10, 0.2f},
};

// Taken in token order by leftforearm, rightforearm, leftleg and rightleg.
constexpr RagdollJointRow kHumanoidHingeJoints[] = {
    {{1.0f, -1.0f, 0.0f}, 5, 110, 0.2f},
    {{1.0f, 1.0f, 0.0f}, 5, 110, 0.2f},
    {{1.0f, 0.0f, 0.0f}, -120, 0, 0.2f},
    {{1.0f, 0.0f, 0.0f}, -120, 0, 0.2f},
};

constexpr RagdollGeometryRow kHumanoidGeometries[] = {
    {"pelvis", "spine3", 0.15625f, kFlesh},          {"spine3", "head", 0.203125f, kFlesh},
    {"leftarm", "leftforearm", 0.0625f, kFlesh},     {"leftforearm", "lefthand", 0.0625f, kFlesh},
    {"rightarm", "rightforearm", 0.0625f, kFlesh},   {"rightforearm", "righthand", 0.0625f, kFlesh},
    {"leftupleg", "leftleg", 0.09375f, kFlesh},      {"rightupleg", "rightleg", 0.078125f, kFlesh},
    {"leftleg", "leftfoot", 0.09375f, kFlesh},       {"rightleg", "rightfoot", 0.078125f, kFlesh},
};

// No token refers to it; the table is kept with the others.
constexpr RagdollAddedBoneRow kHumanoidAddedBones[] = {{"HeadTerm", {0.0f, 0.0f, 6.0f}, 0.0f}};

// A brace after a bone opens that bone's block: a joint inside it belongs to that bone, and a bone
// inside it is its child. The head, hands and feet open no block and so get no joint entry. The
// geometries come last because both of their bones must already have been read.
constexpr const char* kHumanoidTokens[] = {
    "ragdoll", "{",
      "bone", "{",  // pelvis
        "bone", "{",  // spine3
          "balljoint",
          "bone",  // head
          "bone", "{",  // leftarm
            "balljoint",
            "bone", "{",  // leftforearm
              "hingejoint",
              "bone",  // lefthand
            "}",
          "}",
          "bone", "{",  // rightarm
            "balljoint",
            "bone", "{",  // rightforearm
              "hingejoint",
              "bone",  // righthand
            "}",
          "}",
        "}",
        "bone", "{",  // leftupleg
          "balljoint",
          "bone", "{",  // leftleg
            "hingejoint",
            "bone",  // leftfoot
          "}",
        "}",
        "bone", "{",  // rightupleg
          "balljoint",
          "bone", "{",  // rightleg
            "hingejoint",
            "bone",  // rightfoot
          "}",
        "}",
      "}",
      "geometry", "geometry", "geometry", "geometry", "geometry",
      "geometry", "geometry", "geometry", "geometry", "geometry",
    "}",
};
static_assert(std::size(kHumanoidTokens) == 57);

const RagdollTables kHumanoidTables{kHumanoidBones, kHumanoidGeometries, kHumanoidHingeJoints, kHumanoidBallJoints,
                                    kHumanoidAddedBones};

// The walk over the tokens: nesting depth, the bone name open at each depth
// and a read position in each table.
class RagdollTokenReader {
 public:
  RagdollTokenReader(BulletManager& manager, const char* name, const RagdollTables& tables)
      : manager_(manager), name_(name), tables_(tables) {}

  bool Read(std::span<const char* const> tokens) {
    for (const char* token : tokens) {
      if (token == nullptr || !Accept(token)) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kMaxDepth = 64;

  bool Accept(const char* token) {
    if (std::strcmp(token, "ragdoll") == 0) {
      // Definitions do not nest; the last one must have closed its outer brace first.
      if (open_ != nullptr) return false;
      open_ = &manager_.AddRagdollDef(name_);
      depth_ = 0;
      names_[0] = nullptr;
      return true;
    }
    if (open_ == nullptr) return false;
    if (std::strcmp(token, "{") == 0) {
      // The deepest level is 63, the last index of names_.
      if (depth_ + 1 >= kMaxDepth) return false;
      // Clears the name left by an earlier sibling block. When rightarm's block opens, slot 4
      // still holds leftforearm from the left side.
      names_[++depth_] = nullptr;
      return true;
    }
    if (std::strcmp(token, "}") == 0) {
      if (depth_ == 0) return false;
      // Closing the outer brace ends the definition, after which only another ragdoll token is
      // accepted.
      if (--depth_ == 0) open_ = nullptr;
      return true;
    }
    if (std::strcmp(token, "bone") == 0) return Bone();
    if (std::strcmp(token, "geometry") == 0) return Geometry();
    // The tokens below look at the bone one level up. At depth 1 that slot is the null names_[0],
    // and at depth 0 the index would wrap around, so they need a block inside a block.
    if (depth_ < 2) return false;
    if (std::strcmp(token, "addbone") == 0) return AddedBone();
    if (std::strcmp(token, "hingejoint") == 0) return Joint(RagdollJointKind::kHinge, tables_.hingeJoints, hinges_);
    if (std::strcmp(token, "balljoint") == 0) return Joint(RagdollJointKind::kBall, tables_.ballJoints, balls_);
    if (std::strcmp(token, "fixedjoint") == 0) {
      RagdollJointDef joint;
      joint.kind = RagdollJointKind::kFixed;
      // A fixed joint takes no table row; its axis, limits and softness keep their defaults.
      joint.bone = names_[depth_ - 1];
      open_->joints.push_back(joint);
      return true;
    }
    return false;
  }

  // The bone whose block encloses the current one. With leftforearm read at depth 4, names_[3] is
  // leftarm; pelvis at depth 1 finds null and becomes the root.
  const char* Parent() const { return depth_ > 0 ? names_[depth_ - 1] : nullptr; }

  bool Bone() {
    if (bones_ >= tables_.bones.size()) return false;
    const RagdollBoneRow& row = tables_.bones[bones_++];
    RagdollBoneDef bone;
    // Only the pointer is kept, so the strings in the tables must outlive the definition; the
    // built-in ones are literals.
    bone.name = row.name;
    bone.parent = Parent();
    bone.hasWeight = row.hasWeight;
    bone.weight = row.weight;
    bone.restRotation.SetFromYawPitchRoll(row.angles[0], row.angles[1], row.angles[2]);
    bone.restPosition = row.position;
    // Replaces the previous sibling at this depth, so a block opened next belongs to this bone.
    names_[depth_] = row.name;
    open_->bones.push_back(bone);
    return true;
  }

  // Works like Bone but gives an offset in place of a rest pose and leaves hasWeight false,
  // whatever weight the row holds.
  bool AddedBone() {
    if (addedBones_ >= tables_.addedBones.size()) return false;
    const RagdollAddedBoneRow& row = tables_.addedBones[addedBones_++];
    RagdollBoneDef bone;
    bone.name = row.name;
    bone.parent = Parent();
    bone.added = true;
    bone.offset = row.offset;
    bone.weight = row.weight;
    names_[depth_] = row.name;
    open_->bones.push_back(bone);
    return true;
  }

  bool Geometry() {
    if (geometries_ >= tables_.geometries.size()) return false;
    const RagdollGeometryRow& row = tables_.geometries[geometries_++];
    // Looks only among the bones read so far in this definition, so a geometry placed ahead of its
    // bones is refused.
    if (open_->FindBone(row.firstBone) == nullptr || open_->FindBone(row.secondBone) == nullptr) return false;
    PhysicsMaterial* const material = manager_.FindMaterial(row.material);
    if (material == nullptr) return false;
    RagdollGeometryDef geometry;
    geometry.firstBone = row.firstBone;
    geometry.secondBone = row.secondBone;
    geometry.radius = row.radius;
    // Must come before the Release below: the definition takes its reference while the finding's
    // one still keeps the material alive.
    geometry.material = material;
    // The finding's own reference; the definition holds its own.
    material->Release();
    open_->geometries.push_back(std::move(geometry));
    return true;
  }

  // Serves both hinges and balls. The caller passes the table with its own read position, which is
  // advanced here, so the two kinds can be mixed freely in the tokens.
  bool Joint(RagdollJointKind kind, std::span<const RagdollJointRow> table, size_t& next) {
    if (next >= table.size()) return false;
    const RagdollJointRow& row = table[next++];
    RagdollJointDef joint;
    joint.kind = kind;
    // The joint token stands inside the bone's block, so its bone is one level up: the first
    // balljoint is read at depth 3 and takes names_[2], spine3.
    joint.bone = names_[depth_ - 1];
    joint.axis = row.axis;
    joint.firstLimit = static_cast<float>(row.firstLimit);
    joint.secondLimit = static_cast<float>(row.secondLimit);
    joint.softness = row.softness;
    open_->joints.push_back(joint);
    return true;
  }

  BulletManager& manager_;
  const char* name_;
  const RagdollTables& tables_;
  RagdollDef* open_ = nullptr;
  size_t depth_ = 0;
  const char* names_[kMaxDepth] = {};
  // The read positions are not reset by a ragdoll token, so a second definition in the same list
  // goes on with the rows after those the first one used.
  size_t bones_ = 0;
  size_t geometries_ = 0;
  size_t hinges_ = 0;
  size_t balls_ = 0;
  size_t addedBones_ = 0;
};

std::string LowerCase(std::string_view name) {
  std::string lowered(name);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a signed char can hold.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace

const RagdollBoneDef* RagdollDef::FindBone(const char* boneName) const {
  if (boneName == nullptr) return nullptr;
  for (const RagdollBoneDef& bone : bones) {
    if (std::strcmp(bone.name, boneName) == 0) return &bone;
  }
  return nullptr;
}

bool BulletManager::LoadRagdolls(const char* /*fileName*/) {
  // The names go first because they map to bare pointers into ragdolls_. Do not keep a pointer
  // from FindRagdollDef across this call.
  ragdollNames_.clear();
  ragdolls_.clear();
  return ParseRagdollTokens(*this, kHumanoidRagdollName, HumanoidRagdollTokens(), HumanoidRagdollTables());
}

const RagdollDef* BulletManager::FindRagdollDef(std::string_view name) const {
  const auto found = ragdollNames_.find(LowerCase(name));
  return found != ragdollNames_.end() ? found->second : nullptr;
}

RagdollDef& BulletManager::AddRagdollDef(std::string_view name) {
  // Each definition has its own allocation, so the pointer in the name map and the returned
  // reference stay valid when ragdolls_ grows.
  ragdolls_.push_back(std::make_unique<RagdollDef>());
  RagdollDef& added = *ragdolls_.back();
  added.name = std::string(name);
  ragdollNames_.emplace(LowerCase(name), &added);
  return added;
}

std::span<const char* const> HumanoidRagdollTokens() { return kHumanoidTokens; }

const RagdollTables& HumanoidRagdollTables() { return kHumanoidTables; }

bool ParseRagdollTokens(BulletManager& manager, const char* name, std::span<const char* const> tokens,
                        const RagdollTables& tables) {
  RagdollTokenReader reader(manager, name, tables);
  return reader.Read(tokens);
}

}  // namespace zrn
