#pragma once
// What every move of a character says, in the full-body layer and in the
// gesture layer alike: may the character fire, use optics, its inventory,
// actions or gestures, must it hold nothing, is it restrained, how does its
// head bob; and the four weight curves of the hand and leg inverse
// kinematics over the move's phase.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "modelanim/moves/move_info.h"

class ParamEntry;

// A context that makes the character put its weapon away while the move
// plays. Made by the character's actions once they exist; until then no
// move carries one.
using ForceUnarmedContextMaker = Ref<ActionContextBase> (*)();
// Returns the previous maker; null goes back to making none.
ForceUnarmedContextMaker InstallForceUnarmedContextMaker(ForceUnarmedContextMaker maker);

class MoveInfoManCommon : public MoveInfoBase {
 public:
  // Items of a curve beyond these are not read.
  static constexpr int32_t kMaxCurveItems = 1024;
  static constexpr int32_t kHeadBobUnset = 0;
  static constexpr int32_t kHeadBobBeginEnd = 2;

  // The flags and curves of the move's class.
  MoveInfoManCommon(MovesTypeBase& type, const ParamEntryPtr& moveClass);
  MoveInfoManCommon(const MoveInfoManCommon& other) = default;

  // The context the moves attach when the move starts: one that forces the
  // character unarmed for such a move, else none.
  Ref<ActionContextBase> CreateFinishContext() const override;
  // A subclass's class on top of a copied record: the curves it names.
  void Load(MovesTypeBase& type, const ParamEntryPtr& variantClass, const ParamEntryPtr& actionsClass) override;

  float LeftHandIKWeight(float phase) const;
  float RightHandIKWeight(float phase) const;
  float LeftLegIKWeight(float phase) const;
  float RightLegIKWeight(float phase) const;

  int32_t enableOptics = 0;
  bool disableWeapons = false;
  bool showWeaponAim = false;
  bool forceAim = false;
  bool enableMissile = false;
  bool enableBinocular = false;
  bool showItemInHand = false;
  bool showItemInRightHand = false;
  bool showHandGun = false;
  bool disableinventory = false;
  bool disableweaponchange = false;
  bool isRestrained = false;
  bool canUseActions = true;
  bool canUseGestures = true;
  bool canPullTrigger = false;
  bool forceUnarmed = false;
  AutoArray<float> leftHandIKCurve;
  AutoArray<float> rightHandIKCurve;
  AutoArray<float> leftLegIKCurve;
  AutoArray<float> rightLegIKCurve;
  float headBobStrength = 0.0f;
  int32_t headBobMode = kHeadBobUnset;
};

// The curve becomes the entry's array (at most kMaxCurveItems items) when
// the class has one of that name; sizes that make no pairs are warned about
// and kept.
void ReadIKCurve(AutoArray<float>& curve, const ParamEntry& moveClass, const char* name);
// The weight at the phase: 0 for an empty curve, the value of a single one;
// else linear between the (phase, weight) pairs, the first weight before
// them and the last after. A trailing value without its partner is ignored.
float EvaluateIKCurve(const AutoArray<float>& curve, float x);
