#pragma once
// The melee and action-sound parameters of an entity type, read from its
// "Melee" class: the reach and swing of a hit, the move action of the
// attack, the ammunition that describes the hit, and the action sounds of
// the item and of its sound states. Shared by reference from the type.

#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/action_sounds.h"
#include "game/weapons/ammunition/ammo_type.h"

class VehicleTypeBank;

class CloseRangePars : public RefCount {
 public:
  // Every key is optional; an absent one leaves its field as it was. The
  // ammunition's class is found in the bank (the program's when none is
  // given).
  void Load(const ParamEntry& meleeClass, VehicleTypeBank* bank = nullptr);

  float range = 0.0f;
  float swingTime = 0.0f;
  bool useCursor = false;
  RString action;
  Ref<AmmoType> ammo;
  Ref<ActionSounds> actionSounds;
  Ref<ActionSounds> soundIdle;
  Ref<ActionSounds> soundIdlePowered;
  Ref<ActionSounds> soundSwitchOn;
  Ref<ActionSounds> soundSwitchOff;
  Ref<ActionSounds> soundSwitchOnFail;
  Ref<ActionSounds> soundUse;
  Ref<ActionSounds> soundUsePowered;
};

// The parameters of the class's "Melee" member class; null without one.
Ref<CloseRangePars> ReadCloseRangePars(const ParamEntryPtr& typeClass, VehicleTypeBank* bank = nullptr);
