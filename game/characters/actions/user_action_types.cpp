/*
 * Turns action type numbers into names and names back into numbers through one table, in which the
 * position of a name is its number. Both lookups report failure by value, nullptr one way and -1
 * the other, so callers test the result before using it.
 */
#include "game/characters/actions/user_action_types.h"

#include "core/strings/c_string.h"

namespace user_action_types {
namespace {

// The order is the numbering: a name inserted in the middle shifts the numbers of those after it.
// More names than kUIActionTypeCount do not compile, while fewer leave null entries at the end, so
// the count and the list change together.
constexpr const char* kNames[kUIActionTypeCount] = {
    "None", "GetInDriver", "GetInPilot", "GetInCargo", "GetInTurret", "Heal", "Repair", "Refuel", "GetOut",
    "LightOn", "LightOff", "EngineOn", "EngineOff", "SwitchMagazine", "UseWeapon", "LoadMagazine",
    "LoadOtherMagazine", "LoadEmptyMagazine", "LoadChamber", "TakeFlag", "ReturnFlag", "TurnIn", "TurnOut", "Land",
    "CancelLand", "Eject", "MoveToDriver", "MoveToPilot", "MoveToGunner", "MoveToCommander", "MoveToCargo",
    "MoveToTurret", "HideBody", "TouchOff", "StartTimer", "SetTimer", "Deactivate", "NVGoggles", "NVGogglesOff",
    "ManualFire", "ManualFireCancel", "AutoHover", "AutoHoverCancel", "StrokeFist", "StrokeGun", "LadderUp",
    "LadderDown", "LadderOnDown", "LadderOnUp", "LadderOff", "FireInflame", "FirePutDown", "LandGear", "LandGearUp",
    "FlapsDown", "FlapsUp", "ScudLaunch", "ScudStart", "ScudCancel", "User", "UserType", "OpenHouseDoor",
    "OpenHouseDoorLocked", "CloseHouseDoor", "LockHouseDoor", "UnlockHouseDoor", "TakeMine", "DeactivateMine",
    "CancelAction", "Gear", "HealSoldier", "GetOver", "FirstAid", "IRLaserOn", "IRLaserOff", "GunLightOn",
    "GunLightOff", "ArtilleryComputer", "RepairVehicle", "TakeVehicleControl", "SuspendVehicleControl",
    "LockVehicleControl", "UnlockVehicleControl", "SearchLightOn", "SearchLightOff", "CollisionLightOn",
    "CollisionLightOff", "RadioOn", "RadioOff", "RadioVolumeUp", "RadioVolumeDown", "RadioNextChannel",
    "RadioPrevChannel", "TransmitterOn", "TransmitterOff", "TransmitterNextChannel", "TransmitterPrevChannel",
    "ObjectAction", "SurfaceAction", "ScriptAction", "Crafting", "DetachAttachment", "TakeItem", "TakeItemToHands",
    "TakeItemToCargo", "TakeItemAsOwned", "TakeItemAsAttachment", "DropItem", "PutMagazine", "Inspect",
    "UnpinGrenade", "PinGrenade", "IgniteGrenade", "EmptyMagazine", "ChamberByMagazine", "MoveToMagazine",
    "SplitMagazine", "Salute", "Surrender", "SitDown", "Taunt", "Clap", "Point", "ThumbsUp", "FacePalm", "Silence",
    "CutThroat", "Suicide", "Heart", "MilitarySalute", "SitDownRelax", "SosGesture", "DanceVictory", "Laying",
    "Timeout", "Dance", "Kneel", "WashHands", "Shave", "Talk", "Tell",
};

}  // namespace
}  // namespace user_action_types

// For 5 this gives "Heal", since "None" is 0. The pointer is to a literal and is not freed.
const char* UIActionTypeName(int32_t type) {
  return type >= 0 && type < kUIActionTypeCount ? user_action_types::kNames[type] : nullptr;
}

int32_t UIActionTypeByName(const char* name) {
  if (name == nullptr) return -1;
  // A linear search, so a name costs up to kUIActionTypeCount comparisons; "Heal" is found at 5 on
  // the sixth.
  for (int32_t type = 0; type < kUIActionTypeCount; ++type) {
    if (StrICmp(user_action_types::kNames[type], name) == 0) return type;
  }
  return -1;
}
