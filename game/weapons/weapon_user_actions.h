#pragma once
// The weapon actions an armed entity offers its own person from the
// action menu (load a chamber, switch or load a magazine, use a weapon),
// their texts, performing them, and the player's weapon keys. A magazine
// action names a magazine of the person's own inventory, so that the
// server's check of a player's request finds it within the person's reach.

#include <cstdint>
#include <optional>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "entities/entity_user_actions.h"
#include "entities/shot_launch.h"
#include "entities/turret_context.h"

class EntityAI;
class EntityAIFull;
class MuzzleType;
class WeaponModePtr;

namespace action_type {
inline constexpr int32_t kSwitchMagazine = 13;
inline constexpr int32_t kUseWeapon = 14;
inline constexpr int32_t kLoadMagazine = 15;
inline constexpr int32_t kLoadOtherMagazine = 16;
inline constexpr int32_t kLoadEmptyMagazine = 17;
inline constexpr int32_t kLoadChamber = 18;
}  // namespace action_type

// Registers the weapon action types with the request table.
void RegisterWeaponActions();

// No weapon action while the primary slot's current mode fires a burst.
bool CanUseWeaponActionsNow(EntityAIFull& entity);
// The weapon actions of the entity's slot for its own person.
void CollectWeaponActions(EntityAIFull& entity, const ActionCollector& collect, EntityAI* person);
// The reload actions of one muzzle: its fullest carried magazine of the
// loaded type, then of each other type it takes.
void AddMagazineActions(EntityAIFull& entity, const ActionCollector& collect, const TurretContext& slot,
                        const WeaponModePtr& mode, const MuzzleType* muzzleType);
// The action's menu text; none for a type that is no weapon action.
std::optional<bool> WeaponActionTexts(EntityAIFull& entity, AutoArray<RString>& texts, const Action& action,
                                      EntityAI* person);
// False for a type that is no weapon action.
bool PerformWeaponAction(EntityAIFull& entity, const Action& action, EntityAI* person);
// The magazine asked for the slot's muzzle that takes it, the current
// weapon's first.
bool LoadMagazineFor(EntityAIFull& entity, const TurretContext& slot, EntityAI& magazine);
// One step of the player's weapon keys on the slot.
void ProcessWeaponKeys(EntityAIFull& entity, const WeaponInputKeys& keys, const TurretContextEx& slot);
