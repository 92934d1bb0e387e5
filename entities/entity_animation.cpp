// How an entity poses its model: the phases of its type's animation
// sources, the bones those animations move, the damage textures its hit
// points show, and the animated bounds of the type's bounding selection.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/animation_links.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_animator.h"
#include "entities/entity_type.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "network/messages/network_object.h"
#include "objects/engine_switches.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/ragdoll_def.h"

namespace {

// One shared instance, built on first use and kept for the rest of the run, so that HolderOf can
// return a reference to it.
const AnimationHolder& EmptyHolder() {
  static const AnimationHolder empty;
  return empty;
}

// A null type or a type without a holder gives the empty holder, so callers test
// animations.Empty() instead of a pointer.
const AnimationHolder& HolderOf(const EntityType* type) {
  const AnimationHolder* const holder = type != nullptr ? type->ModelAnimationHolder() : nullptr;
  return holder != nullptr ? *holder : EmptyHolder();
}

// A true result also tells the caller that the model and its skeletonSource are not null; callers
// dereference both on the strength of it.
bool HasSkeletonBones(const LODShape* model) {
  return model != nullptr && model->skeletonSource != nullptr && model->skeletonSource->BoneCount() > 0;
}

// A level may carry no bones of the model's skeleton (a house's roadway):
// it is not skinned.
bool LevelHasSkeleton(const LODShape& model, int32_t level) {
  const Shape* const shape = model.LevelShape(level);
  return shape != nullptr && !shape->subSkeletonToSkeleton.Empty();
}

bool HasDamageTextures(const EntityType* type) { return type != nullptr && type->GetWoundInfo() != nullptr; }

// Doors simulated as physics objects: a bone whose body moves on its own is
// posed by how far its body moved from where the bone stood when the bodies
// entered the world (the skeleton controller's bone matrix); the other bones
// stay at rest. False when the physics is no skeleton controller.
bool PoseBonesFromBodies(const zrn::PhysicsController* physics, const Shape& level, AutoArray<Matrix4>& matrices) {
  // The kind test has to come before the static_cast, which checks nothing itself.
  if (physics == nullptr || !physics->IsKindOf(&zrn::BulletSkeletonController::kTypeInfo)) return false;
  const auto& skeleton = static_cast<const zrn::BulletSkeletonController&>(*physics);
  // The last slot holds the geometry bound to no bone.
  const int32_t bones = skeleton.SlotCount() - 1;
  // One matrix for each bone slot of the level, not for each skeleton bone. If slot 2 of the level
  // maps to bone 7, matrices[2] is posed by body 7.
  matrices.Resize(level.subSkeletonToSkeleton.Size());
  for (int32_t i = 0; i < matrices.Size(); ++i) {
    matrices[i] = kIdentityMatrix4;
    const int32_t bone = level.subSkeletonToSkeleton[i];
    // With 13 controller slots, bones is 12, so bones 0 to 11 can have a body. A slot mapped
    // outside that range keeps the identity.
    if (bone < 0 || bone >= bones) continue;
    const zrn::BulletController* const body = skeleton.Child(bone);
    if (body == nullptr || !body->IsKindOf(&zrn::BulletDynamicController::kTypeInfo)) continue;
    Matrix4 fromRest;
    // The inverse takes a point from its rest place into the bone's frame, and the body's
    // transform brings it out at the present place. Without rotation, a bone resting at x = 2
    // whose body is at x = 5 gives a shift of 3; an unmoved body gives the identity.
    fromRest.SetInvertScaled(skeleton.BoneMatrix(bone));
    matrices[i] = body->GetTransform() * fromRest;
  }
  // True even if no body has moved: the bodies then decide the pose, and AnimateBones does not go
  // on to the animation sources.
  return true;
}

}  // namespace

// --- sources -----------------------------------------------------------------------------------

void Entity::ResetAnimationSources() {
  const EntityType* const type = GetEntityType();
  if (type == nullptr) return;
  for (const Ref<AnimationSource>& source : type->AnimationSources().Distinct()) source->ResetOnEntity(*this);
}

bool Entity::AnimateControllers(float deltaT, int32_t) {
  const EntityType* const type = GetEntityType();
  bool moved = false;
  if (type != nullptr) {
    moved = type->AnimateSourceBlocks(*this, deltaT);
    // The loop does not stop at the first source that moved, because every source here has to be
    // stepped by deltaT.
    for (const Ref<AnimationSource>& source : type->AnimationSources().SteppedOneByOne()) {
      if (source->Animate(*this, deltaT)) moved = true;
    }
  }
  // The general update carries the phases: without a mark for each step
  // the clients would keep the phase of the first one sent.
  if (moved) MarkNetworkDirty(NMCUpdateGeneric);
  // Has to follow the stepping, since the bounds are taken from points posed with the new phases.
  // It runs even when no source moved.
  UpdateAnimatedBounds();
  return moved;
}

float Entity::GetAnimationSourcePhase(const char* name) const {
  const EntityType* const type = GetEntityType();
  if (type == nullptr) return 0.0f;
  const AnimationSourceSet& sources = type->AnimationSources();
  const int32_t index = sources.FindByName(name);
  // FindByName gives an index into Distinct(), not an animation index. An unknown name reads as
  // phase 0, the same as a missing type.
  return index >= 0 ? sources.Distinct()[index]->GetPhase(CurrentState(), *this) : 0.0f;
}

void Entity::SetAnimationSourcePhase(const char* name, float phase) {
  const EntityType* const type = GetEntityType();
  if (type == nullptr) return;
  for (const Ref<AnimationSource>& source : type->AnimationSources().Distinct()) {
    // The name is compared without regard to case and the loop goes on after a match, so every
    // source of that name gets the wanted phase.
    if (StrICmp(source->GetName().CStr(), name) != 0) continue;
    MarkNetworkDirty(0);
    source->SetPhaseWanted(*this, phase, false);
  }
}

void Entity::SetUserPhase(int32_t index, float phase) {
  AutoArray<AnimationPhaseState>& states = CurrentState().AnimationStates();
  // Writes the phase directly into the current state and makes no network mark itself. An index
  // outside the states is ignored.
  if (index >= 0 && index < states.Size()) states[index].phase = phase;
}

Ref<Entity> Entity::CreateAnimator() {
  Ref<Entity> animator(new EntityAnimator(*this));
  // The animator is given the entity's present transform before the world takes it in.
  animator->Move(CurrentState().Transform());
  CurrentEntityWorld().AddAnimal(*animator);
  return animator;
}

// --- bones -------------------------------------------------------------------------------------

Matrix4 Entity::GetBoneTransform(int32_t level, int32_t bone) const {
  return GetBoneTransformIn(CurrentState(), level, bone);
}

Matrix4 Entity::GetBoneTransformIn(const ObjectVisualState& state, int32_t level, int32_t bone) const {
  const EntityType* const type = GetEntityType();
  const AnimationHolder& holder = HolderOf(type);
  const LODShape* const model = GetShape();
  // The empty holder stands in for a null type, so once this test is passed the type is known to
  // be non-null and is dereferenced below without another check.
  if (bone < 0 || holder.animations.Empty() || model == nullptr || model->skeletonSource == nullptr) {
    return kIdentityMatrix4;
  }
  const SkeletonSource& skeleton = *model->skeletonSource;
  const int32_t boneCount = skeleton.BoneCount();
  if (bone >= boneCount) return kIdentityMatrix4;
  const AnimationSourceSet& sources = type->AnimationSources();
  // The chain to the root, then composed from the root down; a chain
  // longer than the skeleton has bones is a loop and ends there.
  constexpr int32_t kStackBones = 128;
  // Skeletons of up to 128 bones use the stack array; a larger one, say 200 bones, gets a heap
  // array of 200. Since length stops at boneCount, the chain fits in either.
  int32_t stackChain[kStackBones];
  std::unique_ptr<int32_t[]> heapChain;
  int32_t* chain = stackChain;
  if (boneCount > kStackBones) {
    heapChain = std::make_unique<int32_t[]>(boneCount);
    chain = heapChain.get();
  }
  int32_t length = 0;
  // Stored from the bone up to the root, so a hand might give {hand, arm, root}; the loop below
  // reads it backwards. A negative parent ends the chain.
  for (int32_t current = bone; current >= 0 && length < boneCount; current = sources.ParentBone(skeleton, current)) {
    chain[length++] = current;
  }
  Matrix4 transform = kIdentityMatrix4;
  for (int32_t i = length - 1; i >= 0; --i) {
    const int32_t current = chain[i];
    const AutoArray<int32_t>* const attached = BoneAnimations(holder, level, current);
    // A bone without animations adds nothing of its own but still passes on the movement of its
    // parents.
    if (attached == nullptr) continue;
    Matrix4 own = kIdentityMatrix4;
    for (const int32_t index : *attached) {
      // The holder and the sources share one animation index, so it is checked against both
      // arrays.
      if (index < 0 || index >= holder.animations.Size() || index >= sources.ByAnimation().Size()) continue;
      const AnimationSource* const source = sources.ByAnimation()[index].Get();
      if (source == nullptr) continue;
      // Each later animation multiplies from the left: for attached animations A then B, own
      // becomes B * A, and a point goes through A first.
      own = source->GetAnimationMatrix(state, *holder.animations[index], *this, level) * own;
    }
    // The child multiplies from the right, so a point is moved by the bone's own animations first
    // and then by each parent up to the root.
    transform = transform * own;
  }
  return transform;
}

namespace {

// The skeleton bone a vertex of the level is bound to; -1 for none.
int32_t VertexBone(const Shape& level, int32_t vertex) {
  const VertexTableData* const data = level.Data();
  if (data == nullptr || vertex < 0 || vertex >= data->boneRecords.Size()) return -1;
  // The record holds a slot in the level's bone map, and 255 marks an unbound vertex. With a map
  // of {0, 4, 5, 9}, slot 3 gives skeleton bone 9.
  const uint8_t slot = data->boneRecords[vertex].boneMapIndex;
  if (slot == 255 || slot >= level.subSkeletonToSkeleton.Size()) return -1;
  return level.subSkeletonToSkeleton[slot];
}

}  // namespace

Vector3 Entity::AnimatePoint(int32_t level, int32_t point) const {
  const LODShape* const model = GetShape();
  const AnimationHolder& holder = HolderOf(GetEntityType());
  if (!HasSkeletonBones(model) || holder.animations.Empty()) return ObjectTyped::AnimatePoint(level, point);
  const Shape* const shape = model->LevelShape(level);
  const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
  // A level without vertex data or a point out of range gives the zero vector, not an error.
  if (data == nullptr || point < 0 || point >= data->positions.Size()) return {};
  const int32_t bone = VertexBone(*shape, point);
  const Vector3& stored = data->positions[point];
  // An unbound vertex stays where the model stores it. For a bound one the whole bone chain is
  // composed again on each call, so posing many points costs accordingly.
  return bone >= 0 ? GetBoneTransform(level, bone).TransformPoint(stored) : stored;
}

bool Entity::IsPointAnimated(int32_t level, int32_t point) const {
  const LODShape* const model = GetShape();
  const AnimationHolder& holder = HolderOf(GetEntityType());
  if (!HasSkeletonBones(model) || holder.animations.Empty()) return ObjectTyped::IsPointAnimated(level, point);
  const Shape* const shape = model->LevelShape(level);
  if (shape == nullptr) return false;
  // VertexBone also checks the point's range, so a bad point and an unbound vertex both arrive
  // here as bone -1.
  const AutoArray<int32_t>* const attached = BoneAnimations(holder, level, VertexBone(*shape, point));
  return attached != nullptr && !attached->Empty();
}

// The model is passed in because it need not be this entity's own: Animate may ask a parent to
// pose the bones of the model being drawn. When the result is false, Animate does not skin the
// level.
bool Entity::AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr || shape->subSkeletonToSkeleton.Empty()) {
    LstF("No skeleton for this shape");
    return false;
  }
  // With the switch on, a skeleton controller takes precedence over the animation sources; with
  // any other physics the code below runs as usual.
  if (CurrentEngineSwitches().UsePhysDoors() && PoseBonesFromBodies(GetPhysicsController(), *shape, matrices)) {
    return true;
  }
  // Sized to the level's bone slots and set to identity, so the array holds no matrices from an
  // earlier use when the sources receive it.
  matrices.Resize(shape->subSkeletonToSkeleton.Size());
  for (Matrix4& matrix : matrices) matrix = kIdentityMatrix4;
  const EntityType* const type = GetEntityType();
  if (type == nullptr) return false;
  return type->AnimationSources().ComputeBoneMatrices(matrices, model, level, CurrentState(), *this, HolderOf(type));
}

// --- damage textures ---------------------------------------------------------------------------

int32_t Entity::WoundStateOf(int32_t hitPoint) const {
  // Total damage comes first: at 1.0 every hit point shows state 2, whatever its own damage. Below
  // that, a hit point at 0.6 gives 1 and one at 0.4 gives 0.
  if (GetDamageClamped() >= 1.0f) return 2;
  return GetHitPointDamage(hitPoint) >= 0.5f ? 1 : 0;
}

bool Entity::IsAnimated(int32_t level, bool shadowPass) const {
  const EntityType* const type = GetEntityType();
  if (type != nullptr && type->GetAnimatedTextureCount() > 0) return true;
  const LODShape* const model = GetShape();
  if (!shadowPass && HasSkeletonBones(model) && LevelHasSkeleton(*model, level)) return true;
  // These thresholds have to agree with WoundStateOf; otherwise Animate could have a wound texture
  // to show on a level reported as not animated.
  if (HasDamageTextures(type)) {
    if (GetDamageClamped() >= 1.0f) return true;
    for (int32_t i = 0; i < HitPoints().Size(); ++i) {
      if (GetHitPointDamage(i) >= 0.5f) return true;
    }
  }
  return ObjectTyped::IsAnimated(level, shadowPass);
}

void Entity::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const EntityType* const type = GetEntityType();
  const LODShape* const model = GetShape();
  if (model != nullptr && type != nullptr) {
    const AutoArray<AnimatedTextureRecord>& textures = type->AnimatedTextures();
    // Bounded by both arrays, since the type holds the texture records and the entity holds their
    // phases.
    for (int32_t k = 0; k < textures.Size() && k < animatedTexturePhases_.Size(); ++k) {
      CurrentAnimatedSections().ApplyLevel(textures[k], context, *model, level, animatedTexturePhases_[k]);
    }
  }
  if (model != nullptr && !shadowPass && HasSkeletonBones(model) &&
      LevelHasSkeleton(*model, level)) {
    // With a parent given, this entity's model is skinned with the parent's pose. A parent that is
    // not an Entity fails the cast, and the level is then left unskinned.
    const Object& owner = parent != nullptr ? *parent : *this;
    const Entity* const ownerEntity = dynamic_cast<const Entity*>(&owner);
    AutoArray<Matrix4> matrices;
    if (ownerEntity != nullptr && ownerEntity->AnimateBones(matrices, *model, level)) {
      context.SkinLevel(*model, level, matrices);
    }
  }
  if (model != nullptr && HasDamageTextures(type)) {
    const AutoArray<HitPoint>& hitPoints = type->HitPoints();
    // Index i pairs the type's hit point, which holds the textures, with the entity's damage for
    // it; the shorter array ends the loop.
    for (int32_t i = 0; i < hitPoints.Size() && i < HitPoints().Size(); ++i) {
      const int32_t state = WoundStateOf(i);
      if (state > 0) hitPoints[i].WoundTextures().ApplyLevel(context, *model, level, state, -1.0f);
    }
  }
  ObjectTyped::Animate(context, level, shadowPass, parent);
}

int32_t Entity::GetAnimationDemand(int32_t level) const {
  // Damage textures raise the demand to at least 1 even while the entity is undamaged.
  return std::max(ObjectTyped::GetAnimationDemand(level), HasDamageTextures(GetEntityType()) ? 1 : 0);
}

// --- animated bounds ---------------------------------------------------------------------------

namespace {

bool HasBoundingSelection(const Entity& entity) {
  const EntityType* const type = entity.GetEntityType();
  return type != nullptr && type->BoundingSelection() >= 0;
}

}  // namespace

void Entity::UpdateAnimatedBounds() {
  const EntityType* const type = GetEntityType();
  const LODShape* const model = GetShape();
  // Returns before anything is written, so an entity whose type has no bounding selection keeps
  // bounds set through SetClippingInfo or SetCollisionBox.
  if (type == nullptr || model == nullptr || type->BoundingSelection() < 0 || model->memoryLevel < 0) return;
  const Shape* const memory = model->LevelShape(model->memoryLevel);
  const int32_t selection = type->BoundingSelection();
  if (memory == nullptr || selection >= memory->namedSelections.Size()) return;
  const IndexSelection& points = memory->namedSelections[selection].Points().Indices();
  // Without this case an empty selection would leave the inverted start values below as the box.
  // Zero corners instead make GetAnimatedBox turn to the base class.
  if (points.Size() == 0) {
    animatedMin_ = animatedMax_ = Vector3{};
    animatedRadius_ = 0.0f;
    return;
  }
  constexpr float kHuge = std::numeric_limits<float>::max();
  // The box starts inside out, so the first point replaces both corners.
  Vector3 minimum{kHuge, kHuge, kHuge};
  Vector3 maximum{-kHuge, -kHuge, -kHuge};
  float farthest = 0.0f;
  for (int32_t i = 0; i < points.Size(); ++i) {
    const Vector3 p = AnimatePoint(model->memoryLevel, points[i]);
    minimum = Vector3{std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
    maximum = Vector3{std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
    // Distance is measured from the model's origin, not from the middle of the box, and kept
    // squared so that one root at the end is enough.
    farthest = std::max(farthest, p.SquaredSize());
  }
  // A farthest point at distance 4 gives a radius of 4.2.
  animatedRadius_ = 1.05f * std::sqrt(farthest);
  // Each side moves out by 2.5% of the extent, so an axis running from 0 to 2 becomes -0.05 to
  // 2.05.
  const Vector3 margin = (maximum - minimum) * 0.025f;
  animatedMin_ = minimum - margin;
  animatedMax_ = maximum + margin;
}

// Stored as given, with no check that the radius fits the box. If the type has a usable bounding
// selection, the next AnimateControllers call replaces all three values.
void Entity::SetClippingInfo(const Vector3& minimum, const Vector3& maximum, float radius) {
  animatedMin_ = minimum;
  animatedMax_ = maximum;
  animatedRadius_ = radius;
}

void Entity::SetCollisionBox(const Vector3& minimum, const Vector3& maximum) {
  animatedMin_ = minimum;
  animatedMax_ = maximum;
  // Takes the larger absolute value on each axis, so the radius about the origin covers the whole
  // box. Corners (-3, 0, 0) and (1, 4, 0) give (3, 4, 0) and a radius of 5.
  const Vector3 corner{std::max(std::fabs(minimum.x), std::fabs(maximum.x)),
                       std::max(std::fabs(minimum.y), std::fabs(maximum.y)),
                       std::max(std::fabs(minimum.z), std::fabs(maximum.z))};
  const float squared = corner.SquaredSize();
  animatedRadius_ = squared > std::numeric_limits<float>::min() ? std::sqrt(squared) : 0.0f;
}

void Entity::ExtendBoundingSphere(int32_t level, Vector3& centre, float& radius, const ObjectVisualState& state,
                                  float scale) const {
  ObjectTyped::ExtendBoundingSphere(level, centre, radius, state, scale);
  if (!HasBoundingSelection(*this)) return;
  const Vector3& position = state.Position();
  // The sphere is about to be centred on the entity, so the base radius grows by the distance the
  // centre moves and still encloses the old sphere. A base radius of 2 with its centre 1 away
  // needs 3. The old centre is read here, so this has to come before the assignment below.
  radius = std::max(scale * animatedRadius_, radius + (centre - position).Size());
  centre = position;
}

float Entity::GetAnimatedBoundingBox(int32_t level, ObjectBox& box, const ObjectVisualState& state,
                                     int32_t flags) const {
  float radius = ObjectTyped::GetAnimatedBoundingBox(level, box, state, flags);
  if (!HasBoundingSelection(*this)) return radius;
  // The base box is only ever widened: each corner takes the outer of the two values on each axis.
  box[0] = Vector3{std::min(box[0].x, animatedMin_.x), std::min(box[0].y, animatedMin_.y),
                   std::min(box[0].z, animatedMin_.z)};
  box[1] = Vector3{std::max(box[1].x, animatedMax_.x), std::max(box[1].y, animatedMax_.y),
                   std::max(box[1].z, animatedMax_.z)};
  return std::max(radius, animatedRadius_);
}

float Entity::GetAnimatedRadius(int32_t level) const {
  const float radius = ObjectTyped::GetAnimatedRadius(level);
  return HasBoundingSelection(*this) ? std::max(radius, animatedRadius_) : radius;
}

bool Entity::GetAnimatedBox(ObjectBox& box) const {
  // Two zero corners mean that no box is set. The bounding selection is not asked for, so a box
  // given through SetCollisionBox is returned as well.
  if (!(animatedMin_ == Vector3{}) || !(animatedMax_ == Vector3{})) {
    box = ObjectBox{animatedMin_, animatedMax_};
    return true;
  }
  return ObjectTyped::GetAnimatedBox(box);
}

// --- ragdolls ----------------------------------------------------------------------------------

int32_t Entity::GetBoneIndex(const char* name) const {
  const LODShape* const model = GetShape();
  // Gives -1 when there is no skeleton or no name; GetRagdollPose skips a bone with a negative
  // index.
  if (model == nullptr || model->skeletonSource == nullptr || name == nullptr) return -1;
  return model->skeletonSource->FindBone(name);
}

bool EntityAI::GetRagdollPose(std::vector<Matrix4>& current, std::vector<Matrix4>& rest,
                              const zrn::RagdollDef& definition) {
  AutoArray<RString> names;
  for (const zrn::RagdollBoneDef& bone : definition.bones) {
    // Bones marked as added are not looked up in the model's skeleton, here or in the loop below,
    // so they get no entry in the pose.
    if (!bone.added) names.Add(RString(bone.name));
  }
  AutoArray<Matrix4> animated;
  AutoArray<Matrix4> previous;
  if (!GetRagdollBoneTransforms(animated, previous, names)) return false;
  const auto count = static_cast<size_t>(animated.Size());
  // Both results are indexed by skeleton bone, not by place in the definition. Bones the ragdoll
  // does not use keep the identity in both.
  current.assign(count, kIdentityMatrix4);
  rest.assign(count, kIdentityMatrix4);
  for (const zrn::RagdollBoneDef& bone : definition.bones) {
    const int32_t index = bone.added ? -1 : GetBoneIndex(bone.name);
    if (index < 0 || static_cast<size_t>(index) >= count) continue;
    const Matrix4 frame{bone.restRotation, bone.restPosition};
    rest[static_cast<size_t>(index)] = frame;
    // Carries the bone's rest frame along with the animation; with an identity animation, current
    // equals rest.
    current[static_cast<size_t>(index)] = Matrix34Multiply(animated[index], frame);
  }
  return true;
}

bool Entity::GetRagdollBoneTransforms(AutoArray<Matrix4>& current, AutoArray<Matrix4>& previous,
                                      const AutoArray<RString>& ragdollBones) const {
  const LODShape* const model = GetShape();
  if (GetEntityType() == nullptr || !HasSkeletonBones(model)) return false;
  const SkeletonSource& skeleton = *model->skeletonSource;
  const int32_t boneCount = skeleton.BoneCount();
  AutoArray<Matrix4> graphCurrent;
  AutoArray<Matrix4> graphPrevious;
  // The graph's poses are used only if both sets have exactly one matrix for each skeleton bone;
  // otherwise all the bones come from the animation sources.
  const bool fromGraph = CurrentPersonAnimationGraph().GetBonePoses(*this, graphCurrent, graphPrevious) &&
                         graphCurrent.Size() == boneCount && graphPrevious.Size() == boneCount;
  // The arrays only grow, so a larger one from the caller keeps its size. Slots of bones not named
  // in ragdollBones are not written by the loop.
  if (current.Size() < boneCount) current.Resize(boneCount);
  if (previous.Size() < boneCount) previous.Resize(boneCount);
  for (const RString& name : ragdollBones) {
    const int32_t bone = skeleton.FindBone(name.CStr());
    if (bone < 0) continue;
    if (fromGraph) {
      current[bone] = graphCurrent[bone];
      previous[bone] = graphPrevious[bone];
    } else {
      // The sources give only the present pose, so previous is set equal to current and the pair
      // shows no movement.
      current[bone] = previous[bone] = GetBoneTransform(0, bone);
    }
  }
  return true;
}
