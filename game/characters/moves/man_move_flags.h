#pragma once
// One accessor per move flag and value the character asks of its moves:
// the predicates of the move tests and the values of the blended queries.

#include "game/characters/moves/move_info_man.h"

// Flags of either layer's moves.
inline bool MoveDisablesWeapons(const MoveInfoManCommon& move) { return move.disableWeapons; }
inline bool MoveEnablesBinocular(const MoveInfoManCommon& move) { return move.enableBinocular; }
inline bool MoveEnablesMissile(const MoveInfoManCommon& move) { return move.enableMissile; }
inline bool MoveForcesAim(const MoveInfoManCommon& move) { return move.forceAim; }
inline bool MoveCanUseActions(const MoveInfoManCommon& move) { return move.canUseActions; }
inline bool MoveCanUseGestures(const MoveInfoManCommon& move) { return move.canUseGestures; }
inline bool MoveDisablesInventory(const MoveInfoManCommon& move) { return move.disableinventory; }
inline bool MoveDisablesWeaponChange(const MoveInfoManCommon& move) { return move.disableweaponchange; }
inline bool MoveIsRestrained(const MoveInfoManCommon& move) { return move.isRestrained; }
inline bool MoveForcesUnarmed(const MoveInfoManCommon& move) { return move.forceUnarmed; }
inline bool MoveCanPullTrigger(const MoveInfoManCommon& move) { return move.canPullTrigger; }
inline int32_t MoveEnablesOptics(const MoveInfoManCommon& move) { return move.enableOptics; }

// Flags of the primary layer's moves.
inline bool MoveEnablesAutoActions(const MoveInfoMan& move) { return move.enableAutoActions; }
inline bool MoveAllowsMelee(const MoveInfoMan& move) { return move.allowMelee; }
inline bool MoveDisablesWeaponsLong(const MoveInfoMan& move) { return move.disableWeaponsLong; }
inline bool MoveEnablesDirectControl(const MoveInfoMan& move) { return move.enableDirectControl; }

// Values at a phase, for the blended value query.
inline float MoveLimitGunMovement(const MoveInfoMan& move, float) { return move.limitGunMovement; }
inline float MoveVisibleSize(const MoveInfoMan& move, float) { return move.visibleSize; }
inline float MoveBoundingSphere(const MoveInfoMan& move, float) { return move.boundingSphere; }
inline float MoveAimPrecision(const MoveInfoMan& move, float) { return move.aimPrecision; }
// On land from the begin value to the end value over the phase.
inline float MoveOnLand(const MoveInfoMan& move, float phase) {
  return (move.onLandBeg ? 1.0f : 0.0f) * (1.0f - phase) + (move.onLandEnd ? 1.0f : 0.0f) * phase;
}
// 1 for a move without animation or with one of kind 1, else 0.
inline float MoveAnimationKind(const MoveInfoMan& move, float) {
  return !move.animation || move.animation->Looped() == 1 ? 1.0f : 0.0f;
}
inline float MoveRightHandIK(const MoveInfoMan& move, float phase) { return move.RightHandIKWeight(phase); }
inline float MoveLeftHandIK(const MoveInfoMan& move, float phase) { return move.LeftHandIKWeight(phase); }
inline float MoveRightLegIK(const MoveInfoMan& move, float phase) { return move.RightLegIKWeight(phase); }
inline float MoveLeftLegIK(const MoveInfoMan& move, float phase) { return move.LeftLegIKWeight(phase); }
