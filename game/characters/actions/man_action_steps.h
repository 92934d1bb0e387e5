#pragma once
// The character's steps that the contexts and requests call and that
// later layers of the character own (melee state, hands changes, throwing,
// firing, the hand item's release). Until installed each does nothing,
// said once in the report log.

#include <cstdint>

#include "core/strings/rstring.h"
#include "entities/weapons_state.h"

class EntityAI;
class Man;

class ManActionSteps {
 public:
  virtual ~ManActionSteps() = default;
  virtual void SetCloseRangeState(Man& man, int32_t state);
  // The hand item is let go with that force and hook parameter.
  virtual void DropHandItem(Man& man, float force, const RString& hookParam);
  virtual void ReleaseThrownObject(Man& man, EntityAI* object);
  virtual void ReleaseHandItemIfAny(Man& man);
  // The hands change under way is given up.
  virtual void AbandonHandsChange(Man& man);
  // The person's take-into-hands step: the item goes into the hands.
  virtual void TakeIntoHands(Man& man, EntityAI& item);
  // The hands are emptied (on the server the hand item is put away; on a
  // client the request is sent).
  virtual void EmptyHands(Man& man);
  // The item on its way into the hands arrives at once.
  virtual void ChangeHandItem(Man& man, EntityAI& item);
  virtual void KeepWeaponRaised(Man& man);
  virtual void CommitSuicide(Man& man);
  virtual void MeleeAttackHit(Man& man);
  // The item's throw preparation at that time (milliseconds).
  virtual void PrepareThrow(EntityAI& item, int32_t time);
  // The network manager is told the bow draw state of a local character.
  virtual void SendBowDrawState(Man& man, int32_t state);
  // A blood spill under the character (the effects' chance and setting).
  virtual void SpillBlood(Man& man);
  // The door of the character's vehicle closes.
  virtual void CloseVehicleDoor(Man& man, int32_t door);
  // Aim, lean, shake and hunch are recomputed.
  virtual void RecomputeAdjustments(Man& man);
  // The character's fire request with the mode.
  virtual void FireRequest(Man& man, const WeaponModePtr& mode);
  // Whether the character may use optics now.
  virtual bool MayUseOptics(Man& man);
  // A melee attack started: the item (null: the bare hands) becomes the
  // character's melee weapon with its range points.
  virtual void TakeMeleeWeapon(Man& man, EntityAI* item);
  // The other machines are asked to play the request of the action.
  virtual void SendPlayRequest(Man& man, const RString& action, int32_t function, bool flag);
  // The item is told its new owner.
  virtual void OwnerChanged(EntityAI& item, Man& owner);
};

ManActionSteps& CurrentManActionSteps();
// Null restores the stand-in; the previous is returned.
ManActionSteps* InstallManActionSteps(ManActionSteps* steps);
