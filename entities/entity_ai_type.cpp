/*
 * Reads a configuration class into the description that inventory entities of one type share, and
 * ties its named sections to the model. The constructor takes a few entries, and Load reads the
 * rest in a fixed order, because later steps use earlier results: LoadSensors needs the speed from
 * LoadValues. InitShape then reads what depends on the model, while InitLevel and DeinitLevel
 * attach and detach sections for single detail levels. Team indices and obstacle descriptions come
 * from a replaceable service object. The queries near the end work on the loaded values, and the
 * unit conversions depend on their arguments alone.
 */
#include "entities/entity_ai_type.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/dyn_enum.h"
#include "core/name_hash_crc.h"
#include "core/strings/c_string.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_type_links.h"
#include "entities/proxy_types.h"
#include "entities/type_config_reads.h"
#include "entities/weapons_state.h"
#include "models/lod_shape.h"
#include "network/messages/network_object.h"

// The list is built at the first call, so it is ready whatever order static objects are set up in.
// All types share it: LoadInventory adds its clothing names here and keeps the number it gets
// back.
DynEnum& ClothingTypeNames() {
  static DynEnum types;
  return types;
}

namespace entity_ai_type {
namespace {

// Adds nothing to the base, whose default answers therefore apply while no service is installed.
class NoTypeServices final : public EntityAITypeServices {};

NoTypeServices gStandIn;

// A light list of the class: a class of light classes or an array with
// entries.
bool HasLightEntries(const ParamEntryPtr& list) {
  // A class counts only if at least one of its members is itself a class; plain values inside it
  // are not lights. For an array, having any item is enough.
  if (!list) return false;
  if (list->IsArray()) return list->GetSize() > 0;
  if (!list->IsClass()) return false;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    if (list->GetEntryByIndex(i)->IsClass()) return true;
  }
  return false;
}
std::atomic<EntityAITypeServices*> gServices{nullptr};

// The name of a model section the class gives; a type without one has the
// section act on nothing, without a report, as most types name none.
RString ModelSelectionName(const ParamEntry& typeClass, const char* key) {
  const ParamEntryPtr value = typeClass.FindEntry(key);
  return value && !value->IsClass() ? value->GetValueString() : RString();
}

// Radians in one degree, pi / 180.
constexpr float kDegrees = 0.017453292f;

// Changes only the ASCII letters A to Z, independent of the locale, and leaves other bytes as they
// are. Names that are stored or hashed go through here so that their spelling in upper or lower
// case makes no difference.
RString Lower(const RString& text) {
  std::string lowered(text.CStr());
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return RString(lowered.c_str());
}

// The configuration root the class belongs to.
ParamEntryPtr RootOf(const ParamEntryPtr& entry) {
  // The entry must not be null, as its parent is asked for at once. The walk ends at the first
  // entry without a parent, which may be the entry itself.
  ParamEntryPtr root = entry;
  for (ParamEntryPtr parent = root->GetParent(); parent; parent = root->GetParent()) root = parent;
  return root;
}

DynEnum& ClothingTypes() { return ClothingTypeNames(); }

// A picture, portrait or icon: the name "CfgVehicleIcons" gives for it, if
// any, as a texture.
Ref<Texture> VehicleIcon(const ParamEntryPtr& root, const RString& name) {
  // An empty name gives no texture and loads nothing. Otherwise the name itself serves as the file
  // unless "CfgVehicleIcons" maps it to another one.
  if (name.IsEmpty()) return Ref<Texture>();
  RString file = name;
  const ParamEntryPtr icons = root.GetEntry("CfgVehicleIcons");
  if (!icons->IsError() && icons->IsClass()) {
    if (const ParamEntryPtr mapped = icons->FindEntry(name.CStr())) file = mapped->GetValueString();
  }
  return LoadTexture(NormalizeFileName(file.CStr(), ".paa").CStr());
}

// The members of a class that are classes, in order.
template <class Visit>
void ForEachClassMember(const ParamEntryPtr& cls, Visit visit) {
  // Null, error and non-class entries are accepted and visit nothing, so callers can pass a
  // lookup's result without checking it first.
  if (!cls || cls->IsError() || !cls->IsClass()) return;
  const int count = cls->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = cls->GetEntryByIndex(i);
    if (member->IsClass()) visit(member);
  }
}

// A member whose type is not found still gets its entry, with an empty type and its count. Users
// of the list have to check the type, unlike with WeaponList, which drops such names.
std::vector<TransportCargoEntry> TransportList(const ParamEntryPtr& entry, const char* className, const char* key,
                                               bool weapon) {
  std::vector<TransportCargoEntry> list;
  ForEachClassMember(entry.GetEntry(className), [&](const ParamEntryPtr& member) {
    const RString name = RequiredText(member, key);
    TransportCargoEntry cargo;
    cargo.type = weapon ? CurrentWeaponItems().FindWeaponType(name.CStr())
                        : CurrentWeaponItems().FindMagazineType(name.CStr());
    cargo.count = RequiredInt(member, "count");
    list.push_back(std::move(cargo));
  });
  return list;
}

std::vector<Ref<EntityType>> WeaponList(const ParamEntryPtr& entry, const char* key, bool weapon) {
  std::vector<Ref<EntityType>> list;
  for (const RString& name : RequiredTexts(entry, key)) {
    Ref<EntityType> type = weapon ? CurrentWeaponItems().FindWeaponType(name.CStr())
                                  : CurrentWeaponItems().FindMagazineType(name.CStr());
    // Unknown names are left out, so a position in this list need not match the position in the
    // configuration.
    if (type) list.push_back(std::move(type));
  }
  return list;
}

}  // namespace
}  // namespace entity_ai_type

// The default answer, for when no agent AI is installed: it reports the missing registry and gives
// -1 as the index.
int32_t EntityAITypeServices::FindTeamIndex(uint32_t) {
  static MissingHookNotice notice("The agent AI's team registry");
  notice.Report();
  return -1;
}

// With null the type has no obstacle description, and the entity's step then skips its obstacle
// work.
std::shared_ptr<const EntityObstacleDescription> EntityAITypeServices::CreateObstacleDescription(const ParamEntry&) {
  static MissingHookNotice notice("No obstacle service: the types' obstacle descriptions");
  notice.Report();
  return nullptr;
}

EntityAITypeServices& CurrentEntityAITypeServices() {
  // The acquire load pairs with the release store in InstallEntityAITypeServices: a thread that
  // sees the pointer also sees the service as it was set up before it was installed.
  EntityAITypeServices* const installed = entity_ai_type::gServices.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : entity_ai_type::gStandIn;
}

void InstallEntityAITypeServices(EntityAITypeServices* services) {
  entity_ai_type::gServices.store(services, std::memory_order_release);
}

EntityAIType::EntityAIType(const ParamEntryPtr& entry, int32_t variantCode) : EntityType(entry, variantCode) {
  // The slot list starts with one entry of -1, meaning no slot. LoadInventory relies on it when it
  // writes to the first element.
  inventory_.slots.Add(-1);
  // A type made without a class keeps its default values.
  if (!entry) return;
  if (const ParamEntryPtr params = entry->FindEntry("AIPlayerParams")) {
    // The name is lowered before it is hashed, so "Survivors" and "survivors" give the same team.
    const RString team = entity_ai_type::Lower(RequiredText(params, "teamName"));
    teamIndex_ = CurrentEntityAITypeServices().FindTeamIndex(CalcNameHash(team.CStr()));
  }
  const ParamEntryPtr agentTemplate = entry->FindEntry("AIAgentTemplate");
  makesLightAICharacters_ = agentTemplate && agentTemplate->IsClass();
  entity_ai_type::ForEachClassMember(entry->FindEntry("ContinuousVisualNoises"), [&](const ParamEntryPtr& noise) {
    // A noise class without a strength counts as 1. If two names give the same hash, the later one
    // replaces the earlier.
    float strength = 1.0f;
    TryReadFloat(noise, "strength", strength);
    visualNoises_[CalcNameHash(noise->GetName().CStr())] = strength;
  });
  // Without the navigation's obstacle service there is nothing to describe
  // the obstacle to.
  if (const ParamEntryPtr generator = entry->FindEntry("ObstacleGenerator"); generator && generator->IsClass()) {
    obstacleDescription_ = CurrentEntityAITypeServices().CreateObstacleDescription(*generator);
  }
}

EntityAIType::~EntityAIType() = default;

void EntityAIType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityType::Load(entry, shapeNameOverride);
  LoadDestructType(entry);
  LoadNames(entry);
  LoadValues(entry);
  LoadInventory(entry);
  LoadSensors(entry);
  LoadSoundsAndRest(entry);
  // Emptied first, so that a repeated load does not keep lists the class no longer gives.
  hiddenSelections_ = EntityAITypeHiddenSelections{};
  TryReadTexts(entry, "hiddenSelections", hiddenSelections_.selections);
  TryReadTexts(entry, "hiddenSelectionsTextures", hiddenSelections_.textures);
  TryReadTexts(entry, "hiddenSelectionsMaterials", hiddenSelections_.materials);
}

void EntityAIType::LoadDestructType(const ParamEntryPtr& entry) {
  // Set before the lookup, so a missing entry leaves the type without destruction.
  destructType_ = DestructType::NoDestruct;
  const ParamEntryPtr value = entry->FindEntry("destrType");
  if (!value) return;
  const int32_t code = value->GetInt();
  // Checked before the cast, because a number outside the enumeration would become a value that no
  // case expects.
  if (code < static_cast<int32_t>(DestructType::NoDestruct) || code > static_cast<int32_t>(DestructType::Wreck)) {
    LstF("%s: destrType %d is no destruction type, read as none", entry->GetContext().CStr(), code);
    return;
  }
  destructType_ = static_cast<DestructType>(code);
}

void EntityAIType::LoadNames(const ParamEntryPtr& entry) {
  values_.accuracy = RequiredFloat(entry, "accuracy");
  values_.camouflage = RequiredFloat(entry, "camouflage");
  values_.audible = RequiredFloat(entry, "audible");
  texts_.displayName = RequiredText(entry, "displayName");
  texts_.displayNameShort = RString();
  TryReadText(entry, "displayNameShort", texts_.displayNameShort);
  // A missing or empty short name falls back to the full display name.
  if (texts_.displayNameShort.IsEmpty()) texts_.displayNameShort = texts_.displayName;
  texts_.textSingular = RequiredText(entry, "textSingular");
  texts_.speechSingular = RequiredTexts(entry, "speechSingular");
  texts_.textPlural = RequiredText(entry, "textPlural");
  texts_.speechPlural = RequiredTexts(entry, "speechPlural");
  texts_.speechVariants.clear();
  entity_ai_type::ForEachClassMember(entry->FindEntry("SpeechVariants"), [&](const ParamEntryPtr& member) {
    // The search runs over the variants gathered so far and ignores case, so of two members whose
    // names differ only in case the first is kept.
    if (FindSpeechVariant(member->GetName().CStr()) >= 0) return;
    texts_.speechVariants.push_back(
        {member->GetName(), RequiredTexts(member, "speechSingular"), RequiredTexts(member, "speechPlural")});
  });
  texts_.speechVariants.shrink_to_fit();
  texts_.targetCategory = RequiredText(entry, "targetCategory");
  storeVariables_.Clear();
  // Stored in lower case, so whoever looks a variable up must lower its name too.
  for (const RString& name : RequiredTexts(entry, "storeVariables")) storeVariables_.Add(entity_ai_type::Lower(name));

  synchronizedVariables_.clear();
  const ParamEntryPtr synchronized = entry.GetEntry("synchronizedVariables");
  // The array is a flat list of names and values: {"fuel", 1, "oil", 0.5} makes two variables. An
  // entry that is no array counts as empty.
  const int items = synchronized->IsArray() ? synchronized->GetSize() : 0;
  if (items % 2 != 0) {
    LstF("Wrong size of synchronizedVariables: %d in class '%s'", items, GetClassName().CStr());
  } else if (items / 2 > kMaxSynchronizedVariables) {
    LstF("synchronizedVariables of class '%s' has %d pairs, at most %d are kept", GetClassName().CStr(), items / 2,
         kMaxSynchronizedVariables);
  }
  // With an odd count it is unclear which item is a name, so none is taken. A list that is only
  // too long keeps its first pairs.
  if (items % 2 == 0) {
    const int pairs = std::min(items / 2, kMaxSynchronizedVariables);
    synchronizedVariables_.reserve(static_cast<size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
      SynchronizedVariableDesc& variable = synchronizedVariables_.emplace_back();
      // Pair i lies at 2 * i and 2 * i + 1: the second pair has its name at item 2 and its value
      // at item 3.
      variable.name = entity_ai_type::Lower(synchronized->GetItem(2 * i).GetValue());
      variable.value = synchronized->GetItem(2 * i + 1).GetFloat();
    }
  }

  values_.weaponSlots = RequiredInt(entry, "weaponSlots");
  values_.lightFactors[kSpotableNightLightsOff] = RequiredFloat(entry, "spotableNightLightsOff");
  values_.lightFactors[kSpotableDarkNightLightsOff] = RequiredFloat(entry, "spotableDarkNightLightsOff");
  values_.lightFactors[kSpotableNightLightsOn] = RequiredFloat(entry, "spotableNightLightsOn");
  values_.lightFactors[kVisibleNightLightsOff] = RequiredFloat(entry, "visibleNightLightsOff");
  values_.lightFactors[kVisibleNightLightsOn] = RequiredFloat(entry, "visibleNightLightsOn");
  texts_.nameSound = RequiredText(entry, "nameSound");
  values_.side = RequiredInt(entry, "side");
  // "destrType" is the destruction type read above.
  const ParamEntryPtr root = entity_ai_type::RootOf(entry);
  texts_.pictureName = RequiredText(entry, "picture");
  // The name is kept beside the texture, so the configured text stays available even where it was
  // mapped to another file.
  texts_.picture = entity_ai_type::VehicleIcon(root, texts_.pictureName);
  texts_.portraitName = RequiredText(entry, "portrait");
  texts_.portrait = entity_ai_type::VehicleIcon(root, texts_.portraitName);
  texts_.iconName = RequiredText(entry, "icon");
  texts_.icon = entity_ai_type::VehicleIcon(root, texts_.iconName);
}

namespace {

// Far beyond any real capacity, rate or armor, and a speed (km/h) beyond
// any vehicle's: larger values are typing slips that would overflow what
// they are multiplied into.
constexpr float kMaxTypeQuantity = 1e7f;
constexpr float kMaxTypeSpeed = 5000.0f;

}  // namespace

void EntityAIType::LoadValues(const ParamEntryPtr& entry) {
  EntityAITypeValues& v = values_;
  v.cost = RequiredFloat(entry, "cost");
  v.fuelCapacity = RequiredFloatWithin(entry, "fuelCapacity", 0.0f, 0.0f, kMaxTypeQuantity);
  v.fuelConsumptionRate =
      RequiredFloatWithin(entry, "fuelConsumptionRate", 0.0f, 0.0f, kMaxTypeQuantity);
  v.armor = RequiredFloatWithin(entry, "armor", 0.0f, 0.0f, kMaxTypeQuantity);
  v.damageResistance = RequiredFloat(entry, "damageResistance");
  const ParamEntryPtr camera = entry.GetEntry("groupCameraPosition");
  float camera3[3] = {0.0f, 0.0f, 0.0f};
  // Missing items stay 0, so an array of two leaves z at 0. Items beyond the third are ignored,
  // and an entry that is no array gives the origin.
  if (camera->IsArray()) {
    for (int i = 0; i < 3 && i < camera->GetSize(); ++i) camera3[i] = camera->GetItem(i).GetFloat();
  }
  v.groupCameraPosition = Vector3(camera3[0], camera3[1], camera3[2]);
  v.maxSpeed = RequiredFloatWithin(entry, "maxSpeed", 0.0f, 0.0f, kMaxTypeSpeed);
  v.limitedSpeedCoef = RequiredFloat(entry, "limitedSpeedCoef");
  v.secondaryExplosion = RequiredFloat(entry, "secondaryExplosion");
  v.sensitivity = RequiredFloat(entry, "sensitivity");
  v.sensitivityEar = RequiredFloat(entry, "sensitivityEar");
  v.brakeDistance = RequiredFloat(entry, "brakeDistance");
  v.precision = RequiredFloat(entry, "precision");
  v.formationX = RequiredFloat(entry, "formationX");
  v.formationZ = RequiredFloat(entry, "formationZ");
  v.formationTime = RequiredFloat(entry, "formationTime");
  v.steerAheadSimul = RequiredFloat(entry, "steerAheadSimul");
  v.steerAheadPlan = RequiredFloat(entry, "steerAheadPlan");
  v.driverCanEject = RequiredBool(entry, "driverCanEject");
  v.cargoCanEject = RequiredBool(entry, "cargoCanEject");
  // A missing class is reported by the lookup; the view keeps its zeros.
  if (const ParamEntryPtr view = entry.GetEntry("ViewPilot"); !view->IsError() && view->IsClass()) {
    viewPilot_.Load(view);
  }
  if (const ParamEntryPtr pilot = entry.GetEntry("PilotSpec"); !pilot->IsError() && pilot->IsClass()) {
    v.showHeadPhones = ReadShowHeadPhones(pilot);
  }
  v.predictTurnSimul = RequiredFloat(entry, "predictTurnSimul");
  v.predictTurnPlan = RequiredFloat(entry, "predictTurnPlan");
  v.minFireTime = RequiredFloat(entry, "minFireTime");
  v.enableWatch = RequiredBool(entry, "enableWatch");
  v.enableRadio = RequiredBool(entry, "enableRadio");
  // Armor of almost nothing gets fixed large values in place of a division by zero and a logarithm
  // of minus infinity. An armor of 100 gives an inverse of 0.01 and a logarithm of about 4.6.
  if (static_cast<double>(v.armor) > 1e-10) {
    v.invArmor = 1.0f / v.armor;
    v.logArmor = std::log(v.armor);
  } else {
    v.invArmor = 1e10f;
    v.logArmor = 25.0f;
  }
  // A formation time of 5 gives 0.2. Zero or less gives a large finite number, so the products
  // that use it do not become infinite at once.
  v.invFormationTime = v.formationTime > 0.0f ? 1.0f / v.formationTime : 1e10f;
  v.transportFuel = RequiredFloat(entry, "transportFuel");
  v.transportRepair = RequiredFloat(entry, "transportRepair");
  v.transportAmmo = RequiredFloat(entry, "transportAmmo");
}

void EntityAIType::LoadInventory(const ParamEntryPtr& entry) {
  EntityAITypeInventory& inv = inventory_;
  // The type has no slot unless the class names one below. The entry may be a single name or an
  // array of names.
  inv.slots[0] = -1;
  if (const ParamEntryPtr slot = entry->FindEntry("inventorySlot")) {
    const InventorySlotTable& table = CurrentInventorySlots();
    if (slot->IsArray()) {
      const int count = slot->GetSize();
      // An empty array leaves the -1 in place, so the list does not become empty.
      if (count > 0) {
        inv.slots.Clear();
        // Each name adds one entry with whatever the table answers, so the slots keep the order of
        // the configuration.
        for (int i = 0; i < count; ++i) inv.slots.Add(table.FindSlot(slot->GetItem(i).GetValue().CStr()));
      }
    } else if (const RString name = slot->GetValueString(); !name.IsEmpty()) {
      inv.slots[0] = table.FindSlot(name.CStr());
    }
  }
  if (const ParamEntryPtr size = entry->FindEntry("itemSize")) {
    // Anything but an array of exactly two items makes the item one by one. Without the entry, the
    // size stays as it was.
    if (size->IsArray() && size->GetSize() == 2) {
      inv.itemWidth = size->GetItem(0).GetInt();
      inv.itemHeight = size->GetItem(1).GetInt();
    } else {
      inv.itemWidth = 1;
      inv.itemHeight = 1;
    }
  }
  cargo_.Load(entry);
  ReadIntDefault(entry, "quickBarBonus", inv.quickBarBonus, 0);
  ReadBoolDefault(entry, "rotateDropped", inv.rotateDropped, false);
  ReadBoolDefault(entry, "rotateInvert", inv.rotateInvert, false);
  ReadBoolDefault(entry, "rotateZ", inv.rotateZ, false);
  ReadBoolDefault(entry, "simulationRequired", inv.simulationRequired, false);
  if (const ParamEntryPtr container = entry->FindEntry("containerSlot"); container && container->IsTextValue()) {
    inv.containerSlot = container->GetValueString();
  }
  LoadAttachments(entry);
  // Pairs a configuration key with the member that holds its compiled condition. A further
  // condition needs only a row in the table below.
  struct ConditionKey {
    const char* name;
    TypeCondition TypeConditionSlot::*slot;
  };
  static constexpr ConditionKey kConditions[] = {
      {"attachmentCondition", &TypeConditionSlot::attachmentCondition},
      {"conditionDetach", &TypeConditionSlot::conditionDetach},
      {"inventoryCondition", &TypeConditionSlot::inventoryCondition},
      {"conditionIntoHands", &TypeConditionSlot::conditionIntoHands},
      {"conditionOutOfHands", &TypeConditionSlot::conditionOutOfHands},
      {"handheld", &TypeConditionSlot::handheld},
  };
  for (const ConditionKey& key : kConditions) {
    // Only conditions the class gives are compiled; the others are left untouched.
    if (const ParamEntryPtr text = entry->FindEntry(key.name)) (inv.conditions.*key.slot).Compile(text->GetValueString());
  }
  if (const ParamEntryPtr base = entry->FindEntry("baseAttachments"); base && base->IsArray()) {
    TryReadTexts(entry, "baseAttachments", inv.baseAttachments);
  }
  RString armAction;
  TryReadText(entry, "armAction", armAction);
  inv.armAction = entity_ai_type::Lower(armAction);
  // The class name is the default, and the read below replaces it only when the class has the
  // entry.
  inv.interactName = GetClassName();
  TryReadText(entry, "interactName", inv.interactName);
  // The melee parameters are the items' own; the type keeps whether it has
  // them.
  const ParamEntryPtr melee = entry->FindEntry("Melee");
  inv.hasMelee = melee && melee->IsClass();
  TryReadFloat(entry, "spawnDamageMax", inv.spawnDamageMax);
  const RString clothing = RequiredText(entry, "clothingType");
  // -1 marks a type that is no clothing; no name is added to the shared list for it.
  if (clothing.IsEmpty()) {
    inv.clothingType = -1;
  } else {
    std::string name(clothing.CStr());
    // Names are cut to 255 characters, so two that differ only after that point get the same
    // clothing type.
    if (name.size() > 255) name.resize(255);
    inv.clothingType = entity_ai_type::ClothingTypes().AddValue(name.c_str());
  }
  if (entry->FindEntry("assembleInfo")) LstF("assembleInfo no longer supported (in %s)", entry->GetContext().CStr());
}

// Fills one slot record for each configured name, with its number from the slot table and its
// texts from "CfgInventorySlots". Without an attachments array the slots stay as they are.
void EntityAIType::LoadAttachments(const ParamEntryPtr& entry) {
  const ParamEntryPtr names = entry->FindEntry("attachments");
  if (!names || !names->IsArray()) return;
  int count = names->GetSize();
  if (count > kMaxAttachmentSlots) {
    LstF("attachments of class '%s' names %d slots, at most %d are kept", GetClassName().CStr(), count,
         kMaxAttachmentSlots);
    count = kMaxAttachmentSlots;
  }
  std::vector<AttachmentSlotInfo>& slots = inventory_.attachments;
  // All records are made anew at full length. A name skipped below leaves a default record at its
  // index, so the indices keep matching the configured array.
  slots.assign(static_cast<size_t>(count), AttachmentSlotInfo{});
  ParamEntryPtr inventorySlots;
  for (int i = 0; i < count; ++i) {
    const RString name = names->GetItem(i).GetValue();
    // Names of three characters or fewer are no slots.
    if (std::strlen(name.CStr()) <= 3) continue;
    AttachmentSlotInfo& slot = slots[static_cast<size_t>(i)];
    slot.slotId = CurrentInventorySlots().FindSlot(name.CStr());
    // Looked up at the first usable name and kept for the rest, so a class with no usable names
    // does not search the root.
    if (!inventorySlots) inventorySlots = entity_ai_type::RootOf(entry).GetEntry("CfgInventorySlots");
    const ParamEntryPtr info = !inventorySlots->IsError() && inventorySlots->IsClass()
                                   ? inventorySlots->FindEntry(name.CStr())
                                   : ParamEntryPtr();
    if (!info) {
      // A slot the configuration does not describe shows its own name and keeps the default
      // priority and icon.
      slot.displayName = name;
      continue;
    }
    ReadIntDefault(info, "priority", slot.priority, 128);
    slot.displayName = RequiredText(info, "displayName");
    slot.iconName = RequiredText(info, "icon");
    if (!slot.iconName.IsEmpty()) slot.icon = LoadTexture(NormalizeFileName(slot.iconName.CStr(), ".paa").CStr());
  }
}

void EntityAIType::LoadSensors(const ParamEntryPtr& entry) {
  EntityAITypeSensors& s = sensors_;
  s.lockDetectionSystem = RequiredInt(entry, "lockDetectionSystem");
  s.incomingMissileDetectionSystem = RequiredInt(entry, "incommingMisslieDetectionSystem");
  s.allowTabLock = RequiredBool(entry, "allowTabLock");
  transportWeapons_ = entity_ai_type::TransportList(entry, "TransportWeapons", "weapon", true);
  transportMagazines_ = entity_ai_type::TransportList(entry, "TransportMagazines", "magazine", false);
  // Seconds for one metre at full speed: 72 km/h is 20 m/s and gives 3.6 / 72 = 0.05. It reads the
  // speed stored by LoadValues, which therefore has to run first. A type that cannot move gets a
  // large finite number.
  values_.invMaxSpeed = values_.maxSpeed > 0.0f ? static_cast<float>(3.6 / static_cast<double>(values_.maxSpeed)) : 1e10f;
  s.alwaysTarget = RequiredBool(entry, "alwaysTarget");
  s.irTarget = RequiredBool(entry, "irTarget");
  float range = 0.0f;
  // A single range replaces the three separate entries. With the minimum equal to the maximum,
  // GetIRScanRange returns this range at any view distance.
  if (TryReadFloat(entry, "irScanRange", range)) {
    s.irScanToEyeFactor = 1.0f;
    s.irScanRangeMin = range;
    s.irScanRangeMax = range;
  } else {
    s.irScanToEyeFactor = RequiredFloat(entry, "irScanToEyeFactor");
    s.irScanRangeMin = RequiredFloat(entry, "irScanRangeMin");
    s.irScanRangeMax = RequiredFloat(entry, "irScanRangeMax");
  }
  s.irScanGround = RequiredBool(entry, "irScanGround");
  // Read, and never granted.
  RequiredBool(entry, "nightVision");
  s.nightVision = false;
  s.commanderCanSee = RequiredInt(entry, "commanderCanSee");
  s.driverCanSee = RequiredInt(entry, "driverCanSee");
  s.gunnerCanSee = RequiredInt(entry, "gunnerCanSee");
  s.radarType = RequiredInt(entry, "radarType");
  s.attendant = RequiredBool(entry, "attendant");
  s.engineer = RequiredBool(entry, "engineer");
  s.preferRoads = RequiredBool(entry, "preferRoads");
  s.unitInfoTypes = RequiredTexts(entry, "unitInfoType");
  s.unitInfoTypesLite.Clear();
  TryReadTexts(entry, "unitInfoTypeLite", s.unitInfoTypesLite);
  s.hideUnitInfo = RequiredBool(entry, "hideUnitInfo");
}

void EntityAIType::LoadSoundsAndRest(const ParamEntryPtr& entry) {
  sounds_.Load(entry);
  weapons_ = entity_ai_type::WeaponList(entry, "weapons", true);
  magazines_ = entity_ai_type::WeaponList(entry, "magazines", false);
  maxWeaponRange_ = entry ? CurrentWeaponItems().MaxWeaponRange(*entry) : 0.0f;
  ReadBoolDefault(entry, "forceSupply", values_.forceSupply, false);
  ReadBoolDefault(entry, "showWeaponCargo", values_.showWeaponCargo, false);
  values_.reversed = RequiredBool(entry, "reversed");
  // The inventory type's reading of the flag is the one the model takes.
  SetShapeReversed(values_.reversed);
  agentTasks_.Clear();
  TryReadTexts(entry, "agentTasks", agentTasks_);
  // Either list is enough. Only the presence of entries is noted here; the lights themselves are
  // read in InitShape, once the model is known.
  hasConfiguredLights_ = entity_ai_type::HasLightEntries(entry->FindEntry("Reflectors")) ||
                         entity_ai_type::HasLightEntries(entry->FindEntry("PointLights"));
  // The sign is turned and degrees become radians: 30 in the class is stored as about -0.524.
  values_.headAimDown = -RequiredFloat(entry, "HeadAimDown") * entity_ai_type::kDegrees;
}

Object* EntityAIType::CreateEntity(bool) {
  ReportAbsentOnce("EntityAIType::CreateEntity: nothing behind this step yet", GetSimulationName().CStr());
  return nullptr;
}

// Finds the type's named sections in one detail level of the model. The names have to be set by
// InitShape before this can find anything.
void EntityAIType::InitLevel(int32_t level) {
  EntityType::InitLevel(level);
  LODShape* const model = GetShape();
  // The base class runs even without a model or with a negative level; the work below needs both.
  if (model == nullptr || level < 0) return;
  modelSections_.fireAnim.InitLevel(*model, level);
  for (AnimationSection* const section : {&modelSections_.clan, &modelSections_.showDamage, &modelSections_.backLights})
    section->FindSelection(*model, level, section->Name(), section->Alternative());
  lightConfig_.InitLevel(*model, level);
  for (AnimationAnimatedTexture& section : modelSections_.hidden) section.InitLevel(*model, level);
  // InitShape sets this up only for types with damage definitions, so for the others there is
  // nothing to bind.
  if (modelSections_.damage.IsInitialised()) modelSections_.damage.InitLevel(*model, level);
  if (IsDamagePointLevel(*model, level)) damagePoint_ = DamagePointOfLevel(*model, level);
  // The rest gathers the proxies that carry cargo, which are read from the view geometry alone.
  if (level != model->viewGeometryLevel) return;
  const Shape* const shape = model->LevelShape(level);
  if (shape == nullptr) return;
  // The view geometry loaded again lists its proxy cargos anew.
  proxyCargoPlaces_.clear();
  proxyCargoTypes_.clear();
  for (int32_t k = 0; k < shape->proxies.Size(); ++k) {
    const Ref<ProxyObject>& proxy = shape->proxies[k];
    if (!proxy) continue;
    // The cast gives null both for an unknown proxy and for a type of another kind, so one test
    // below covers the two cases.
    auto* const cargo = dynamic_cast<EntityPlainWithCargoType*>(FindProxyType(proxy->name.CStr()));
    if (cargo == nullptr || !cargo->HasCargoSpace()) continue;
    // The two lists grow together, so an index means the same cargo in both. The place keeps k,
    // the proxy's position in the shape, which differs from that index once a proxy has been
    // skipped.
    proxyCargoPlaces_.push_back({cargo->DisplayName(), k});
    proxyCargoTypes_.emplace_back(cargo);
  }
}

// Undoes InitLevel for one level, with the type's own sections released before the base class
// takes its turn.
void EntityAIType::DeinitLevel(int32_t level) {
  modelSections_.fireAnim.DeinitLevel(level);
  for (AnimationSection* const section : {&modelSections_.clan, &modelSections_.showDamage, &modelSections_.backLights})
    section->ResetLevel(level);
  lightConfig_.DeinitLevel(level);
  for (AnimationAnimatedTexture& section : modelSections_.hidden) section.DeinitLevel(level);
  if (modelSections_.damage.IsInitialised()) modelSections_.damage.ResetLevel(level);
  EntityType::DeinitLevel(level);
}

// Reads what depends on the model, after the base class has prepared it. It also runs for a type
// without a model, which is why several steps below check for one.
void EntityAIType::InitShape() {
  EntityType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (!entry) return;
  const LODShape* const model = GetShape();
  modelSections_.fireAnim.InitNames(entity_ai_type::ModelSelectionName(*entry, "selectionFireAnim").CStr(), nullptr);
  modelSections_.clan.SetSelectionNames(entity_ai_type::ModelSelectionName(*entry, "selectionClan").CStr(), nullptr);
  modelSections_.showDamage.SetSelectionNames(entity_ai_type::ModelSelectionName(*entry, "selectionShowDamage").CStr(),
                                              nullptr);
  modelSections_.backLights.SetSelectionNames(entity_ai_type::ModelSelectionName(*entry, "selectionBackLights").CStr(),
                                              nullptr);
  supply_ = ReadTypeSupplyPoint(*entry, model);
  // The lights are the model's; a type without one keeps those it was
  // given.
  if (model != nullptr) lightConfig_ = LoadEntityLightConfig(*this, *model, *entry, GetArmor());
  const ParamEntryPtr gps = entry->FindEntry("enableGPS");
  // A missing entry, or a class of that name, leaves it off.
  gpsEnabled_ = gps && !gps->IsClass() && gps->GetBool();
  // The marker lights are the model's; a type without one keeps those it
  // was given.
  if (model != nullptr) {
    // Cleared so that loading the model again does not add the same markers twice.
    markerLights_.clear();
    for (const MarkerLightInfo& marker : ReadTypeMarkerLights(*entry, *model)) {
      // The first marker that is refused ends the loop, so the ones after it are not tried.
      if (!AddMarkerLightInfo(marker)) break;
    }
  }
  // One texture and material name for each hidden selection, and with a
  // model the selections' sections. A type without a model keeps its
  // slots, which scripts set and the network carries.
  const int32_t selections = hiddenSelections_.selections.Size();
  hiddenSelections_.textures = SizedHiddenNames(hiddenSelections_.textures, selections, ".paa");
  // A class that names no materials keeps an empty list, whereas the textures get a name for each
  // selection in any case.
  if (hiddenSelections_.materials.Size() > 0)
    hiddenSelections_.materials = SizedHiddenNames(hiddenSelections_.materials, selections, nullptr);
  modelSections_.hidden.clear();
  if (model != nullptr) {
    modelSections_.hidden.resize(static_cast<size_t>(selections));
    for (int32_t i = 0; i < selections; ++i)
      modelSections_.hidden[static_cast<size_t>(i)].InitNames(hiddenSelections_.selections[i].CStr(), nullptr);
  }
  // The damage textures of the type shown on "selectionDamage" (on every
  // section when it names none).
  modelSections_.damage = WoundTextureSet();
  // The set holds the type's own description, which it does not change.
  const Ref<WoundInfo> wounds(const_cast<WoundInfo*>(GetWoundInfo()));
  if (model != nullptr && wounds && wounds->HasDefinitions()) {
    const ParamEntryPtr damage = entry->FindEntry("selectionDamage");
    const RString name = damage && !damage->IsClass() ? damage->GetValueString() : RString();
    // Null stands for no selection name, which applies the textures to every section.
    modelSections_.damage.Init(*model, wounds, name.IsEmpty() ? nullptr : name.CStr(), nullptr);
    // Levels that are already loaded are bound here; those loaded later are bound by InitLevel.
    for (int32_t level = 0; level < model->levelCount; ++level) {
      if (model->LevelShape(level) != nullptr) modelSections_.damage.InitLevel(*GetShape(), level);
    }
  }
  // Read anew with every load of the model; they stay when it goes.
  ReadEventHandlers(*entry);
  ReadUserActions(*entry, model);
}

// The sections that belong to the model are dropped before the base class lets go of it.
void EntityAIType::DeinitShape() {
  modelSections_.damage.ResetAll();
  modelSections_.hidden.clear();
  userActions_.clear();
  EntityType::DeinitShape();
}

// The index counts the cargo proxies found by InitLevel, not the proxies of the shape. Outside
// that range the answer is null, which is also the case before the view geometry is loaded.
const CargoConfig* EntityAIType::ProxyCargo(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= proxyCargoTypes_.size()) return nullptr;
  return &proxyCargoTypes_[static_cast<size_t>(index)]->Cargo();
}

// An index outside the list gives -1, the same answer as for no slot.
int32_t EntityAIType::GetInventorySlot(int32_t index) const {
  return index >= 0 && index < inventory_.slots.Size() ? inventory_.slots[index] : -1;
}

// Asking for -1 finds a match in a type without slots, since its list holds that value.
bool EntityAIType::HasInventorySlot(int32_t slotId) const {
  for (int i = 0; i < inventory_.slots.Size(); ++i) {
    if (inventory_.slots[i] == slotId) return true;
  }
  return false;
}

// With a factor of 0.5 and limits of 500 and 2000, a view distance of 600 gives 500, 2000 gives
// 1000 and 5000 gives 2000. The maximum is applied last, so it wins if the minimum is larger.
float EntityAIType::GetIRScanRange(float viewDistance) const {
  const float range = std::max(viewDistance * sensors_.irScanToEyeFactor, sensors_.irScanRangeMin);
  return std::min(range, sensors_.irScanRangeMax);
}

// The comparison ignores case. A null name matches nothing and gives -1, like an unknown one.
int32_t EntityAIType::FindSpeechVariant(const char* name) const {
  for (size_t i = 0; i < texts_.speechVariants.size(); ++i) {
    if (name != nullptr && StrICmp(texts_.speechVariants[i].name.CStr(), name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Climbs to more general types until the given accuracy exceeds the type's own. If this type needs
// 0.6 and its parent 0.3, an accuracy of 0.5 gives the parent. Where no ancestor is low enough,
// the topmost AI type reached is returned, so the result is not null.
const EntityAIType* EntityAIType::TypeAtAccuracy(float accuracy) const {
  const EntityAIType* type = this;
  while (accuracy <= type->values_.accuracy) {
    const EntityType* const parent = type->GetParentEntityType();
    if (parent == nullptr || !parent->IsAIType()) break;
    type = static_cast<const EntityAIType*>(parent);
  }
  return type;
}

bool EntityAIType::IsStaticKind() const {
  // A negative value means the answer is not known yet. Relaxed order is enough: threads that race
  // here walk the same parents and store the same answer, and no other data depends on the flag.
  const int8_t known = staticKind_.load(std::memory_order_relaxed);
  if (known >= 0) return known != 0;
  // A configuration whose base classes loop (a mod's update can make one)
  // must not make the walk endless.
  constexpr int kMaxParentDepth = 64;
  bool found = false;
  // The type itself is at depth 0, so at most 65 types are looked at. A loop in the base classes
  // then ends with the answer false unless "Static" was met on the way.
  int depth = 0;
  for (const EntityType* type = this; type != nullptr && !found && depth <= kMaxParentDepth;
       type = type->GetParentEntityType(), ++depth) {
    found = StrICmp(type->GetClassName().CStr(), "Static") == 0;
  }
  staticKind_.store(found ? 1 : 0, std::memory_order_relaxed);
  return found;
}

// A land grid of 64 gives a range from 1 to 3.
void EntityAIType::GetGridRange(float landGrid, float& lower, float& upper) const {
  lower = 0.5f * landGrid / 32.0f;
  upper = 1.5f * landGrid / 32.0f;
}

// The unit is returned along with the number, because it changes with the distance. Option 2 gives
// feet below 1609 metres and miles from there on: 100 metres are about 328 feet, 3218 metres about
// 2 miles.
float ConvertDistanceForDisplay(float metres, int32_t unitOption, DisplayUnit& unit) {
  if (unitOption == 2) {
    if (metres >= 1609.0f) {
      unit = DisplayUnit::Miles;
      return metres * 0.0006213712f;
    }
    unit = DisplayUnit::Feet;
    return metres * 3.28083f;
  }
  // Exactly 1000 stays in metres; 1500 becomes 1.5 kilometres.
  if (metres > 1000.0f) {
    unit = DisplayUnit::Kilometres;
    return metres * 0.001f;
  }
  unit = DisplayUnit::Metres;
  return metres;
}

// Ten metres per second show as about 22.4 miles per hour under option 2 and as 36 km/h otherwise.
float ConvertSpeedForDisplay(float metresPerSecond, int32_t unitOption) {
  return metresPerSecond * (unitOption == 2 ? 2.2369363f : 3.6f);
}

// Stays in feet or metres at any length, unlike ConvertDistanceForDisplay, so no unit has to be
// returned.
float ConvertLengthForDisplay(float metres, int32_t unitOption) { return unitOption == 2 ? metres * 3.28083f : metres; }

// Any positive option converts here, not just 2 as in the functions above: a rate of 10 becomes
// 19.685 under option 1 as well.
float ConvertClimbRateForDisplay(float metresPerSecond, int32_t unitOption) {
  return unitOption > 0 ? metresPerSecond * 1.9685f : metresPerSecond;
}
