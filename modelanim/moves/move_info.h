#pragma once
// How one move plays: its animation, speed, sounds, hooks, blending values
// and the actions it offers, read from the move's class; plus the variants
// of the move for the character's animation subclasses.

#include <cstdint>
#include <utility>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/moves/action_context.h"
#include "modelanim/moves/action_map.h"
#include "modelanim/skeletal/animation_rt.h"

class MovesTypeBase;

// The current difficulty's share of the skill speed; 1 without one.
float CurrentAnimSpeedCoef();

// Keeps every phase of an animation in memory while it lives.
class ResidentAnimationUse {
 public:
  ResidentAnimationUse() = default;
  explicit ResidentAnimationUse(Ref<AnimationRT> animation) : animation_(std::move(animation)) { Take(); }
  ResidentAnimationUse(const ResidentAnimationUse& other) : animation_(other.animation_) { Take(); }
  ResidentAnimationUse& operator=(ResidentAnimationUse other) {
    std::swap(animation_, other.animation_);
    return *this;
  }
  ~ResidentAnimationUse() {
    if (animation_) animation_->ReleaseFullLoadUser();
  }

 private:
  void Take() {
    if (animation_) animation_->AddFullLoadUser();
  }

  Ref<AnimationRT> animation_;
};

enum class AnimHookKind : int32_t { SoundEdge = 1, AnimHook = 2 };

struct AnimHook {
  // In move phase, 0..1.
  float time = 0.0f;
  AnimHookKind kind = AnimHookKind::SoundEdge;
  // Animation hooks only.
  int32_t type = 0;
  RString param;
};

class MoveInfoBase : public RefCount {
 public:
  static constexpr int32_t kMaxHooks = 256;

  // Reads the move's class; reports what is missing and goes on.
  MoveInfoBase(MovesTypeBase& type, const ParamEntryPtr& moveClass);
  MoveInfoBase(const MoveInfoBase& other) = default;

  virtual bool CanBlendStep() const { return false; }
  virtual Ref<ActionContextBase> CreateFinishContext() const { return Ref<ActionContextBase>(); }
  // Replaces what the variant class of an animation subclass sets.
  virtual void Load(MovesTypeBase& type, const ParamEntryPtr& variantClass,
                    const ParamEntryPtr& actionsClass);

  // Phases per second, with the difficulty's share of the skill speed.
  float GetSpeed() const { return GetSpeed(CurrentAnimSpeedCoef()); }
  // The same for a share read once by the caller.
  float GetSpeed(float animSpeedCoef) const {
    float result = speed;
    if (fps != 0.0f && animation && animation->PhaseCount() > 0) {
      result = speedMult * fps / static_cast<float>(animation->PhaseCount());
    }
    return result * (1.0f + (skillSpeedCoef - 1.0f) * animSpeedCoef);
  }
  // The variant for the subclass, else this record.
  const MoveInfoBase& Effective(int32_t animSubclass) const {
    if (animSubclass >= 0 && animSubclass < variants.Size() && variants[animSubclass]) {
      return *variants[animSubclass];
    }
    return *this;
  }

  AutoArray<Ref<MoveInfoBase>> variants;
  Ref<AnimationRT> animation;
  // Held for a move whose animation is preloaded.
  ResidentAnimationUse resident;
  Ref<ActionMap> actionMap;
  float speed = 0.0f;
  float fps = 0.0f;
  float speedMult = 1.0f;
  float skillSpeedCoef = 1.0f;
  float relSpeedMin = 0.0f;
  float relSpeedMax = 0.0f;
  float interpolationSpeed = 0.0f;
  float walkcycles = 0.0f;
  float minPlayTime = 0.0f;
  bool terminal = false;
  bool soundEnabled = false;
  int32_t interpolationRestart = 0;
  RString soundOverride;
  // Sorted by time.
  AutoArray<AnimHook> hooks;
  int32_t equivalentTo = -1;

 private:
  void RequestAnimation(MovesTypeBase& type, const RString& file, bool reversed, bool preload);
  void ReadSoundEdges(const ParamEntry& edges);
  void ReadAnimHooks(const ParamEntry& hooksClass);
};

// A negative speed gives the seconds of one pass.
float MoveSpeedFromConfig(float speed);
// Clamped to [0, 1]; not above 0 (or not a number) gives 0.
float UnitFromConfig(float value);
