// What the engine asks a character for its animated model: a level
// animated into a context (with the collision shape of the current move on
// the geometry level), one bone's transform, one point, a point of an
// attached entity, the bounding sphere, and the body's turn.

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "animation/anim_core.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_pose_program.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/math/quaternion.h"
#include "entities/inventory_location.h"
#include "game/characters/man/character_anim_system.h"
#include "game/characters/man/man.h"
#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/moves/move_pose.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/skeleton.h"

namespace {

// The capsules of a move write into the context's copy of the geometry
// level: moved vertices and the components' enable flags.
class ManCapsuleContext final : public CapsuleTarget {
 public:
  ManCapsuleContext(AnimationContext& context, const Shape& level, int32_t componentCount)
      : context_(context), level_(level), componentCount_(componentCount) {}

  void SetAnimatedVertex(int32_t vertex, const Vector3& position) override {
    // The copy comes first, as the bounds check and the write both need the context's own
    // positions; the shared shape is left untouched.
    context_.CopyVertices(level_);
    if (vertex >= 0 && vertex < context_.positions.Size()) context_.positions[vertex] = position;
  }
  void SetComponentEnabled(int32_t component, bool enabled) override {
    if (component < 0 || component >= componentCount_) return;
    context_.KeepComponentFlags(componentCount_);
    context_.componentEnabled[component] = enabled ? 1 : 0;
  }

 private:
  AnimationContext& context_;
  const Shape& level_;
  int32_t componentCount_;
};

Matrix4 PoseEntryMatrix(const zrn::AnimPoseEntry& entry) {
  Matrix4 matrix;
  matrix.SetFromQuaternionAndPosition(
      Quaternion(entry.rotation[0], entry.rotation[1], entry.rotation[2], entry.rotation[3]),
      Vector3(entry.position[0], entry.position[1], entry.position[2]));
  return matrix;
}

Matrix4 InverseOf(const Matrix4& matrix) {
  Matrix4 inverse;
  inverse.SetInvertScaled(matrix);
  return inverse;
}

// The weight of a skeleton bone in a sorted weight set; 0 when absent.
float BoneWeightIn(const BlendAnimSelections* set, int32_t bone) {
  if (set == nullptr || bone < 0) return 0.0f;
  const BlendAnimInfo* const begin = set->Data();
  const BlendAnimInfo* const end = begin + set->Size();
  // The search needs the set sorted by bone. It stops at the first bone not below the one asked
  // for: in 2, 5, 9 a search for 6 stops at 9 and the weight is 0.
  const BlendAnimInfo* const found =
      std::lower_bound(begin, end, bone, [](const BlendAnimInfo& info, int32_t b) { return info.bone < b; });
  return found != end && found->bone == bone ? found->weight : 0.0f;
}

// The point's weight in a set: each of its bones' share times that bone's
// weight in the set.
float PointWeightIn(const BlendAnimSelections* set, const VertexBoneWeights* weights,
                    const SkeletalLevelBones* bones) {
  if (set == nullptr || weights == nullptr || bones == nullptr) return 0.0f;
  float weight = 0.0f;
  // The bytes come in pairs of entry and share, of which at most four are read, with 255 as a full
  // share. Shares of 153 and 102 on bones weighing 1 and 0.5 give 0.6 + 0.2 = 0.8.
  for (int32_t i = 0; i < weights->count && i < 4; ++i) {
    const uint8_t entry = weights->pairs[2 * i];
    if (entry == 255) continue;
    weight += (weights->pairs[2 * i + 1] / 255.0f) * BoneWeightIn(set, bones->SkeletonBoneOfEntry(entry));
  }
  return weight;
}

int32_t SkeletonParentOf(const Skeleton& skeleton, int32_t bone) {
  const Ref<SkeletonSource>& source = skeleton.GetSource();
  return source ? source->ParentIndex(bone) : -1;
}

Vector3 RestPositionOf(const Skeleton& skeleton, int32_t bone) {
  const AutoArray<Vector3>& pivots = skeleton.Pivots();
  return bone >= 0 && bone < pivots.Size() ? pivots[bone] : Vector3();
}

// Holds a level locked for the life of the scope.
class LockedModelLevel {
 public:
  // Weights, bones and positions read from a view's level are used while such an object lives, and
  // the destructor unlocks on every return path. AnimatePointIn calls AdjustPoint with its own
  // lock held, so locks on a level must nest.
  LockedModelLevel(AnimatedModelView& view, int32_t level) : view_(view), level_(level) { view_.LockLevel(level_); }
  ~LockedModelLevel() { view_.UnlockLevel(level_); }
  LockedModelLevel(const LockedModelLevel&) = delete;
  LockedModelLevel& operator=(const LockedModelLevel&) = delete;

 private:
  AnimatedModelView& view_;
  int32_t level_;
};

}  // namespace

void Man::ExtendBoundingSphere(int32_t level, Vector3& centre, float& radius, const ObjectVisualState& state,
                               float scale) const {
  // The body reaches about as far as it is tall, whatever its model.
  centre = state.Position();
  radius = 2.0f * scale;
}

// The adjustment is multiplied from the left, so later calls act on the result of earlier ones.
// The blend is linear: a 90 degree turn at weight 0.5 takes a point at distance 1 from the axis
// round by 45 degrees but in to about 0.71. A weight of 0 or less changes nothing, and a weight
// above 1 is not limited.
void Man::ApplyWeightedTransform(Matrix4& transform, const Matrix4& adjustment, float weight) {
  if (weight <= 0.0f) return;
  // Blended with the identity by the weight, then applied in model space.
  // The server poses every nearby character each frame: the blend is
  // written out rather than built from matrix sums.
  const float keep = 1.0f - weight;
  Matrix4 blended;
  for (int i = 0; i < 9; ++i) blended.orientation.m[i] = adjustment.orientation.m[i] * weight;
  blended.orientation.m[0] += keep;
  blended.orientation.m[4] += keep;
  blended.orientation.m[8] += keep;
  blended.position = adjustment.position * weight;
  transform = blended * transform;
}

// The path depends on the level: the geometry level is for collision and takes the move's
// capsules, a shape of one vertex is animated as a point, and the rest goes to AnimateLevel. A
// shadow pass sends even the first two there.
void Man::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const ProfilerScope scope("manAn", "Man::Animate");
  LODShape* const model = GetShape();
  if (model == nullptr) {
    Person::Animate(context, level, shadowPass, parent);
    return;
  }
  const ManVisualState& state = ManState();
  if (level == model->geometryLevel && !shadowPass) {
    AnimateGeometryLevel(context, *model, state);
    return;
  }
  const Shape* const shape = model->LevelShape(level);
  if (!shadowPass && shape != nullptr && shape->VertexCount() == 1) {
    context.CopyVertices(*shape);
    if (context.positions.Size() > 0) context.positions[0] = AnimatePointIn(state, level, 0);
    return;
  }
  AnimateLevel(context, level, shadowPass, parent);
}

// Animating this level also changes the character: safeCollisionActive can be set here and is read
// on the next call. The steps build on each other: capsules place the vertices, the legs' turn
// moves them, and the components are recalculated from the outcome.
void Man::AnimateGeometryLevel(AnimationContext& context, LODShape& model, const ManVisualState& state) {
  const int32_t level = model.geometryLevel;
  const Shape* const shape = model.LevelShape(level);
  const ConvexComponents* const components = model.GetConvexComponents(level);
  if (shape == nullptr) return;
  const int32_t componentCount = components != nullptr ? components->Size() : 0;
  context.InitConvexComponents(*shape, components, true);
  const MoveInfoMan* const move = ResolvedMove(state.movesState.primary.move);
  if (move == nullptr) {
    // No move, no shape: the body collides with nothing.
    context.KeepComponentFlags(componentCount);
    std::fill_n(context.componentEnabled.Data(), componentCount, static_cast<uint8_t>(0));
    return;
  }
  const ManType& type = Type();
  ManCapsuleContext target(context, *shape, componentCount);
  // The ordinary shape sets safeCollisionActive, the safe one leaves it alone. Once on, the safe
  // shape therefore stays until the flag is changed elsewhere, safeCollisionEnabled goes off or a
  // move has no safe shape.
  if (safeCollisionEnabled && safeCollisionActive && move->collisionShapeSafe) {
    move->UpdateCollision(target, type.collisionVertexIndex, type.collisionComponentIndex, true);
  } else {
    safeCollisionActive = move->UpdateCollision(target, type.collisionVertexIndex, type.collisionComponentIndex, false);
  }
  const Matrix3& legs = state.legsTransform.orientation;
  for (const int32_t index : type.mainComponentIndex) {
    // Components the move has disabled are skipped, so this check must follow UpdateCollision.
    if (components == nullptr || index < 0 || index >= componentCount || !context.ComponentEnabled(index)) continue;
    context.CopyVertices(*shape);
    const IndexSelection& vertices = (*components)[index]->vertices;
    for (int32_t i = 0; i < vertices.Size(); ++i) {
      const int32_t vertex = vertices[i];
      if (vertex >= 0 && vertex < context.positions.Size()) context.positions[vertex] = legs * context.positions[vertex];
    }
  }
  if (components != nullptr) {
    // The planes derive from the vertices, so moved vertices make them stale; they are invalidated
    // before the components are computed again.
    if (context.positionsCopied) context.InvalidatePlanes(*shape);
    context.RecalculateConvexComponents(*shape, *components);
  }
  context.geometryChanged = true;
  context.componentsCopiedOff = true;
}

Matrix4 Man::GetBoneTransform(int32_t level, int32_t bone) const {
  Matrix4 transform = kIdentityMatrix4;
  AnimateBoneMatrix(transform, ManState(), level, bone);
  return transform;
}

// transform is read and written: the bone's animation is applied on top of what the caller passes.
// An animation graph replaces moves and adjustments altogether; otherwise the moves come first,
// then either the adjustments or the ragdoll.
void Man::AnimateBoneMatrix(Matrix4& transform, const ManVisualState& state, int32_t level, int32_t bone) const {
  LODShape* const model = GetShape();
  const Skeleton* const skeleton = model != nullptr ? model->skeleton.Get() : nullptr;
  if (animGraphInstance) {
    if (bone >= 0 && skeleton != nullptr) AnimateGraphBoneMatrix(transform, state, skeleton->GetBoneName(bone));
    return;
  }
  const ManType& type = Type();
  if (bone >= 0 && type.moveType) {
    AnimationBlendLists lists;
    PrepareMovesAnimation(state, lists);
    Matrix4 animated = kIdentityMatrix4;
    GetAnimatedBoneMatrix(lists, *type.moveType, animated, bone);
    transform = animated * transform;
  }
  if (bone < 0) return;
  if (!ragdollActive) {
    ApplyBoneAdjustments(transform, state, bone);
    return;
  }
  // An active ragdoll without matrices leaves the bone as the moves placed it, without
  // adjustments.
  if (ragdollBoneMatrices == nullptr || ragdollBoneCount == 0 || skeleton == nullptr) return;
  const int32_t body = FindRagdollBone(bone);
  // An assignment, not a product: the ragdoll's body discards both the moves and the caller's
  // matrix. The body may belong to an ancestor, which ragdollBoneIndices then names.
  transform = ragdollBoneMatrices[body];
  const int32_t owner = ragdollBoneIndices != nullptr ? ragdollBoneIndices[body] : bone;
  if (owner != bone) transform.position += RestPositionOf(*skeleton, bone) - RestPositionOf(*skeleton, owner);
}

// Applies the inverse of the bone's reference chain, then its posed chain. For a root R and child
// C the result is R' * C' * inverse(R * C) * transform, with the primes for the pose. Where the
// pose equals the reference the two cancel and transform is unchanged. A bone that the graph lacks
// leaves it alone too.
void Man::AnimateGraphBoneMatrix(Matrix4& transform, const ManVisualState& state, const RString& boneName) const {
  const ManType& type = Type();
  if (!type.animGraph) return;
  const zrn::AnimPoseSkeleton skeleton = type.animGraph->PoseSkeleton();
  const zrn::AnimCore* const core = zrn::AnimCore::Current();
  if (core == nullptr) return;
  int32_t graphBone = -1;
  for (size_t i = 0; i < skeleton.bones.size(); ++i) {
    // The animation system keeps its bone names in lower case.
    const char* const name = core->System().GetBoneName(skeleton.bones[i]);
    if (name != nullptr && strcasecmp(name, boneName.CStr()) == 0) {
      graphBone = static_cast<int32_t>(i);
      break;
    }
  }
  if (graphBone < 0) return;
  // Decoding the delivered pose is the state's lazy cache of it.
  const_cast<ManVisualState&>(state).PreparePose();
  const auto parentOf = [&](int32_t bone) {
    return bone < static_cast<int32_t>(skeleton.parents.size()) ? skeleton.parents[bone] : -1;
  };
  // A parent table that loops is walked at most once per bone.
  const int32_t maxSteps = static_cast<int32_t>(skeleton.bones.size());
  Matrix4 bind = kIdentityMatrix4;
  int32_t steps = 0;
  // Walking from the bone up, the parents are multiplied on the left, which yields the product in
  // order from root to bone.
  for (int32_t bone = graphBone; bone >= 0 && steps <= maxSteps; bone = parentOf(bone), ++steps) {
    if (bone < static_cast<int32_t>(skeleton.reference.size())) bind = PoseEntryMatrix(skeleton.reference[bone]) * bind;
  }
  transform = InverseOf(bind) * transform;
  steps = 0;
  for (int32_t bone = graphBone; bone >= 0 && steps <= maxSteps; bone = parentOf(bone), ++steps) {
    if (bone < static_cast<int32_t>(state.poseBones.size()))
      transform = PoseEntryMatrix(state.poseBones[bone]) * transform;
  }
}

// The order matters, as an adjustment acts on the outcome of those before it, and the legs' turn
// comes last so that it carries the rest along. The legs have no identity flag and depend on their
// weight alone. scratch is lent to one weight request after another, so a set is used before the
// next one is asked for.
void Man::ApplyBoneAdjustments(Matrix4& transform, const ManVisualState& state, int32_t bone) const {
  BlendAnimSelections scratch;
  const auto weightOf = [&](const BlendAnimSelections* set) { return BoneWeightIn(set, bone); };
  if (!state.aimAdjustments.HeadIdentity()) ApplyWeightedTransform(transform, state.aimAdjustments.Head(), weightOf(GetHeadWeights(state, scratch)));
  if (!state.leanIdentity)
    ApplyWeightedTransform(transform, state.leanTransform, weightOf(GetLeaningWeights(state, scratch)));
  // The vehicle's sway uses the leaning weights. It is tied to being in a vehicle, so an offset
  // left in the state does not move a character on foot.
  if (UnitInVehicle() && !state.inertiaIdentity)
    ApplyWeightedTransform(transform, state.inertiaTransform, weightOf(GetLeaningWeights(state, scratch)));
  if (!state.aimAdjustments.AimIdentity()) {
    ApplyWeightedTransform(transform, state.aimAdjustments.Aim(), weightOf(GetAimingWeights(state, scratch)));
    ApplyWeightedTransform(transform, state.aimAdjustments.AimBody(), weightOf(GetAimingBodyWeights(state, scratch)));
  }
  if (!state.shakeBodyIdentity)
    ApplyWeightedTransform(transform, state.shakeBodyTransform, weightOf(GetShakeBodyWeights(state, scratch)));
  if (!state.shakeHandsIdentity)
    ApplyWeightedTransform(transform, state.shakeHandsTransform, weightOf(GetShakeHandsWeights(state, scratch)));
  ApplyWeightedTransform(transform, state.legsTransform, weightOf(GetLegsWeights(state, scratch)));
}

// Finds the body of the bone itself or of its nearest ancestor with one: if just the forearm above
// a hand has body 7, the hand gets 7. The fallback is body 0, also when there are no bodies, so
// callers check ragdollBoneCount before they index with it.
int32_t Man::FindRagdollBone(int32_t bone) const {
  if (ragdollBoneIndices == nullptr) return 0;
  const LODShape* const model = GetShape();
  const Skeleton* const skeleton = model != nullptr ? model->skeleton.Get() : nullptr;
  // The parent chain is walked at most once per skeleton bone, so a
  // damaged parent table cannot hold it.
  const int32_t maxSteps = skeleton != nullptr ? skeleton->BoneCount() : 1;
  int32_t steps = 0;
  for (int32_t b = bone; b >= 0 && steps <= maxSteps; ++steps) {
    for (uint32_t body = 0; body < ragdollBoneCount; ++body) {
      if (ragdollBoneIndices[body] == b) return static_cast<int32_t>(body);
    }
    if (skeleton == nullptr) break;
    b = SkeletonParentOf(*skeleton, b);
  }
  return 0;
}

Vector3 Man::AnimatePoint(int32_t level, int32_t point) const { return AnimatePointIn(ManState(), level, point); }

// Without a ragdoll the point follows the blended moves and then the adjustments. With one it
// rigidly follows the body found for its strongest bone, starting from the rest position, and
// takes no adjustments.
Vector3 Man::AnimatePointIn(const ManVisualState& state, int32_t level, int32_t point) const {
  LODShape* const model = GetShape();
  const ManType& type = Type();
  if (model == nullptr || !type.moveType) return Person::AnimatePoint(level, point);
  AnimatedModelView& view = model->AnimatedView();
  AnimationBlendLists lists;
  PrepareMovesAnimation(state, lists);
  if (!ragdollActive) {
    return AdjustPoint(state, GetAnimatedPoint(lists, *type.moveType, view, level, point), level, point);
  }
  if (point < 0) return AdjustPoint(state, Vector3(), level, point);
  const LockedModelLevel locked(view, level);
  const VertexBoneWeights* const weights = view.PointWeights(level, point);
  const Vector3 rest = view.PointPosition(level, point);
  const bool noLayers = lists.plain.Size() == 0 && lists.masked.Size() == 0;
  // start serves just the case in which no ragdoll body can carry the point: a point without
  // weights, or moves without layers, stays at rest, and otherwise it is zero.
  const Vector3 start = weights == nullptr || weights->count == 0 || noLayers ? rest : Vector3();
  const SkeletalLevelBones* const bones = view.LevelBones(level);
  // The bone with the largest share; the earlier one on a tie. Entry 255
  // is no bone: holding the largest share, it leaves the point without one.
  int32_t dominantEntry = 255;
  float largest = -1.0f;
  for (int32_t i = 0; weights != nullptr && i < weights->count && i < 4; ++i) {
    const float share = weights->pairs[2 * i + 1] / 255.0f;
    if (share > largest) {
      largest = share;
      dominantEntry = weights->pairs[2 * i];
    }
  }
  const int32_t dominant = dominantEntry != 255 && bones != nullptr ? bones->SkeletonBoneOfEntry(dominantEntry) : -1;
  if (dominant < 0 || ragdollBoneMatrices == nullptr || ragdollBoneCount == 0) {
    return AdjustPoint(state, start, level, point);
  }
  return ragdollBoneMatrices[FindRagdollBone(dominant)].TransformPoint(rest);
}

// Blends the primary move alone and does not look at the ragdoll, so the result can differ from
// AnimatePointIn while moves are changing.
Vector3 Man::AnimatePointPrimary(const ManVisualState& state, int32_t level, int32_t point) const {
  LODShape* const model = GetShape();
  const ManType& type = Type();
  if (model == nullptr || !type.moveType) return Person::AnimatePoint(level, point);
  AnimationBlendLists lists;
  ApplyPrimaryAnimation(state, lists);
  return AdjustPoint(state, GetAnimatedPoint(lists, *type.moveType, model->AnimatedView(), level, point), level,
                     point);
}

// Does for a point what ApplyBoneAdjustments does for a bone, with the weight summed over the
// point's bones. Turns about an axis point are left out for a type without that point. A negative
// point has no weights, so it comes back unchanged.
Vector3 Man::AdjustPoint(const ManVisualState& state, const Vector3& in, int32_t level, int32_t point) const {
  LODShape* const model = GetShape();
  if (model == nullptr) return in;
  AnimatedModelView& view = model->AnimatedView();
  const LockedModelLevel locked(view, level);
  const VertexBoneWeights* const weights = point >= 0 ? view.PointWeights(level, point) : nullptr;
  const SkeletalLevelBones* const bones = view.LevelBones(level);
  const ManType& type = Type();
  BlendAnimSelections scratch;
  Vector3 out = in;
  const auto apply = [&](const Matrix4& adjustment, const BlendAnimSelections* set) {
    const float weight = PointWeightIn(set, weights, bones);
    if (weight <= 0.0f) return;
    Matrix4 moved = kIdentityMatrix4;
    // Starting from the identity makes moved the blended adjustment itself, so points and bones
    // share one blending rule.
    ApplyWeightedTransform(moved, adjustment, weight);
    out = moved.TransformPoint(out);
  };
  if (type.headAxisPointIndex >= 0 && !state.aimAdjustments.HeadIdentity()) apply(state.aimAdjustments.Head(), GetHeadWeights(state, scratch));
  if (type.leaningAxisPointIndex >= 0 && !state.leanIdentity)
    apply(state.leanTransform, GetLeaningWeights(state, scratch));
  if (UnitInVehicle() && type.leaningAxisPointIndex >= 0 && !state.inertiaIdentity)
    apply(state.inertiaTransform, GetLeaningWeights(state, scratch));
  if (type.aimingAxisPointIndex >= 0 && !state.aimAdjustments.AimIdentity()) {
    // A point takes the body's aim first, the reverse of a bone.
    apply(state.aimAdjustments.AimBody(), GetAimingBodyWeights(state, scratch));
    apply(state.aimAdjustments.Aim(), GetAimingWeights(state, scratch));
  }
  if (!state.shakeBodyIdentity) apply(state.shakeBodyTransform, GetShakeBodyWeights(state, scratch));
  if (!state.shakeHandsIdentity) apply(state.shakeHandsTransform, GetShakeHandsWeights(state, scratch));
  apply(state.legsTransform, GetLegsWeights(state, scratch));
  return out;
}

// Every case that does not apply returns the point as it came, so the caller cannot tell a failed
// lookup from a proxy that moves nothing.
Vector3 Man::TransformAttachedPoint(const Entity* attached, const Vector3& in) const {
  const LODShape* const model = GetShape();
  const auto* const item = dynamic_cast<const EntityAI*>(attached);
  if (model == nullptr || model->memoryLevel < 0 || item == nullptr) return in;
  const InventoryLocation& location = item->CurrentLocation();
  if (!location.IsValid() || location.type != InventoryPlace::kAttachment || HasEntityInHands(item)) return in;
  Matrix4 proxy;
  if (!AttachmentProxyTransform(location.slot, ManState(), proxy)) return in;
  return proxy.TransformPoint(in);
}

void Man::TurnBody(ManVisualState& state, float angle) const {
  if (OverridesBodyTurn() || std::fabs(angle) <= 0.000001f) return;
  Matrix3 turn;
  turn.SetRotationY(angle);
  // Turning about Y keeps the height of the direction. Rebuilding the orientation from it with the
  // world's up removes roll, and rounding errors in the axes do not build up over many turns.
  const Vector3 direction = turn * state.Orientation().Direction();
  Matrix3 orientation;
  orientation.SetDirectionAndUp(direction, Vector3(0.0f, 1.0f, 0.0f));
  state.SetOrientation(orientation);
}
