/*
 * Turns a class name into an entity type, and an entity type into an object. CreateEntityType
 * searches the configuration sections in a fixed order and picks the C++ class, for vehicles by
 * their simulation word through a table, for ammo, weapons and magazines through an installed
 * maker. Each new type gets its bank before it is loaded. The New functions below fetch a type
 * from a bank, have it create the object, check that the result is of the wanted kind and set its
 * object kind.
 */
#include "entities/type_creation.h"

#include <atomic>

#include "config/param_class.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_type_links.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"

namespace {

// The makers in this group share one signature so that they fit a table row; this one also fixes
// the kind number handed to the constructor.
template <class Type, int kKind>
EntityType* MakeWithKind(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new Type(entry, kKind);
}
template <class Type>
EntityType* MakeFromEntry(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new Type(entry);
}
EntityType* MakeAlwaysShow(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  // The class depends on the entry itself: one with a Cargo member gets the type that carries
  // cargo. Both use kind 1.
  if (entry->FindEntry("Cargo")) return new EntityPlainWithCargoType(entry, 1);
  return new EntityPlainType(entry, 1);
}
// A known word that yields no type. Unlike a row with a null maker, it is not reported as absent.
EntityType* MakeNothing(VehicleTypeBank&, const ParamEntryPtr&, const RString&) { return nullptr; }
// The one maker here that uses the shape name and the bank, which the type needs in its
// constructor.
EntityType* MakeStaticObject(VehicleTypeBank& bank, const ParamEntryPtr& entry, const RString& shapeName) {
  return new StaticObjectType(shapeName.CStr(), entry, bank);
}

// A row with a null maker keeps a known word apart from an unknown one: MakeByTable reports it as
// absent and creates nothing, where an unknown word falls back to a general type.
void MarkAbsent(TypeClassTable& table, std::initializer_list<const char*> words) {
  for (const char* word : words) table.Register(word, nullptr);
}

TypeClassTable MakeVehicleClasses() {
  TypeClassTable table("CfgVehicles type classes");
  MarkAbsent(table, {"house", "breakablehouseanimated", "fire", "church", "fountain", "flagcarrier", "tank", "zsu",
                     "car", "motorcycle", "ship", "soldierold", "soldier", "human", "humantemp", "vornplayer",
                     "zombie", "animal", "helicopter", "parachute", "airplane", "thing", "breakablehousepart",
                     "breakablehouseanimatedpart", "thingeffect", "vasi", "seagull", "invisible", "inventoryitem",
                     "itemradio", "itemtransmitter", "itemmegaphone", "itemcompass",
                     "itemgps", "itembook", "handgrenade"});
  table.Register("camera", MakeWithKind<EntityPlainType, 0>);
  table.Register("camconstruct", MakeWithKind<EntityPlainType, 0>);
  table.Register("pasbroadcaster", MakeFromEntry<PASBroadcasterType>);
  table.Register("pasreceiver", MakeFromEntry<PASReceiverType>);
  table.Register("statictransmitter", MakeFromEntry<StaticTransmitterType>);
  table.Register("scripted", MakeFromEntry<ScriptedType>);
  return table;
}

TypeClassTable MakeNonAIVehicleClasses() {
  TypeClassTable table("CfgNonAIVehicles type classes");
  MarkAbsent(table, {"streetlamp", "flag", "detector", "detectorflag", "windsock", "seagull"});
  table.Register("proxycrew", MakeFromEntry<ProxyCrewType>);
  table.Register("proxysubpart", MakeFromEntry<ProxySubpartType>);
  table.Register("proxyinventory", MakeFromEntry<ProxyInventoryType>);
  for (const char* word : {"mark", "objview", "camera", "camconstruct", "alwayshide", "temp", "smoke", "track",
                           "smokesource", "destructioneffects", "objectdestructed", "explosion", "crater",
                           "crateronvehicle", "slop", "dynamicsound", "soundonvehicle", "lightpoint", "thunderbolt",
                           "editcursor"}) {
    table.Register(word, MakeWithKind<EntityPlainType, 0>);
  }
  table.Register("alwaysshow", MakeAlwaysShow);
  table.Register("maverickweapon", MakeWithKind<EntityPlainTypeNoProxy, 6>);
  table.Register("scud", MakeWithKind<EntityPlainType, 2>);
  table.Register("proxyprojectile", MakeWithKind<EntityPlainType, 7>);
  table.Register("road", MakeNothing);
  // The false turns off loading, so Loaded sets the bank on such a type but does not call Load.
  table.Register("staticobject", MakeStaticObject, false);
  return table;
}

// The type of a table's row; null for a row whose class is not present.
EntityType* MakeByTable(const TypeClassTable& table, const char* simulation, VehicleTypeBank& bank,
                        const ParamEntryPtr& entry, const RString& shapeName, bool& load, bool& known) {
  const TypeClassTable::Row* const row = table.Find(simulation);
  // Null alone is ambiguous to the caller: known tells an unknown word, which gets a fallback
  // type, from a row that yields nothing. load stays true for an unknown word, so that the
  // fallback type is loaded.
  known = row != nullptr;
  load = row == nullptr || row->load;
  if (row == nullptr) return nullptr;
  if (row->make == nullptr) {
    // The word is reported in lower case, so spellings that differ only in case give the same
    // report.
    ReportAbsentOnce(table.Name(), LowerWord(simulation).c_str());
    return nullptr;
  }
  return row->make(bank, entry, shapeName);
}

// Tolerates a missing root or one that is no class by giving an empty pointer, so the lookups
// below can test one result.
ParamEntryPtr MemberOf(const ParamEntryPtr& root, const char* name) {
  return root && root->IsClass() ? root->FindEntry(name) : ParamEntryPtr();
}

// The type enters the bank's care before it reads its configuration, so
// the base types it asks for come from the same bank.
EntityType* Loaded(VehicleTypeBank& bank, EntityType* type, const ParamEntryPtr& entry, const RString& shapeName,
                   bool load) {
  if (type == nullptr) return nullptr;
  type->SetCacheOwner(&bank);
  // An empty shape name is passed to Load as null.
  if (load) type->Load(entry, shapeName.IsEmpty() ? nullptr : shapeName.CStr());
  return type;
}

}  // namespace

namespace type_creation {
std::atomic<AmmoTypeMaker> gAmmoTypeMaker{nullptr};
std::atomic<AmmoTypeMaker> gMagazineTypeMaker{nullptr};
std::atomic<AmmoTypeMaker> gWeaponTypeMaker{nullptr};
}  // namespace type_creation

AmmoTypeMaker InstallWeaponTypeMaker(AmmoTypeMaker maker) {
  // Returns the maker that was installed before, which lets a caller put it back. The release side
  // of the exchange pairs with the acquire load in CreateEntityType, so what the installer wrote
  // beforehand is visible to a thread that sees the new maker. Installing null makes the section's
  // types absent again.
  return type_creation::gWeaponTypeMaker.exchange(maker, std::memory_order_acq_rel);
}

AmmoTypeMaker InstallMagazineTypeMaker(AmmoTypeMaker maker) {
  return type_creation::gMagazineTypeMaker.exchange(maker, std::memory_order_acq_rel);
}

AmmoTypeMaker InstallAmmoTypeMaker(AmmoTypeMaker maker) {
  return type_creation::gAmmoTypeMaker.exchange(maker, std::memory_order_acq_rel);
}

TypeClassTable& VehicleTypeClasses() {
  // Built on the first call, once even when threads race for it. The table is handed out by
  // mutable reference, so rows can be registered from elsewhere.
  static TypeClassTable table = MakeVehicleClasses();
  return table;
}

TypeClassTable& NonAIVehicleTypeClasses() {
  static TypeClassTable table = MakeNonAIVehicleClasses();
  return table;
}

// Sections are tried in the order vehicles, ammo, non-AI vehicles, weapons, magazines, and the
// first match decides: a name in both CfgVehicles and CfgWeapons gives the vehicle type. The
// result is a raw pointer for the caller to take over, or null.
EntityType* CreateEntityType(VehicleTypeBank& bank, const RString& className, const RString& shapeName) {
  // A leading # marks an internal type, which is set up from its names alone and needs no
  // configuration lookup.
  if (className.CStr()[0] == '#') {
    EntityInternalType* const type = new EntityInternalType;
    type->SetCacheOwner(&bank);
    type->InitInternal(className, shapeName);
    return type;
  }
  bank.CacheConfigClasses();
  const char* const name = className.CStr();
  // An entry that is no class does not match here, and the search goes on. In the ammo, weapon and
  // magazine sections such an entry ends the search with null instead.
  if (const ParamEntryPtr entry = MemberOf(bank.Root(kCfgVehicles), name); entry && entry->IsClass()) {
    const ParamEntryPtr scope = entry->FindEntry("scope");
    EntityType* type = nullptr;
    bool load = true;
    bool known = false;
    // Without a scope of at least 1 the simulation is not read at all, and the class becomes a
    // plain EntityAIType, which others can still derive from.
    if (scope && scope->GetInt() >= 1) {
      const RString simulation = entry.GetEntry("simulation")->GetValueString();
      type = MakeByTable(VehicleTypeClasses(), simulation.CStr(), bank, entry, shapeName, load, known);
      if (!known) {
        LstF("Unrecognized CfgVehicles simulation %s in %s", simulation.CStr(), entry->GetContext().CStr());
      } else if (type == nullptr) {
        // The word is known but yields no type, so the general type below must not take its place.
        return nullptr;
      }
    }
    // Reached for a class of low or missing scope and for an unknown simulation word.
    if (type == nullptr) type = new EntityAIType(entry);
    // Loads whatever the row says; the row's load flag counts in the non-AI section only.
    return Loaded(bank, type, entry, shapeName, true);
  }
  if (const ParamEntryPtr entry = MemberOf(bank.Root(kCfgAmmo), name)) {
    const AmmoTypeMaker maker = type_creation::gAmmoTypeMaker.load(std::memory_order_acquire);
    // Without an installed maker the name is still claimed by this section: the absence is
    // reported and later sections are not searched.
    if (maker == nullptr || !entry->IsClass()) {
      ReportAbsentOnce("CfgAmmo type classes", "ammo");
      return nullptr;
    }
    return Loaded(bank, maker(entry), entry, shapeName, true);
  }
  if (const ParamEntryPtr entry = MemberOf(bank.Root(kCfgNonAIVehicles), name); entry && entry->IsClass()) {
    const RString simulation = entry.GetEntry("simulation")->GetValueString();
    bool load = true;
    bool known = false;
    EntityType* type = MakeByTable(NonAIVehicleTypeClasses(), simulation.CStr(), bank, entry, shapeName, load, known);
    if (!known) {
      LstF("Unrecognized CfgNonAIVehicles simulation %s in %s", simulation.CStr(), entry->GetContext().CStr());
      // An unknown word still gives a usable type here, a bare EntityType of kind 0.
      type = new EntityType(entry, 0);
    }
    // A known row that made nothing, such as road, arrives as null and leaves as null.
    return Loaded(bank, type, entry, shapeName, load);
  }
  if (const ParamEntryPtr entry = MemberOf(bank.Root(kCfgWeapons), name)) {
    const AmmoTypeMaker maker = type_creation::gWeaponTypeMaker.load(std::memory_order_acquire);
    if (maker == nullptr || !entry->IsClass()) {
      ReportAbsentOnce("CfgWeapons type classes", "weapon");
      return nullptr;
    }
    return Loaded(bank, maker(entry), entry, shapeName, true);
  }
  if (const ParamEntryPtr entry = MemberOf(bank.Root(kCfgMagazines), name)) {
    const AmmoTypeMaker maker = type_creation::gMagazineTypeMaker.load(std::memory_order_acquire);
    if (maker == nullptr || !entry->IsClass()) {
      ReportAbsentOnce("CfgMagazines type classes", "magazine");
      return nullptr;
    }
    return Loaded(bank, maker(entry), entry, shapeName, true);
  }
  return nullptr;
}

namespace {

// Releases an object the caller will not get.
void Drop(Object* object) { const Ref<Object> dropped(object); }

bool IsKind(const Object* object, NetworkObjectKind kind) { return object != nullptr && object->IsKindOf(kind); }

void PrimaryBecomesVehicle(Object* object) {
  // Only the primary kind is changed; an object that was given another kind keeps it. Null is
  // accepted, so callers need not test a failed creation first.
  if (object != nullptr && object->GetObjectKind() == ObjectKind::Primary) object->SetKind(ObjectKind::Vehicle);
}

VehicleTypeBank& BankOr(VehicleTypeBank* bank) { return bank != nullptr ? *bank : GVehicleTypeBank(); }

}  // namespace

// Creates an AI entity or nothing: a type of scope 0 or less is refused with a log line, and an
// object that is not an EntityAI is dropped silently.
Object* NewEntity(EntityType& type, bool flag) {
  if (type.GetScope() <= 0) {
    LstF("Cannot create entity with abstract type %s (scope = private?)", type.GetClassName().CStr());
    return nullptr;
  }
  // Holds the type's shape while the object is built. The matching release follows on success and
  // on failure alike, so the use count stays balanced.
  type.AddShapeUse();
  Object* made = type.CreateEntity(flag);
  if (made != nullptr && !IsKind(made, NetworkObjectKind::EntityAI)) {
    Drop(made);
    made = nullptr;
  }
  type.ReleaseShapeUse();
  return made;
}

Object* CreateObjectOfType(EntityType& type, bool flag) {
  // AI types take the stricter path with the scope and kind checks; for other types whatever
  // CreateEntity gives is returned, null included.
  if (type.IsAIType()) return NewEntity(type, flag);
  type.AddShapeUse();
  Object* const made = type.CreateEntity(flag);
  type.ReleaseShapeUse();
  return made;
}

Object* NewNonAIVehicle(EntityType& type, bool flag) {
  Object* const made = CreateObjectOfType(type, flag);
  if (made == nullptr) return nullptr;
  if (!IsKind(made, NetworkObjectKind::Entity)) {
    LstF("Cannot create non-ai vehicle %s,%s", type.GetClassName().CStr(), type.GetModelName().CStr());
    Drop(made);
    return nullptr;
  }
  PrimaryBecomesVehicle(made);
  return made;
}

// Creates by name from the bank's types first, then from a script class. The script path needs the
// module, a class of that name derived from the module's object base class, and a Static entry in
// CfgVehicles; lacking one of these it gives null, and only the missing module is logged.
Object* NewObjectByTypeName(const char* className, const char* shapeName, bool flag, VehicleTypeBank* bank) {
  VehicleTypeBank& types = BankOr(bank);
  // The reference keeps the type alive until the object has been created.
  const Ref<EntityType> type(types.New(className, shapeName));
  CurrentEntityHostLinks().RefreshProgress();
  if (type) return CreateObjectOfType(*type, flag);
  EntityScriptModule* const module = CurrentEntityHostLinks().ScriptModule();
  if (module == nullptr) {
    LstF("Cannot find vehicle type %s", className);
    return nullptr;
  }
  zrn::Class* const cls = module->FindClass(className);
  zrn::Class* const base = module->ObjectBaseClass();
  // Both pointers must be tested before Derives, which takes them dereferenced.
  if (cls == nullptr || base == nullptr || !module->Derives(*cls, *base)) return nullptr;
  types.CacheConfigClasses();
  const ParamEntryPtr statics = MemberOf(types.Root(kCfgVehicles), "Static");
  if (!statics) return nullptr;
  // The script class has no configuration of its own here, so its type is built on the Static
  // entry under the script class's name. It is not passed through Loaded, hence the bank is set by
  // hand.
  const Ref<EntityType> scripted(new ScriptedType(statics, className));
  scripted->SetCacheOwner(&types);
  return module->CreateInstance(*cls, flag, CreationRecord{}, *scripted, nullptr);
}

Object* NewNonAIVehicle(const char* className, const char* shapeName, bool flag, VehicleTypeBank* bank) {
  Object* const made = NewObjectByTypeName(className, shapeName, flag, bank);
  if (made == nullptr) return nullptr;
  // Same check as in the overload taking a type, repeated because the object may come from a
  // script class, for which there is no type at hand to pass.
  if (!IsKind(made, NetworkObjectKind::Entity)) {
    LstF("Cannot create non-ai vehicle %s,%s", className, shapeName);
    Drop(made);
    return nullptr;
  }
  PrimaryBecomesVehicle(made);
  return made;
}

Object* NewProxyObject(const char* className, VehicleTypeBank* bank) {
  // Uses an empty shape name and sets the flag; the kind then becomes Temporary whatever it was
  // before.
  Object* const made = NewObjectByTypeName(className, "", true, bank);
  if (made != nullptr) made->SetKind(ObjectKind::Temporary);
  return made;
}

Object* NewVehicle(const char* className, const char* shapeName, bool flag, VehicleTypeBank* bank) {
  const Ref<EntityType> type(BankOr(bank).New(className, shapeName));
  CurrentEntityHostLinks().RefreshProgress();
  // Only AI types pass, and there is no fallback to script classes as in NewObjectByTypeName: an
  // unknown name is an error of level 3.
  if (!type || !type->IsAIType()) {
    ErrorMessageLevelF(3, "Bad vehicle type %s", className);
    return nullptr;
  }
  Object* const made = NewEntity(*type, flag);
  PrimaryBecomesVehicle(made);
  return made;
}
