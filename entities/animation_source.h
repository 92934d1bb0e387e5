#pragma once
// The phase sources of a model's animations: small shared objects that
// turn an entity's state into a number (game time, time of day, damage, a
// hit point's damage) or hand out a per-entity phase pair that scripts,
// the network and the user-animation step move. A type makes them once,
// when it binds its model; animations naming the same source share it.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

class AnimationHolder;
class AnimationType;
class Entity;
class EntityType;
class LODShape;
class ObjectVisualState;
class SkeletonSource;

// The source words with a meaning of their own, interned once so that the
// model's interned source words are compared with them by identity.
struct AnimationSourceNames {
  InternedString clockHour;
  InternedString clockMinute;
  InternedString clockSecond;
  InternedString time;
  InternedString damper;
  InternedString user;
};
const AnimationSourceNames& GetAnimationSourceNames();

class AnimationSource : public RefCount {
 public:
  explicit AnimationSource(RString name) : name_(std::move(name)) {}

  const RString& GetName() const { return name_; }
  virtual float GetPhase(const ObjectVisualState& state, const Entity& entity) const = 0;
  // Only the user and direct sources own a phase to set.
  virtual void SetPhaseWanted(Entity& entity, float phase, bool flag) {}
  // The entity's phase pair the source owns; -1 for none.
  virtual int32_t GetUserIndex() const { return -1; }
  virtual void ResetOnEntity(Entity& entity) const {}
  // One step of time; true while the phase still moves.
  virtual bool Animate(Entity& entity, float deltaT) const { return false; }
  // The animation's matrix for the level at this source's phase.
  Matrix4 GetAnimationMatrix(const ObjectVisualState& state, const AnimationType& animation, const Entity& entity,
                             int32_t level) const;

 private:
  RString name_;
};

// Game time in seconds, unbounded.
class AnimationSourceTime final : public AnimationSource {
 public:
  using AnimationSource::AnimationSource;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// One turn in twelve hours.
class AnimationSourceClockHour final : public AnimationSource {
 public:
  using AnimationSource::AnimationSource;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// One turn an hour.
class AnimationSourceClockMinute final : public AnimationSource {
 public:
  using AnimationSource::AnimationSource;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// Sixty ticks a minute: the seconds rounded down in steps of 1/60.
class AnimationSourceClockSecond final : public AnimationSource {
 public:
  using AnimationSource::AnimationSource;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// A value of the entity read for the visual state ("damage").
class AnimatedMemberFuncVisualState {
 public:
  using Function = std::function<float(const Entity&, const ObjectVisualState&)>;
  explicit AnimatedMemberFuncVisualState(Function function) : function_(std::move(function)) {}
  float operator()(const Entity& entity, const ObjectVisualState& state) const { return function_(entity, state); }

 private:
  Function function_;
};

class AnimationSourceMemberFuncVisualState final : public AnimationSource {
 public:
  AnimationSourceMemberFuncVisualState(RString name, std::unique_ptr<AnimatedMemberFuncVisualState> function)
      : AnimationSource(std::move(name)), function_(std::move(function)) {}
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;

 private:
  std::unique_ptr<AnimatedMemberFuncVisualState> function_;
};

// A hit point's damage: the stored value when raw, else the effective one.
// A hit point the type lacks gives 0; it is reported once per source, and
// the further misses are counted, as the phase is asked every frame.
class AnimationSourceHit final : public AnimationSource {
 public:
  AnimationSourceHit(RString name, RString hitPoint, bool raw)
      : AnimationSource(std::move(name)), hitPoint_(std::move(hitPoint)), raw_(raw) {}
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
  const RString& HitPointName() const { return hitPoint_; }
  bool Raw() const { return raw_; }
  // The misses after the reported one.
  int64_t UnreportedMisses() const { return misses_ > 0 ? misses_ - 1 : 0; }

 private:
  RString hitPoint_;
  bool raw_ = false;
  mutable int64_t misses_ = 0;
};

// A source that owns the entity's phase pair at its user index.
class AnimationSourceUserBase : public AnimationSource {
 public:
  AnimationSourceUserBase(RString name, int32_t userIndex) : AnimationSource(std::move(name)), userIndex_(userIndex) {}
  // The wanted phase of the current visual state's pair, then the entity is
  // told that its phases changed.
  void SetPhaseWanted(Entity& entity, float phase, bool flag) override;
  int32_t GetUserIndex() const override { return userIndex_; }

 private:
  int32_t userIndex_;
};

// The wanted phase, taken at once.
class AnimationSourceDirect final : public AnimationSourceUserBase {
 public:
  using AnimationSourceUserBase::AnimationSourceUserBase;
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
};

// The current phase, moved towards the wanted one at its speed by the
// animation step; arriving raises "UserAnimDone" on an AI entity.
class AnimationSourceUser final : public AnimationSourceUserBase {
 public:
  AnimationSourceUser(RString name, int32_t userIndex, float speed, float initPhase)
      : AnimationSourceUserBase(std::move(name), userIndex), speed_(speed), initPhase_(initPhase) {}
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
  void ResetOnEntity(Entity& entity) const override;
  bool Animate(Entity& entity, float deltaT) const override;
  float Speed() const { return speed_; }
  float InitPhase() const { return initPhase_; }

 private:
  float speed_;
  float initPhase_;
};

// The sources of one type's model.
class AnimationSourceSet {
 public:
  // One source per animation of the holder (null: none), shared between
  // animations of the same interned source word except "damper".
  void Build(EntityType& type, const AnimationHolder* animations);
  void Clear();
  // The first distinct source of that name (case ignored); -1 for none.
  int32_t FindByName(const char* name) const;
  // The skinning matrices of one level, one per entry of the level's bone
  // map: each bone's animations composed onto the identity in order, then
  // its parent's matrix. False when the matrices do not fit the level.
  bool ComputeBoneMatrices(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level,
                           const ObjectVisualState& state, const Entity& entity,
                           const AnimationHolder& animations) const;

  const AutoArray<Ref<AnimationSource>>& ByAnimation() const { return byAnimation_; }
  const AutoArray<Ref<AnimationSource>>& Distinct() const { return distinct_; }
  // The distinct sources the entity's step animates one at a time: all of
  // them but those their type steps together as one block.
  const AutoArray<Ref<AnimationSource>>& SteppedOneByOne() const { return steppedOneByOne_; }
  // Leaves the source to its type's block step.
  void StepInBlock(const AnimationSource& source);
  int32_t UserCount() const { return userCount_; }
  // The next user index, handed out.
  int32_t TakeUserIndex() { return userCount_++; }
  // The bone's parent in the model's skeleton; -1 at a root.
  int32_t ParentBone(const SkeletonSource& skeleton, int32_t bone) const;

 private:
  AutoArray<int32_t> parents_;
  AutoArray<Ref<AnimationSource>> byAnimation_;
  AutoArray<Ref<AnimationSource>> distinct_;
  AutoArray<Ref<AnimationSource>> steppedOneByOne_;
  int32_t userCount_ = 0;
};

// The animations of the level that act on the skeleton bone; empty when
// the holder has none for it.
const AutoArray<int32_t>* BoneAnimations(const AnimationHolder& animations, int32_t level, int32_t bone);
