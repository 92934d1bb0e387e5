#pragma once
// The Game project's native class descriptors (class_descriptors.h): one
// creation function per descriptor class, named after it with "_new",
// which binds the script class of the given name as the module sees it and
// answers the descriptor, or null when the scripts declare no such class.
// The Game project's registration (game_natives.h) makes them in its order
// and fills the host's class table; a class the scripts lack leaves its
// entry empty, silently.

#include <string_view>

#include "bindings/scripting/class_descriptors.h"

namespace game {

// The factory of the native entity objects behind the descriptor of that
// name ("ObjectClass", "ManClass" ...), installed by the layer that builds
// them before the scripts compile; null removes it. Until one is installed
// instances of that kind are refused, but for the objects of the layers
// below the scripts, which are built in: plain objects ("ObjectClass",
// "CameraHolderClass", "EntityAIClass"), typed ones ("ObjectTypedClass",
// "ProxyInventoryClass", "SoundOnVehicleClass"), scripted entities
// ("ScriptedEntityClass"), the items of game/inventory and the four kinds of
// wind-animated vegetation ("TreeHardClass" ...). An installed factory
// takes the place of a built-in one.
void InstallNativeEntityFactory(std::string_view descriptorName,
                                const NativeEntityFactory* factory);
// The same for the script-owned native objects built above the scripts
// ("UIScriptedMenuClass", "HumanCommandActionCallbackClass",
// "VornPlayerCameraClass", "GameOptionsClass").
void InstallNativeInstanceFactory(std::string_view descriptorName,
                                  const NativeInstanceFactory* factory);

#define VORN_GAME_DESCRIPTOR(Descriptor) \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module);
VORN_GAME_DESCRIPTOR(CGameClass)
VORN_GAME_DESCRIPTOR(MissionClass)
// Instance descriptors: the class link over the native part, or the native
// object the bindings build (native_objects.h).
VORN_GAME_DESCRIPTOR(PlayerIdentityClass)
VORN_GAME_DESCRIPTOR(InputClass)
VORN_GAME_DESCRIPTOR(UIManagerClass)
VORN_GAME_DESCRIPTOR(MenuDataClass)
VORN_GAME_DESCRIPTOR(SelectionClass)
VORN_GAME_DESCRIPTOR(LODClass)
VORN_GAME_DESCRIPTOR(HumanItemBehaviorCfgClass)
VORN_GAME_DESCRIPTOR(HumanInputControllerClass)
VORN_GAME_DESCRIPTOR(VornPlayerTypeClass)
VORN_GAME_DESCRIPTOR(SMovementStateClass)
VORN_GAME_DESCRIPTOR(SCameraResultClass)
VORN_GAME_DESCRIPTOR(CargoClass)
VORN_GAME_DESCRIPTOR(WorldClass)
VORN_GAME_DESCRIPTOR(OptionsAccessClass)
VORN_GAME_DESCRIPTOR(ActionClass)
VORN_GAME_DESCRIPTOR(ActionMenuContextClass)
VORN_GAME_DESCRIPTOR(NumericOptionsAccessClass)
VORN_GAME_DESCRIPTOR(ListOptionsAccessClass)
VORN_GAME_DESCRIPTOR(SwitchOptionsAccessClass)
VORN_GAME_DESCRIPTOR(EntityScriptedActivityClass)
// Built through an installed factory (InstallNativeInstanceFactory).
VORN_GAME_DESCRIPTOR(HumanCommandActionCallbackClass)
VORN_GAME_DESCRIPTOR(VornPlayerCameraClass)
VORN_GAME_DESCRIPTOR(GameOptionsClass)
// Managed.
VORN_GAME_DESCRIPTOR(UIMenuPanelClass)
VORN_GAME_DESCRIPTOR(UIScriptedMenuClass)
// Entity descriptors, building their objects through the installed factory.
VORN_GAME_DESCRIPTOR(ObjectClass)
VORN_GAME_DESCRIPTOR(ObjectTypedClass)
VORN_GAME_DESCRIPTOR(CameraHolderClass)
VORN_GAME_DESCRIPTOR(ScriptedEntityClass)
VORN_GAME_DESCRIPTOR(EntityAIClass)
VORN_GAME_DESCRIPTOR(ManClass)
VORN_GAME_DESCRIPTOR(HumanClass)
VORN_GAME_DESCRIPTOR(VornPlayerClass)
VORN_GAME_DESCRIPTOR(ProxySubpartClass)
VORN_GAME_DESCRIPTOR(ProxyInventoryClass)
VORN_GAME_DESCRIPTOR(ProxyCrewClass)
VORN_GAME_DESCRIPTOR(InventoryItemClass)
VORN_GAME_DESCRIPTOR(TransportClass)
VORN_GAME_DESCRIPTOR(TankOrCarClass)
VORN_GAME_DESCRIPTOR(BuildingClass)
VORN_GAME_DESCRIPTOR(SoundOnVehicleClass)
// The World project's entity descriptors.
VORN_GAME_DESCRIPTOR(TreeHardClass)
VORN_GAME_DESCRIPTOR(TreeSoftClass)
VORN_GAME_DESCRIPTOR(BushHardClass)
VORN_GAME_DESCRIPTOR(BushSoftClass)
VORN_GAME_DESCRIPTOR(ItemTransmitterClass)
VORN_GAME_DESCRIPTOR(MagazineClass)
VORN_GAME_DESCRIPTOR(WeaponClass)
VORN_GAME_DESCRIPTOR(ItemMegaphoneClass)
VORN_GAME_DESCRIPTOR(ItemBookClass)
VORN_GAME_DESCRIPTOR(ItemCompassClass)
VORN_GAME_DESCRIPTOR(ItemGPSClass)
VORN_GAME_DESCRIPTOR(ItemWatchClass)
VORN_GAME_DESCRIPTOR(ItemRadioClass)
VORN_GAME_DESCRIPTOR(ItemMapClass)
VORN_GAME_DESCRIPTOR(ItemOpticsClass)
VORN_GAME_DESCRIPTOR(ItemSuppressorClass)
VORN_GAME_DESCRIPTOR(ItemGrenadeClass)
VORN_GAME_DESCRIPTOR(ClothingClass)
VORN_GAME_DESCRIPTOR(LightAIClass)
VORN_GAME_DESCRIPTOR(ZombieClass)
VORN_GAME_DESCRIPTOR(AnimalClass)
VORN_GAME_DESCRIPTOR(FountainClass)
VORN_GAME_DESCRIPTOR(ChurchClass)
VORN_GAME_DESCRIPTOR(PASBroadcasterClass)
VORN_GAME_DESCRIPTOR(StaticTransmitterClass)
#undef VORN_GAME_DESCRIPTOR

}  // namespace game
