#pragma once
// A move of a character's full-body layer: how the character may act and
// collide during it, the blend sets that weight its aiming, leaning, legs
// and head, its speed range and leaning, the variants that may follow it
// and its records per animation subclass; and a move of the gesture layer
// with its bone mask.

#include <cstdint>
#include <utility>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "game/characters/moves/move_info_man_common.h"
#include "modelanim/moves/blend_anim_type.h"
#include "modelanim/skeletal/collision_capsule.h"

class ParamEntry;

struct MoveVariant {
  // -1 for a name the moves do not know.
  int32_t move = -1;
  float probability = 0.0f;
};

enum class MoveBodyPosition : int32_t { Stand = 0, Kneel = 1, Prone = 2, Down = 3 };

class MoveInfoMan : public MoveInfoManCommon {
 public:
  // Items of a variant list beyond these are not read.
  static constexpr int32_t kMaxVariantItems = 1024;
  static constexpr float kMaxProbabilitySum = 1.0005f;
  static constexpr float kNoSpeed = 1e9f;

  MoveInfoMan(MovesTypeBase& type, const ParamEntryPtr& moveClass);
  // Shares every reference; the subclasses' own Load applies their class.
  MoveInfoMan(const MoveInfoMan& other) = default;

  bool CanBlendStep() const override { return canBlendStep; }
  void Load(MovesTypeBase& type, const ParamEntryPtr& variantClass, const ParamEntryPtr& actionsClass) override;

  // Writes the move's capsules into the target. With `safe` the safe shape
  // (true when there is one); else the ordinary one (always false). A move
  // without the shape asked for says so and answers false.
  bool UpdateCollision(CapsuleTarget& target, const AutoArray<int32_t>& vertices,
                       const AutoArray<int32_t>& components, bool safe) const;
  // Of the safe shape when there is one, else of the ordinary one; empty
  // bounds and name without either.
  std::pair<Vector3, Vector3> GetCollisionBounds() const;
  const RString& GetCollisionName() const;
  // (low, high) along the animation's z and x displacement.
  std::pair<float, float> GetSpeedRangeZ() const;
  std::pair<float, float> GetSpeedRangeX() const;
  float GetLeaningFactor(float phase) const;
  float GetVariantAfter(int32_t n) const;
  // -1 for an empty list or when the probabilities leave the draw over.
  int32_t ChooseVariantPlayer() const { return ChooseVariant(variantsPlayer); }
  int32_t ChooseVariantAI() const { return ChooseVariant(variantsAI); }
  // The same with the draw in [0, 1) given.
  static int32_t ChooseVariant(const AutoArray<MoveVariant>& variants, float draw);

  // The moves type's check that a move's files are ready: the animation,
  // then the collision models it names.
  static bool Preload(MovesTypeBase& type, const ParamEntryPtr& moveClass);

  // The record of the subclass, null when the move has none for it. Every
  // move query of every character asks it: inline.
  const MoveInfoMan* SubclassInfo(int32_t subclass) const {
    if (subclass < 0 || subclass >= variants.Size()) return nullptr;
    return static_cast<const MoveInfoMan*>(variants[subclass].Get());
  }

  bool disableWeaponsLong = false;
  bool onLandBeg = false;
  bool onLandEnd = false;
  bool enableAutoActions = false;
  bool allowMelee = false;
  bool onLadder = false;
  bool enableDirectControl = false;
  bool canBlendStep = false;
  float duty = 0.0f;
  float visibleSize = 0.0f;
  MoveBodyPosition bodyPosition = MoveBodyPosition::Stand;
  float aimPrecision = 0.0f;
  float camShakeFire = 1.0f;
  Ref<BlendAnimType> aimingBlend;
  Ref<BlendAnimType> aimingBodyBlend;
  Ref<BlendAnimType> leaningBlend;
  Ref<BlendAnimType> legsBlend;
  Ref<BlendAnimType> headBlend;
  Ref<BlendAnimType> shakeHandsBlend;
  Ref<BlendAnimType> shakeBodyBlend;
  float leaningFactorBeg = 0.0f;
  float leaningFactorEnd = 0.0f;
  float leaningFactorZeroPoint = 0.0f;
  float limitGunMovement = 0.0f;
  AutoArray<MoveVariant> variantsPlayer;
  AutoArray<MoveVariant> variantsAI;
  float variantAfter[3] = {0.0f, 0.0f, 0.0f};
  Ref<CollisionCapsule> collisionShape;
  Ref<CollisionCapsule> collisionShapeSafe;
  float boundingSphere = 0.0f;
  int32_t weaponIK = 0;
  bool subclassInherit = false;
  bool isSuicide = false;

 private:
  static int32_t ChooseVariant(const AutoArray<MoveVariant>& variants);
  void ReadCollisionShapes(MovesTypeBase& type, const ParamEntry& move);
  void ReadBlendSets(MovesTypeBase& type, const ParamEntry& move);
  void ReadSubclasses(MovesTypeBase& type, const ParamEntry& move);
  std::pair<float, float> SpeedRange(float displacement) const;
};

// Reads the array of the key into the list (the item rule of the moves'
// variant lists); a one-item list of an empty text copies the fallback.
void ReadMoveVariants(AutoArray<MoveVariant>& list, const MotionType& type, const ParamEntry& owner, const char* key,
                      const AutoArray<MoveVariant>* fallback);

class MoveInfoGestureMan : public MoveInfoManCommon {
 public:
  MoveInfoGestureMan(MovesTypeBase& type, const ParamEntryPtr& moveClass);
  MoveInfoGestureMan(const MoveInfoGestureMan& other) = default;

  Ref<BlendAnimType> mask;
};
