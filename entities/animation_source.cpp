/*
 * Turns an entity's state into animation phases and composes the animations at those phases into
 * the bone matrices of a model level. Build comes first: it lines up a source with each animation
 * of the holder and caches the skeleton's parents, and ComputeBoneMatrices reads both by the same
 * indices. A user phase is a pair kept in the entity's state, not in the shared source:
 * SetPhaseWanted writes the wanted half, Animate moves the other half towards it, and GetPhase
 * reads the pair back.
 */
#include "entities/animation_source.h"

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/animation_links.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"

namespace {

// Closer than this the user phase has arrived.
constexpr float kPhaseArrived = 0.000001f;

// The time of day as a fraction of one day, below 1. The sources work in
// single precision as the clock keeps it: 18:30 lands on its tick then,
// where the exact product of the stored fraction falls just short of it.
float DayFraction() {
  float day = CurrentAnimationClock().TimeOfDay();
  // A reading of 1.25 becomes 0.25; one subtraction is enough for readings below 2.
  if (day >= 1.0f) day -= 1.0f;
  return day;
}

// Null for an index the state has no pair for, which the callers take as nothing to set or a phase
// of 0. The pointer leads into the state's array, so it must not be kept across anything that may
// resize it.
AnimationPhaseState* UserPair(Entity& entity, int32_t index) {
  AutoArray<AnimationPhaseState>& states = entity.CurrentState().AnimationStates();
  return index >= 0 && index < states.Size() ? &states[index] : nullptr;
}

const AnimationPhaseState* UserPair(const EntityVisualState& state, int32_t index) {
  const AutoArray<AnimationPhaseState>& states = state.AnimationStates();
  return index >= 0 && index < states.Size() ? &states[index] : nullptr;
}

const AnimationPhaseState* UserPair(const ObjectVisualState& state, int32_t index) {
  // Callers may hand in the visual state of a plain object, which has no phase pairs; the cast
  // then gives null and so does this function.
  const EntityVisualState* const entityState = dynamic_cast<const EntityVisualState*>(&state);
  return entityState != nullptr ? UserPair(*entityState, index) : nullptr;
}

}  // namespace

const AnimationSourceNames& GetAnimationSourceNames() {
  static const AnimationSourceNames names = [] {
    AnimationSourceNames made;
    InternStringInit(made.clockHour, "clockhour");
    InternStringInit(made.clockMinute, "clockminute");
    InternStringInit(made.clockSecond, "clocksecond");
    InternStringInit(made.time, "time");
    InternStringInit(made.damper, "damper");
    InternStringInit(made.user, "user");
    return made;
  }();
  return names;
}

Matrix4 AnimationSource::GetAnimationMatrix(const ObjectVisualState& state, const AnimationType& animation,
                                            const Entity& entity, int32_t level) const {
  Matrix4 matrix;
  animation.GetMatrix(matrix, level, GetPhase(state, entity));
  return matrix;
}

float AnimationSourceTime::GetPhase(const ObjectVisualState&, const Entity&) const {
  return static_cast<float>(CurrentEntityWorld().GetGameTime().Milliseconds()) * 0.001f;
}

float AnimationSourceClockHour::GetPhase(const ObjectVisualState&, const Entity&) const {
  // At 18:30 the day fraction is about 0.7708; doubled it is 1.5417, and the rest of 0.5417 is 6.5
  // of 12 hours.
  return std::fmod(2.0f * DayFraction(), 1.0f);
}

float AnimationSourceClockMinute::GetPhase(const ObjectVisualState&, const Entity&) const {
  // The whole hours drop out: 18:30 gives 18.5, so half a turn.
  return std::fmod(24.0f * DayFraction(), 1.0f);
}

float AnimationSourceClockSecond::GetPhase(const ObjectVisualState&, const Entity&) const {
  // nearbyint rounds ties to even under the default rounding mode, so a
  // second's start (x - 0.5 = -0.5) stays at its own tick.
  const float seconds = std::fmod(1440.0f * DayFraction(), 1.0f) * 60.0f;
  // Subtracting a half before rounding to nearest takes 15.7 seconds to 15.2 and then to 15, a
  // phase of 0.25.
  return std::nearbyint(seconds - 0.5f) * 0.016666668f;
}

float AnimationSourceMemberFuncVisualState::GetPhase(const ObjectVisualState& state, const Entity& entity) const {
  return function_ != nullptr ? (*function_)(entity, state) : 0.0f;
}

float AnimationSourceHit::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  const EntityType* const type = entity.GetEntityType();
  if (type == nullptr) return 0.0f;
  const int32_t index = type->FindHitPointQuiet(hitPoint_.CStr());
  if (index < 0) {
    if (misses_++ == 0) {
      LstF("class HitPoints::%s not found in %s (reported once for this animation source)", hitPoint_.CStr(),
           type->GetClassName().CStr());
    }
    return 0.0f;
  }
  // The index comes from the type's list while the values are the entity's own, so it is checked
  // against that array too. This case gives 0 without being logged or counted as a miss.
  if (index >= entity.HitPoints().Size()) return 0.0f;
  return raw_ ? entity.GetHitValue(index) : entity.GetHitPointDamage(index);
}

void AnimationSourceUserBase::SetPhaseWanted(Entity& entity, float phase, bool) {
  AnimationPhaseState* const pair = UserPair(entity, userIndex_);
  // A phase that is no number would never be reached.
  if (pair == nullptr || !std::isfinite(phase)) return;
  pair->wanted = phase;
  // Told last, so that whatever reacts to the change already finds the new wanted phase. A
  // rejected call changes nothing and tells nobody.
  entity.OnAnimationPhasesChanged();
}

float AnimationSourceDirect::GetPhase(const ObjectVisualState&, const Entity& entity) const {
  // Reads the entity's current state and not the state handed in, so a newly set phase shows at
  // once, whichever visual state is being posed.
  const AnimationPhaseState* const pair = UserPair(entity.CurrentState(), GetUserIndex());
  return pair != nullptr ? pair->wanted : 0.0f;
}

float AnimationSourceUser::GetPhase(const ObjectVisualState& state, const Entity& entity) const {
  // The handed state's pair goes first, so the phase belongs to the moment being posed. The
  // current state steps in when that state is no entity state or holds too few pairs.
  const AnimationPhaseState* pair = UserPair(state, GetUserIndex());
  if (pair == nullptr) pair = UserPair(entity.CurrentState(), GetUserIndex());
  return pair != nullptr ? pair->phase : 0.0f;
}

void AnimationSourceUser::ResetOnEntity(Entity& entity) const {
  AnimationPhaseState* const pair = UserPair(entity, GetUserIndex());
  if (pair == nullptr) return;
  // The wanted half is reset along with the phase; left alone, it would make the next Animate pull
  // the phase away from its initial value again.
  pair->wanted = initPhase_;
  entity.SetUserPhase(GetUserIndex(), initPhase_);
}

bool AnimationSourceUser::Animate(Entity& entity, float deltaT) const {
  AnimationPhaseState* const pair = UserPair(entity, GetUserIndex());
  if (pair == nullptr) return false;
  const float wanted = pair->wanted;
  // A phase that is not finite cannot be stepped towards anything, so it jumps to the wanted value
  // here. Neither this jump nor a phase already at rest raises the done event.
  if (std::fabs(wanted - pair->phase) < kPhaseArrived || !std::isfinite(pair->phase)) {
    pair->phase = wanted;
    return false;
  }
  const float step = std::max(deltaT, 0.0f) * speed_;
  // Clamping the remaining distance keeps the phase from overshooting in either direction. At
  // speed 0.5 and a step of 0.1 s it moves at most 0.05: from 0 towards 1 it reaches 0.05, from
  // 0.98 it lands on 1. A negative time step moves nothing.
  pair->phase += std::clamp(wanted - pair->phase, -step, step);
  if (std::fabs(wanted - pair->phase) >= kPhaseArrived) return true;
  // Called after the last use of the pair, since the handler may change the entity's phases. The
  // arriving step still returns true; the next call finds the phase at rest and returns false.
  if (entity.IsEntityAI()) static_cast<EntityAI&>(entity).OnUserAnimDone(GetName(), wanted);
  return true;
}

// --- the set -----------------------------------------------------------------------------------

void AnimationSourceSet::Clear() {
  byAnimation_.Clear();
  distinct_.Clear();
  steppedOneByOne_.Clear();
  parents_.Clear();
  // User indices are handed out from 0 again after this, so pairs numbered before a rebuild no
  // longer belong to the same sources.
  userCount_ = 0;
}

int32_t AnimationSourceSet::ParentBone(const SkeletonSource& skeleton, int32_t bone) const {
  // The table answers once it has an entry for each bone of the skeleton; before Build has filled
  // it, the skeleton itself is asked.
  if (parents_.Size() == skeleton.BoneCount()) return bone >= 0 && bone < parents_.Size() ? parents_[bone] : -1;
  return skeleton.ParentIndex(bone);
}

void AnimationSourceSet::Build(EntityType& type, const AnimationHolder* animations) {
  Clear();
  const int32_t count = animations != nullptr ? animations->animations.Size() : 0;
  byAnimation_.Resize(count);
  const AnimationSourceNames& names = GetAnimationSourceNames();
  for (int32_t i = 0; i < count; ++i) {
    const AnimationType& animation = *animations->animations[i];
    const InternedString& word = animation.Source();
    if (!(word == names.damper)) {
      const RString& text = word.GetRString();
      // The match is on the shared string block, not on the text, so it finds a source only if the
      // type named it with the interned word's own string. Two animations with the word "time"
      // then use one source, while two with "damper" each ask the type for their own.
      const auto shared = std::find_if(distinct_.begin(), distinct_.end(), [&](const Ref<AnimationSource>& source) {
        return source->GetName().SharesBlockWith(text);
      });
      if (shared != distinct_.end()) {
        byAnimation_[i] = *shared;
        continue;
      }
    }
    Ref<AnimationSource> made = type.GetAnimationSource(animation, word.IsEmpty() ? names.user : word);
    byAnimation_[i] = made;
    // Must follow the assignment above, as the move empties the local reference. A null source
    // keeps its place in byAnimation_ but stays out of distinct_, which is why loops over
    // distinct_ need no null test.
    if (made) distinct_.Add(std::move(made));
  }
  byAnimation_.Realloc(byAnimation_.Size());
  distinct_.Realloc(distinct_.Size());
  // Starts as a copy of the finished list, so StepInBlock has a lasting effect only when called
  // after Build.
  steppedOneByOne_ = distinct_;
  // The skeleton's parents by index, so that posing does not look each
  // parent up by name.
  const LODShape* const model = type.GetShape();
  if (model != nullptr && model->skeletonSource != nullptr) {
    const SkeletonSource& skeleton = *model->skeletonSource;
    parents_.Resize(skeleton.BoneCount());
    for (int32_t bone = 0; bone < parents_.Size(); ++bone) parents_[bone] = skeleton.ParentIndex(bone);
  }
}

void AnimationSourceSet::StepInBlock(const AnimationSource& source) {
  for (int32_t i = 0; i < steppedOneByOne_.Size(); ++i) {
    if (steppedOneByOne_[i].Get() != &source) continue;
    // The source stays in the other two lists and goes on driving its animations; only the
    // one-by-one step drops it.
    steppedOneByOne_.Delete(i);
    return;
  }
}

int32_t AnimationSourceSet::FindByName(const char* name) const {
  for (int32_t i = 0; i < distinct_.Size(); ++i) {
    // The result is an index into distinct_, which differs from the animation's index as soon as
    // sources are shared or null.
    if (StrICmp(distinct_[i]->GetName().CStr(), name) == 0) return i;
  }
  return -1;
}

const AutoArray<int32_t>* BoneAnimations(const AnimationHolder& animations, int32_t level, int32_t bone) {
  return animations.BoneAnimations(level, bone);
}

// Walks the level's bones in their listed order and builds each on its parent's finished matrix.
// Slots that no listed bone maps to are not written, so the caller must fill the matrices
// beforehand; with no animations at all they come back untouched.
bool AnimationSourceSet::ComputeBoneMatrices(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level,
                                             const ObjectVisualState& state, const Entity& entity,
                                             const AnimationHolder& animations) const {
  if (animations.animations.Empty()) return true;
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr || model.skeletonSource == nullptr) return false;
  const SkeletonSource& skeleton = *model.skeletonSource;
  const int32_t boneCount = skeleton.BoneCount();
  // Room for the usual skeleton on the stack, larger ones on the heap; the
  // working matrices are written before they are read, so the storage is
  // left as it is (clearing 128 matrices costs more than posing them).
  constexpr int32_t kStackBones = 128;
  alignas(Matrix4) unsigned char stackWorking[kStackBones * sizeof(Matrix4)];
  bool stackDone[kStackBones];
  std::unique_ptr<unsigned char[]> heapWorking;
  std::unique_ptr<bool[]> heapDone;
  Matrix4* working = reinterpret_cast<Matrix4*>(stackWorking);
  bool* done = stackDone;
  if (boneCount > kStackBones) {
    // The extra alignof(Matrix4) bytes leave room for std::align to move the start forward and
    // still fit all the bones.
    heapWorking.reset(new unsigned char[static_cast<size_t>(boneCount) * sizeof(Matrix4) + alignof(Matrix4)]);
    void* aligned = heapWorking.get();
    size_t room = static_cast<size_t>(boneCount) * sizeof(Matrix4) + alignof(Matrix4);
    working = static_cast<Matrix4*>(std::align(alignof(Matrix4), boneCount * sizeof(Matrix4), aligned, room));
    heapDone = std::make_unique<bool[]>(boneCount);
    done = heapDone.get();
  }
  // These flags alone say which working matrices hold a value, so they must be cleared even though
  // the matrices are not.
  std::fill(done, done + boneCount, false);

  const AutoArray<int32_t>& levelBones = shape->subSkeletonToSkeleton;
  for (const int32_t bone : levelBones) {
    if (bone < 0 || bone >= boneCount) continue;
    Matrix4 transform = kIdentityMatrix4;
    bool animated = false;
    if (const AutoArray<int32_t>* attached = BoneAnimations(animations, level, bone)) {
      for (const int32_t index : *attached) {
        if (index < 0 || index >= animations.animations.Size() || index >= byAnimation_.Size()) continue;
        const AnimationSource* const source = byAnimation_[index].Get();
        if (source == nullptr) continue;
        const Matrix4 matrix = source->GetAnimationMatrix(state, *animations.animations[index], entity, level);
        // The first animation onto the identity is the animation itself.
        transform = animated ? matrix * transform : matrix;
        animated = true;
      }
    }
    const int32_t parent = ParentBone(skeleton, bone);
    // A parent counts only if it was finished earlier in this walk, so the level's list has to
    // name parents before their children. Its matrix already contains its own ancestors, so one
    // product is enough. A bone without a finished parent keeps its own transform.
    if (parent >= 0 && parent < boneCount && done[parent]) {
      transform = animated ? working[parent] * transform : working[parent];
    }
    working[bone] = transform;
    done[bone] = true;
    if (bone < shape->skeletonToSubSkeleton.Size()) {
      // One skeleton bone may fill several slots of the level's bone map, and each gets the same
      // matrix.
      for (const int32_t slot : shape->skeletonToSubSkeleton[bone]) {
        if (slot >= 0 && slot < matrices.Size()) matrices[slot] = transform;
      }
    }
  }
  return true;
}
