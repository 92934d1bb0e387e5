#include "game/scripting/game_descriptors.h"

#include <map>
#include <string>

#include "game/scripting/quillon_api.h"

namespace game {

namespace {

using ClassDescriptor = InstanceDescriptor<zrn::Class>;
using ManagedDescriptor = InstanceDescriptor<zrn::ManagedClass>;

std::map<std::string, const NativeEntityFactory*, std::less<>>& EntityFactories() {
  static std::map<std::string, const NativeEntityFactory*, std::less<>> factories;
  return factories;
}

const NativeEntityFactory* EntityFactory(std::string_view descriptorName) {
  const auto& factories = EntityFactories();
  const auto found = factories.find(descriptorName);
  return found != factories.end() ? found->second : nullptr;
}

using CreationFunction = zrn::Class* (*)(const char* name, zrn::ScriptModule& module);

// The script class each creation function binds, in the class table's
// order of the Game project's registration.
struct DescriptorRow {
  const char* scriptClass;
  CreationFunction create;
};

}  // namespace

void InstallNativeEntityFactory(std::string_view descriptorName,
                                const NativeEntityFactory* factory) {
  auto& factories = EntityFactories();
  if (factory == nullptr) {
    const auto found = factories.find(descriptorName);
    if (found != factories.end()) factories.erase(found);
    return;
  }
  factories[std::string(descriptorName)] = factory;
}

#define VORN_INSTANCE_DESCRIPTOR(Descriptor, Kind, size)                      \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<Kind>(name, module, static_cast<uint32_t>(size));   \
  }
VORN_INSTANCE_DESCRIPTOR(PlayerIdentityClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(InputClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(UIManagerClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(MenuDataClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SelectionClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(LODClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(HumanItemBehaviorCfgClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(HumanInputControllerClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(VornPlayerTypeClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SMovementStateClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SCameraResultClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(CargoClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(WorldClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(OptionsAccessClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(ActionClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(ActionMenuContextClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(UIMenuPanelClass, ManagedDescriptor, sizeof(zrn::ManagedInstance))
#undef VORN_INSTANCE_DESCRIPTOR

#define VORN_ENTITY_DESCRIPTOR(Descriptor)                                             \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) {          \
    return BindDescriptor<EntityDescriptor>(name, module, EntityFactory(#Descriptor)); \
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

void BindGameDescriptors(zrn::ScriptModule& module, CQuillonAPI& api) {
  static constexpr DescriptorRow kRows[] = {
      {"PlayerIdentity", &PlayerIdentityClass_new},
      {"Input", &InputClass_new},
      {"UIManager", &UIManagerClass_new},
      {"UIMenuPanel", &UIMenuPanelClass_new},
      {"MenuData", &MenuDataClass_new},
      {"Selection", &SelectionClass_new},
      {"LOD", &LODClass_new},
      {"Object", &ObjectClass_new},
      {"ObjectTyped", &ObjectTypedClass_new},
      {"Camera", &CameraHolderClass_new},
      {"ScriptedEntity", &ScriptedEntityClass_new},
      {"EntityAI", &EntityAIClass_new},
      {"Man", &ManClass_new},
      {"HumanItemBehaviorCfg", &HumanItemBehaviorCfgClass_new},
      {"HumanInputController", &HumanInputControllerClass_new},
      {"Human", &HumanClass_new},
      {"VornPlayerType", &VornPlayerTypeClass_new},
      {"VornPlayer", &VornPlayerClass_new},
      {"HumanMovementState", &SMovementStateClass_new},
      {"VornPlayerCameraResult", &SCameraResultClass_new},
      {"ProxySubpart", &ProxySubpartClass_new},
      {"ProxyInventory", &ProxyInventoryClass_new},
      {"ProxyCrew", &ProxyCrewClass_new},
      {"Cargo", &CargoClass_new},
      {"InventoryItem", &InventoryItemClass_new},
      {"Transport", &TransportClass_new},
      {"TankOrCar", &TankOrCarClass_new},
      {"Building", &BuildingClass_new},
      {"World", &WorldClass_new},
      {"SoundOnVehicle", &SoundOnVehicleClass_new},
      {"OptionsAccess", &OptionsAccessClass_new},
      {"Action", &ActionClass_new},
      {"ActionMenuContext", &ActionMenuContextClass_new},
  };
  for (const DescriptorRow& row : kRows) {
    if (zrn::Class* const descriptor = row.create(row.scriptClass, module))
      api.SetClassEntry(row.scriptClass, descriptor);
  }
}

}  // namespace game
