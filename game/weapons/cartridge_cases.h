#pragma once
// The spent case a reload throws out of the weapon: a short-lived thing
// of the cartridge's case type, made only where a camera can see it.

class AmmoType;
class EntityAIFull;
class WeaponModePtr;

// Cases are made within this distance of the camera (the view distance at
// most).
inline constexpr float kCartridgeCaseCameraRange = 100.0f;

// A case of the ammunition's "cartridge" type leaves the mode's muzzle at
// its ejection point with its ejection velocity (turned with the owner,
// plus the owner's speed) and steps as a world effect. Nothing without an
// ammunition or a case type, or without a camera in range: the dedicated
// server, which has no camera, makes none.
void EjectCartridgeCase(EntityAIFull& owner, const WeaponModePtr& mode, const AmmoType* ammo);
