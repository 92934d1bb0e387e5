#pragma once
// The natives of a player character's script faces: "HumanInputController"
// (what the cameras' scripts read of the player's input), "VornPlayerType"
// (the item-in-hands profiles and the camera creators of the type) and the
// current camera of "VornPlayer". A face whose object is gone, or an
// instance a script made itself, answers the neutral value and changes
// nothing.

#include "src/script/vm/script_types.h"

namespace game {

// A vector of the frame's yaw change, pitch change and 0 (radians).
void InputControllerGetAimChange(zrn::Instance* self, void** arguments, zrn::Variable* result);
void InputControllerCameraIsFreeLook(zrn::Instance* self, void** arguments, zrn::Variable* result);
void InputControllerCamera3rdIsRightShoulder(zrn::Instance* self, void** arguments, zrn::Variable* result);

// (item class, animation instance, HumanItemBehaviorCfg) → the entry's
// place, -1 when refused (no record, a full table).
void PlayerTypeAddItemInHandsProfile(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PlayerTypeResetItemInHandsProfiles(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (animation instance, HumanItemBehaviorCfg).
void PlayerTypeSetDefaultItemInHandsProfile(zrn::Instance* self, void** arguments, zrn::Variable* result);
// (camera id 0 to 63, a class extending "VornPlayerCamera"); another class
// is refused with a line naming it, an id outside the table with the
// table's line.
void PlayerTypeRegisterCameraCreator(zrn::Instance* self, void** arguments, zrn::Variable* result);
void PlayerTypeResetCameraCreators(zrn::Instance* self, void** arguments, zrn::Variable* result);

// The top camera of the player's stack as the scripts see it; null with
// none.
void VornPlayerGetCurrentCamera(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
