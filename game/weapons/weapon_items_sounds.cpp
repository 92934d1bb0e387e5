// The weapons layer's answers for the armed entity's weapon cursor, case
// points and weapon sounds.

#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "game/weapons/fire_sound_state.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapons_state_ops.h"

bool GameWeaponItems::HidesAimCursor(const WeaponModePtr& mode) const {
  const MuzzleType* const type = GetMuzzleType(mode);
  // A mode without a muzzle type does not hide the cursor. With a type the flag is turned round:
  // showAimCursorInternal false gives true.
  return type != nullptr && !type->showAimCursorInternal;
}

bool GameWeaponItems::CaseEjectionPoints(const WeaponModePtr& mode, int32_t& position, int32_t& velocity) const {
  const MuzzleType* const type = GetMuzzleType(mode);
  // Returns before either index is written, so the caller's values stay as they were.
  if (type == nullptr) return false;
  position = type->cartridgeOutPosIndex;
  velocity = type->cartridgeOutVelIndex;
  return true;
}

void GameWeaponItems::PlayDrySound(EntityAIFull& entity, const TurretContextEx& context,
                                   const WeaponModePtr& mode) const {
  FireSoundState* const state = FireSoundOf(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  // Both are needed: the state does the playing and the type supplies the sound.
  if (state != nullptr && type != nullptr) state->PlayOnState(entity, context, mode, type->drySound);
}

void GameWeaponItems::PlayPrepareSound(EntityAIFull& entity, const TurretContextEx& context,
                                       const WeaponModePtr& mode) const {
  // The random number is drawn only when there is a state to play with.
  if (FireSoundState* const state = FireSoundOf(mode)) state->PlayPrepare(entity, context, mode, RandomFloat());
}

void GameWeaponItems::PlayModeSound(const WeaponModePtr& mode, EntityAIFull* entity, const TurretContextEx& context,
                                    const SoundPars& pars) const {
  // Here the number is drawn at each call, before it is known whether anything will sound.
  PlayWeaponModeSound(mode, entity, context, pars, RandomFloat());
}
