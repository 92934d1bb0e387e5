/*
 * Supplies the functions that bind script class names to native descriptors, most of them
 * generated by macros. Some descriptors only need an instance size, some name their native type
 * directly, and others look up a factory by descriptor name. That lookup runs when the _new
 * function is called, so a factory has to be installed before its class is bound. Entity factories
 * and plain instance factories are kept in separate registries.
 */
#include "game/scripting/game_descriptors.h"

#include <map>
#include <string>

#include "game/scripting/game_object.h"
#include "game/scripting/native_objects.h"

namespace game {

namespace {

using ClassDescriptor = InstanceDescriptor<zrn::Class>;
using ManagedDescriptor = InstanceDescriptor<zrn::ManagedClass>;

// Each factory type gets its own map, so an entity factory and an instance factory may share a
// name without clashing. The map is created on first use, which lets installers run during static
// initialisation.
template <typename Factory>
std::map<std::string, const Factory*, std::less<>>& Factories() {
  // Only pointers are stored, so an installed factory must stay alive as long as it can be looked
  // up or used by a descriptor. The transparent comparison std::less<> allows searching with a
  // string_view without building a string.
  static std::map<std::string, const Factory*, std::less<>> factories;
  return factories;
}

// An unknown name gives null, not an error. For entities the descriptor can still be made:
// EntityDescriptor then sizes itself for the managed header alone, and its NewInstance reports an
// error to the script.
template <typename Factory>
const Factory* FindFactory(std::string_view descriptorName) {
  const auto& factories = Factories<Factory>();
  const auto found = factories.find(descriptorName);
  return found != factories.end() ? found->second : nullptr;
}

template <typename Factory>
void InstallFactory(std::string_view descriptorName, const Factory* factory) {
  auto& factories = Factories<Factory>();
  // Null means removal, and removing a name that was never installed does nothing. Erasing through
  // the iterator reuses the search already done.
  if (factory == nullptr) {
    const auto found = factories.find(descriptorName);
    if (found != factories.end()) factories.erase(found);
    return;
  }
  // A second installation under the same name replaces the first, so the latest factory wins for
  // classes bound afterwards.
  factories[std::string(descriptorName)] = factory;
}

}  // namespace

// The name must match the descriptor's identifier exactly, including case and without the _new
// ending. For example, "ManClass" serves ManClass_new, because the macro below turns the
// identifier into the lookup key.
void InstallNativeEntityFactory(std::string_view descriptorName,
                                const NativeEntityFactory* factory) {
  InstallFactory(descriptorName, factory);
}

// The overload's pointer type selects the registry. "GameOptionsClass" installed here is found by
// GameOptionsClass_new, but would not be found by an entity descriptor.
void InstallNativeInstanceFactory(std::string_view descriptorName,
                                  const NativeInstanceFactory* factory) {
  InstallFactory(descriptorName, factory);
}

// This class and the next bind through their own static Bind instead of a macro, so neither size
// nor factory is passed here.
zrn::Class* CGameClass_new(const char* name, zrn::ScriptModule& module) {
  return CGameClass::Bind(name, module);
}

zrn::Class* MissionClass_new(const char* name, zrn::ScriptModule& module) {
  return MissionClass::Bind(name, module);
}

// Expands to one function per descriptor: InputClass becomes InputClass_new(name, module). The
// size is cast because sizeof yields a size_t while the binding is given 32 bits.
#define VORN_INSTANCE_DESCRIPTOR(Descriptor, Kind, size)                      \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<Kind>(name, module, static_cast<uint32_t>(size));   \
  }
// These classes pass a shared constant as their native size. UIMenuPanelClass, the last of the
// group, is a managed class and therefore needs room for a whole zrn::ManagedInstance.
VORN_INSTANCE_DESCRIPTOR(InputClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(UIManagerClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(LODClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(HumanItemBehaviorCfgClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(HumanInputControllerClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(VornPlayerTypeClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SMovementStateClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SCameraResultClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(WorldClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(ActionMenuContextClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(UIMenuPanelClass, ManagedDescriptor, sizeof(zrn::ManagedInstance))
#undef VORN_INSTANCE_DESCRIPTOR

#define VORN_NATIVE_DESCRIPTOR(Descriptor, Kind, Native)                     \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<NativeDescriptor<Kind, Native>>(name, module);      \
  }
VORN_NATIVE_DESCRIPTOR(PlayerIdentityClass, zrn::Class, PlayerIdentityNative)
VORN_NATIVE_DESCRIPTOR(MenuDataClass, zrn::Class, MenuDataNative)
VORN_NATIVE_DESCRIPTOR(SelectionClass, zrn::Class, SelectionNative)
VORN_NATIVE_DESCRIPTOR(CargoClass, zrn::Class, CargoNative)
VORN_NATIVE_DESCRIPTOR(OptionsAccessClass, zrn::Class, OptionsAccess)
VORN_NATIVE_DESCRIPTOR(NumericOptionsAccessClass, zrn::Class, NumericOptionsAccess)
VORN_NATIVE_DESCRIPTOR(ListOptionsAccessClass, zrn::Class, ListOptionsAccess)
VORN_NATIVE_DESCRIPTOR(SwitchOptionsAccessClass, zrn::Class, SwitchOptionsAccess)
VORN_NATIVE_DESCRIPTOR(EntityScriptedActivityClass, zrn::Class, EntityScriptedActivity)
VORN_NATIVE_DESCRIPTOR(ActionClass, zrn::Class, ActionNative)
#undef VORN_NATIVE_DESCRIPTOR

#define VORN_FACTORY_DESCRIPTOR(Descriptor, Kind)                             \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<FactoryDescriptor<Kind>>(                           \
        name, module, FindFactory<NativeInstanceFactory>(#Descriptor));       \
  }
VORN_FACTORY_DESCRIPTOR(HumanCommandActionCallbackClass, zrn::Class)
VORN_FACTORY_DESCRIPTOR(VornPlayerCameraClass, zrn::Class)
VORN_FACTORY_DESCRIPTOR(GameOptionsClass, zrn::Class)
VORN_FACTORY_DESCRIPTOR(UIScriptedMenuClass, zrn::ManagedClass)
#undef VORN_FACTORY_DESCRIPTOR

#define VORN_ENTITY_DESCRIPTOR(Descriptor)                                             \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) {          \
    return BindDescriptor<EntityDescriptor>(name, module, FindFactory<NativeEntityFactory>(#Descriptor)); \
  }
VORN_ENTITY_DESCRIPTOR(ObjectClass)
VORN_ENTITY_DESCRIPTOR(ObjectTypedClass)
VORN_ENTITY_DESCRIPTOR(CameraHolderClass)
VORN_ENTITY_DESCRIPTOR(ScriptedEntityClass)
VORN_ENTITY_DESCRIPTOR(EntityAIClass)
VORN_ENTITY_DESCRIPTOR(ManClass)
VORN_ENTITY_DESCRIPTOR(HumanClass)
VORN_ENTITY_DESCRIPTOR(VornPlayerClass)
VORN_ENTITY_DESCRIPTOR(ProxySubpartClass)
VORN_ENTITY_DESCRIPTOR(ProxyInventoryClass)
VORN_ENTITY_DESCRIPTOR(ProxyCrewClass)
VORN_ENTITY_DESCRIPTOR(InventoryItemClass)
VORN_ENTITY_DESCRIPTOR(TransportClass)
VORN_ENTITY_DESCRIPTOR(TankOrCarClass)
VORN_ENTITY_DESCRIPTOR(BuildingClass)
VORN_ENTITY_DESCRIPTOR(SoundOnVehicleClass)
#undef VORN_ENTITY_DESCRIPTOR

}  // namespace game
