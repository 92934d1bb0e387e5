/*
 * Keeps an entity's placement and motion at one moment, and blends two such moments into a third.
 * The frame itself lives in the base class, so each setter here hands its value to the base and
 * then marks the cached inverse stale; GetInvTransform works it out again on the next request.
 * SetSpeed uses that inverse to turn a world speed into model space, so the orientation has to be
 * set before the speed. Single states come from and return to one shared pool.
 */
#include "entities/entity_visual_state.h"

#include <new>

#include "core/memory/fast_alloc.h"
#include "entities/entity_type.h"

namespace {

FastAlloc& StatePool() {
  // Lives for the program: states of entities destroyed at exit go back to it.
  static FastAlloc* const pool = [] {
    auto* const made = new FastAlloc(sizeof(EntityVisualState), "EntityVisualState");
    made->SetKeepEmptyChunks(true);
    return made;
  }();
  return *pool;
}

}  // namespace

EntityVisualState::EntityVisualState(const EntityType* type) {
  if (type != nullptr) animationStates_.Resize(type->GetAnimationStateCount());
}

// The cached inverse and its stale flag are copied together, so a clone of an up-to-date state
// needs no new inversion. A field added to the class has to be added to this list as well.
EntityVisualState::EntityVisualState(const EntityVisualState& other)
    : ObjectVisualState(other),
      deltaT_(other.deltaT_),
      speed_(other.speed_),
      modelSpeed_(other.modelSpeed_),
      acceleration_(other.acceleration_),
      animationStates_(other.animationStates_),
      invTransformDirty_(other.invTransformDirty_),
      invTransform_(other.invTransform_) {}

void* EntityVisualState::operator new(size_t size) {
  if (size == sizeof(EntityVisualState)) {
    // A plain operator new may not return null, so an exhausted pool is reported by the exception.
    if (void* const memory = StatePool().Alloc()) return memory;
    throw std::bad_alloc();
  }
  return ::operator new(size);
}

void EntityVisualState::operator delete(void* memory, size_t size) {
  if (memory == nullptr) return;
  // Must make the same choice by size as operator new, or memory would go back to an allocator it
  // did not come from.
  if (size == sizeof(EntityVisualState)) {
    StatePool().Free(memory);
  } else {
    ::operator delete(memory);
  }
}

void EntityVisualState::SetPosition(const Vector3& position) {
  ObjectVisualState::SetPosition(position);
  MarkInverseStale();
}

void EntityVisualState::SetTransform(const Matrix4& transform) {
  ObjectVisualState::SetTransform(transform);
  MarkInverseStale();
}

float EntityVisualState::SetTransformDetect(const Matrix4& transform) {
  const float scale = ObjectVisualState::SetTransformDetect(transform);
  MarkInverseStale();
  return scale;
}

void EntityVisualState::SetDirectionAndUp(const Vector3& direction, const Vector3& up) {
  ObjectVisualState::SetDirectionAndUp(direction, up);
  MarkInverseStale();
}

void EntityVisualState::SetOrientation(const Matrix3& orientation) {
  ObjectVisualState::SetOrientation(orientation);
  MarkInverseStale();
}

void EntityVisualState::SetScale(float scale) {
  ObjectVisualState::SetScale(scale);
  MarkInverseStale();
}

Matrix4 EntityVisualState::GetInvTransform() const {
  if (invTransformDirty_) {
    invTransformDirty_ = false;
    invTransform_ = Scale() != 0.0f ? ObjectVisualState::GetInvTransform() : kIdentityMatrix4;
  }
  return invTransform_;
}

void EntityVisualState::SetSpeed(const Vector3& speed) {
  speed_ = speed;
  // At rest (as most loaded entities are) the model speed is zero in any
  // orientation: the inverse is left to be worked out when it is asked for.
  if (speed.x == 0.0f && speed.y == 0.0f && speed.z == 0.0f) {
    modelSpeed_ = Vector3{};
    return;
  }
  // Later orientation changes leave this value as it is. At scale 0 the inverse is the identity,
  // so the model speed equals the world speed.
  modelSpeed_ = GetInvTransform().orientation * speed;
}

void EntityVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  ObjectVisualState::Interpolate(later, t, result);
  auto* const into = dynamic_cast<EntityVisualState*>(&result);
  if (into == nullptr) return;
  into->MarkInverseStale();
  const auto* const other = dynamic_cast<const EntityVisualState*>(&later);
  // By now the frame is already blended; only the motion fields and phases keep what the result
  // held.
  if (other == nullptr) return;
  into->speed_ = speed_ + (other->speed_ - speed_) * t;
  into->modelSpeed_ = modelSpeed_ + (other->modelSpeed_ - modelSpeed_) * t;
  into->acceleration_ = acceleration_ + (other->acceleration_ - acceleration_) * t;
  const int count = into->animationStates_.Size();
  // The result's array is not resized: phases beyond the shortest of the three arrays stay
  // untouched. From 0.2 to 0.6 at t 0.25 gives 0.3.
  for (int i = 0; i < count && i < animationStates_.Size() && i < other->animationStates_.Size(); ++i) {
    const float from = animationStates_[i].phase;
    into->animationStates_[i].phase = from + (other->animationStates_[i].phase - from) * t;
  }
}

void EntityVisualState::CopyFrom(const ObjectVisualState& other) {
  ObjectVisualState::CopyFrom(other);
  MarkInverseStale();
  const auto* const source = dynamic_cast<const EntityVisualState*>(&other);
  if (source == nullptr) return;
  deltaT_ = source->deltaT_;
  speed_ = source->speed_;
  modelSpeed_ = source->modelSpeed_;
  acceleration_ = source->acceleration_;
  animationStates_ = source->animationStates_;
}

// A derived class has to override this, or its clone would be a bare EntityVisualState.
Ref<ObjectVisualState> EntityVisualState::Clone() const { return Ref<ObjectVisualState>(new EntityVisualState(*this)); }
