/*
 * Ties script classes to the native objects behind them. Each creation function binds one script
 * class and settles how its instances are made: as a bare block of a given size, as a native type
 * named at compile time, or through a factory found by the descriptor's name. Factories are looked
 * up when the creation function runs, so they must be installed before that. For entities an
 * installed factory is tried first and the built-in table second. A factory pairs an object size
 * with a function that constructs the object in memory supplied by the caller.
 */
#include "bindings/scripting/game_descriptors.h"

#include <map>
#include <string>

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/scripted_activity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/entity_type_classes.h"
#include "game/inventory/book_and_compass_items.h"
#include "game/inventory/clothing.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/inventory/map_and_watch_items.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "objects/object_variants.h"

namespace game {

namespace {

using ClassDescriptor = InstanceDescriptor<zrn::Class>;
using ManagedDescriptor = InstanceDescriptor<zrn::ManagedClass>;

// Each factory type gets a map of its own, so entity and instance factories never meet even under
// the same name. The map is created on first use, which makes installing possible during static
// initialization. The transparent comparison lets a string_view be looked up without building a
// string.
template <typename Factory>
std::map<std::string, const Factory*, std::less<>>& Factories() {
  static std::map<std::string, const Factory*, std::less<>> factories;
  return factories;
}

// Gives null when nothing is installed under the name; it knows nothing of the built-in factories,
// which EntityFactoryOf adds.
template <typename Factory>
const Factory* FindFactory(std::string_view descriptorName) {
  const auto& factories = Factories<Factory>();
  const auto found = factories.find(descriptorName);
  return found != factories.end() ? found->second : nullptr;
}

// Adds, replaces or removes an entry. The name is copied into the map but the factory is kept by
// address, so it must stay alive as long as it is installed or in use by a descriptor.
template <typename Factory>
void InstallFactory(std::string_view descriptorName, const Factory* factory) {
  auto& factories = Factories<Factory>();
  if (factory == nullptr) {
    // Found first and erased by iterator, because the map's erase by key would need a std::string.
    // Removing a name that isn't there does nothing.
    const auto found = factories.find(descriptorName);
    if (found != factories.end()) factories.erase(found);
    return;
  }
  // Assignment through the index replaces an earlier factory of the same name, where insert would
  // keep the old one.
  factories[std::string(descriptorName)] = factory;
}

// The model of a plain or typed object: the type's, else the record's.
LODShape* TypeModelOrRecords(const ScriptConstructParams& params) {
  // The type may be null, and a type that has no shape is treated the same way: both fall back to
  // the model in the parameters, which may itself be null.
  LODShape* const typeModel = params.type != nullptr ? params.type->GetShape() : nullptr;
  return typeModel != nullptr ? typeModel : params.model;
}

ObjectType* TypeOf(const ScriptConstructParams& params) {
  // The object counts a use of its type; the type itself is not changed.
  return const_cast<EntityType*>(params.type);
}

// Builds the object in place, so the memory must be large enough and aligned for it; the size
// comes from the factory entry that names this function. The returned pointer is the object's
// script instance base, which need not have the same address as the memory.
zrn::Instance* ConstructPlainObject(void* memory, const ScriptConstructParams& params) {
  return new (memory) ::Object(TypeModelOrRecords(params), TypeOf(params), params.id, true);
}

// Chooses its model as ConstructPlainObject does, but builds the typed class, which is why it
// needs a factory entry with its own size.
zrn::Instance* ConstructTypedObject(void* memory, const ScriptConstructParams& params) {
  return new (memory) ObjectTyped(TypeModelOrRecords(params), TypeOf(params), params.id);
}

// The model comes straight from the parameters, and the type's shape is not consulted as it is for
// plain and typed objects. The template argument selects the kind of vegetation, and each kind is
// a separate class with its own function.
template <typename Params>
zrn::Instance* ConstructWindAnimated(void* memory, const ScriptConstructParams& params) {
  return new (memory) ObjectWindAnimPar<Params>(params.model, TypeOf(params), params.id);
}

// Items are made from their type alone.
template <typename Item>
zrn::Instance* ConstructItem(void* memory, const ScriptConstructParams& params) {
  // The id and the model of the parameters are not used. The cast gives null when the type is
  // missing or is not an EntityAIType, and that null goes on to the item's constructor.
  return new (memory) Item(dynamic_cast<EntityAIType*>(TypeOf(params)));
}

// A magazine takes its rounds from its magazine type.
zrn::Instance* ConstructMagazine(void* memory, const ScriptConstructParams& params) {
  // The cast asks for the narrower magazine type, so any other entity type arrives at the
  // constructor as null.
  return new (memory) ::Magazine(dynamic_cast<MagazineType*>(TypeOf(params)));
}

// A weapon takes its muzzles from its weapon type.
zrn::Instance* ConstructWeapon(void* memory, const ScriptConstructParams& params) {
  // Like the magazine, but a type that isn't a weapon type is passed on as null.
  return new (memory)::Weapon(dynamic_cast<WeaponType*>(TypeOf(params)));
}

// Takes the type and the id from the parameters but not the model: null is passed in its place.
zrn::Instance* ConstructScriptedEntity(void* memory, const ScriptConstructParams& params) {
  return new (memory) ScriptedEntity(nullptr, dynamic_cast<EntityAIType*>(TypeOf(params)), params.id);
}

// Size and function must name the same class. The size describes the memory the function builds
// in, so a smaller one would let the constructor write past the end. The objects are static
// because the table below keeps their addresses.
const NativeEntityFactory kPlainObjects{sizeof(::Object), &ConstructPlainObject};
const NativeEntityFactory kTypedObjects{sizeof(ObjectTyped), &ConstructTypedObject};
// A variable template: each vegetation kind named in the table gets one factory, with the size of
// its own class.
template <typename Params>
const NativeEntityFactory kWindAnimated{sizeof(ObjectWindAnimPar<Params>), &ConstructWindAnimated<Params>};

// These three have their own functions because their constructors need a different argument list
// or a narrower type than ConstructItem supplies.
const NativeEntityFactory kScriptedEntities{sizeof(ScriptedEntity), &ConstructScriptedEntity};
const NativeEntityFactory kMagazines{sizeof(::Magazine), &ConstructMagazine};
const NativeEntityFactory kWeapons{sizeof(::Weapon), &ConstructWeapon};
// One factory per item class. A further item whose constructor takes just an EntityAIType needs
// only a new line in the table.
template <typename Item>
const NativeEntityFactory kItems{sizeof(Item), &ConstructItem<Item>};

// Finds the factory for objects that can be built without any installation, or null for names
// outside the table, such as "ManClass".
const NativeEntityFactory* BuiltInEntityFactory(std::string_view descriptorName) {
  // The keys are views of string literals, which last as long as the program. Several names may
  // share a factory: "EntityAIClass" and "CameraHolderClass" both build a plain Object, whatever
  // their names suggest. The table is filled once, on the first call, and is not changed
  // afterwards.
  static const std::map<std::string_view, const NativeEntityFactory*> kBuiltIn = {
      {"ObjectClass", &kPlainObjects},
      {"CameraHolderClass", &kPlainObjects},
      {"EntityAIClass", &kPlainObjects},
      {"ObjectTypedClass", &kTypedObjects},
      {"ProxyInventoryClass", &kTypedObjects},
      {"SoundOnVehicleClass", &kTypedObjects},
      {"ScriptedEntityClass", &kScriptedEntities},
      {"TreeHardClass", &kWindAnimated<WindAnimParTreeHard>},
      {"TreeSoftClass", &kWindAnimated<WindAnimParTreeSoft>},
      {"BushHardClass", &kWindAnimated<WindAnimParBushHard>},
      {"BushSoftClass", &kWindAnimated<WindAnimParBushSoft>},
      {"InventoryItemClass", &kItems<InventoryItem>},
      {"ItemBookClass", &kItems<ItemBook>},
      {"MagazineClass", &kMagazines},
      {"WeaponClass", &kWeapons},
      {"ItemCompassClass", &kItems<ItemCompass>},
      {"ItemGPSClass", &kItems<ItemGPS>},
      {"ItemMapClass", &kItems<ItemMap>},
      {"ItemWatchClass", &kItems<ItemWatch>},
      {"ClothingClass", &kItems<Clothing>},
      {"ItemOpticsClass", &kItems<ItemOptics>},
      {"ItemSuppressorClass", &kItems<ItemSuppressor>},
  };
  // The match is exact, including case and the "Class" ending, because the names come from the
  // descriptor macros.
  const auto found = kBuiltIn.find(descriptorName);
  return found != kBuiltIn.end() ? found->second : nullptr;
}

// The installed factory wins, so the built-in one is only hidden and never lost. After a factory
// for "WeaponClass" is installed, lookups give that one; once it is removed with null, they give
// kWeapons again.
const NativeEntityFactory* EntityFactoryOf(std::string_view descriptorName) {
  const NativeEntityFactory* const installed = FindFactory<NativeEntityFactory>(descriptorName);
  return installed != nullptr ? installed : BuiltInEntityFactory(descriptorName);
}

}  // namespace

// The pointer's type selects the map, so this entry is found by the entity descriptors and not by
// those that use instance factories.
void InstallNativeEntityFactory(std::string_view descriptorName,
                                const NativeEntityFactory* factory) {
  InstallFactory(descriptorName, factory);
}

// Names installed here have no built-in fallback: without an entry, the creation function passes a
// null factory to the binding.
void InstallNativeInstanceFactory(std::string_view descriptorName,
                                  const NativeInstanceFactory* factory) {
  InstallFactory(descriptorName, factory);
}

// The game object's class brings its own Bind and takes neither a size nor a factory, as does the
// mission's class below.
zrn::Class* CGameClass_new(const char* name, zrn::ScriptModule& module) {
  return CGameClass::Bind(name, module);
}

zrn::Class* MissionClass_new(const char* name, zrn::ScriptModule& module) {
  return MissionClass::Bind(name, module);
}

// Defines the creation function for a class whose instances need only a block of the given size.
// The name is pasted together from the descriptor and "_new", so it must match the declaration in
// the header. The later macros follow the same pattern; those that use factories also turn the
// descriptor's name into the text to look up, so renaming a descriptor changes the name its
// factory must be installed under.
#define VORN_INSTANCE_DESCRIPTOR(Descriptor, Kind, size)                      \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<Kind>(name, module, static_cast<uint32_t>(size));   \
  }
// Kind and size belong together: the plain classes use the header-only size, while the managed
// ones need room for a whole ManagedInstance.
VORN_INSTANCE_DESCRIPTOR(InputClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(UIManagerClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(LODClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(HumanItemBehaviorCfgClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SMovementStateClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(SCameraResultClass, ClassDescriptor, kHeaderOnlyNativeSize)
VORN_INSTANCE_DESCRIPTOR(UIMenuPanelClass, ManagedDescriptor, sizeof(zrn::ManagedInstance))
// The faces of a player's input controller and type: the engine attaches
// its own objects; one a script makes is a bare instance their natives
// ignore.
VORN_INSTANCE_DESCRIPTOR(HumanInputControllerClass, ManagedDescriptor, sizeof(zrn::ManagedInstance))
VORN_INSTANCE_DESCRIPTOR(VornPlayerTypeClass, ManagedDescriptor, sizeof(zrn::ManagedInstance))
#undef VORN_INSTANCE_DESCRIPTOR

#define VORN_NATIVE_DESCRIPTOR(Descriptor, Kind, Native)                     \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<NativeDescriptor<Kind, Native>>(name, module);      \
  }
VORN_NATIVE_DESCRIPTOR(PlayerIdentityClass, zrn::Class, PlayerIdentityNative)
VORN_NATIVE_DESCRIPTOR(MenuDataClass, zrn::Class, MenuDataNative)
VORN_NATIVE_DESCRIPTOR(SelectionClass, zrn::Class, SelectionNative)
VORN_NATIVE_DESCRIPTOR(CargoClass, zrn::Class, CargoNative)
VORN_NATIVE_DESCRIPTOR(WorldClass, zrn::Class, WorldNative)
VORN_NATIVE_DESCRIPTOR(OptionsAccessClass, zrn::Class, OptionsAccess)
VORN_NATIVE_DESCRIPTOR(NumericOptionsAccessClass, zrn::Class, NumericOptionsAccess)
VORN_NATIVE_DESCRIPTOR(ListOptionsAccessClass, zrn::Class, ListOptionsAccess)
VORN_NATIVE_DESCRIPTOR(SwitchOptionsAccessClass, zrn::Class, SwitchOptionsAccess)
VORN_NATIVE_DESCRIPTOR(EntityScriptedActivityClass, zrn::Class, EntityScriptedActivity)
VORN_NATIVE_DESCRIPTOR(ActionClass, zrn::Class, ActionNative)
VORN_NATIVE_DESCRIPTOR(ActionMenuContextClass, zrn::ManagedClass, ActionMenuContextNative)
#undef VORN_NATIVE_DESCRIPTOR

#define VORN_FACTORY_DESCRIPTOR(Descriptor, Kind)                             \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) { \
    return BindDescriptor<FactoryDescriptor<Kind>>(                           \
        name, module, FindFactory<NativeInstanceFactory>(#Descriptor));       \
  }
VORN_FACTORY_DESCRIPTOR(HumanCommandActionCallbackClass, zrn::ManagedClass)
VORN_FACTORY_DESCRIPTOR(VornPlayerCameraClass, zrn::ManagedClass)
VORN_FACTORY_DESCRIPTOR(GameOptionsClass, zrn::Class)
VORN_FACTORY_DESCRIPTOR(UIScriptedMenuClass, zrn::ManagedClass)
#undef VORN_FACTORY_DESCRIPTOR

#define VORN_ENTITY_DESCRIPTOR(Descriptor)                                             \
  zrn::Class* Descriptor##_new(const char* name, zrn::ScriptModule& module) {          \
    return BindDescriptor<EntityDescriptor>(name, module, EntityFactoryOf(#Descriptor)); \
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
VORN_ENTITY_DESCRIPTOR(TreeHardClass)
VORN_ENTITY_DESCRIPTOR(TreeSoftClass)
VORN_ENTITY_DESCRIPTOR(BushHardClass)
VORN_ENTITY_DESCRIPTOR(BushSoftClass)
VORN_ENTITY_DESCRIPTOR(ItemTransmitterClass)
VORN_ENTITY_DESCRIPTOR(MagazineClass)
VORN_ENTITY_DESCRIPTOR(WeaponClass)
VORN_ENTITY_DESCRIPTOR(ItemMegaphoneClass)
VORN_ENTITY_DESCRIPTOR(ItemBookClass)
VORN_ENTITY_DESCRIPTOR(ItemCompassClass)
VORN_ENTITY_DESCRIPTOR(ItemGPSClass)
VORN_ENTITY_DESCRIPTOR(ItemWatchClass)
VORN_ENTITY_DESCRIPTOR(ItemRadioClass)
VORN_ENTITY_DESCRIPTOR(ItemMapClass)
VORN_ENTITY_DESCRIPTOR(ItemOpticsClass)
VORN_ENTITY_DESCRIPTOR(ItemSuppressorClass)
VORN_ENTITY_DESCRIPTOR(ItemGrenadeClass)
VORN_ENTITY_DESCRIPTOR(ClothingClass)
VORN_ENTITY_DESCRIPTOR(LightAIClass)
VORN_ENTITY_DESCRIPTOR(ZombieClass)
VORN_ENTITY_DESCRIPTOR(AnimalClass)
VORN_ENTITY_DESCRIPTOR(FountainClass)
VORN_ENTITY_DESCRIPTOR(ChurchClass)
VORN_ENTITY_DESCRIPTOR(PASBroadcasterClass)
VORN_ENTITY_DESCRIPTOR(StaticTransmitterClass)
#undef VORN_ENTITY_DESCRIPTOR

}  // namespace game
