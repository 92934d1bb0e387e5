/*
 * Loads and saves the units of a mission and derives each unit's picture, module flag and map size
 * from its CfgVehicles class. A first-pass load resets the unit with Init, notes which optional
 * members the archive class holds, reads those, and then looks the vehicle up. Results of that
 * lookup are shared between units through the load's TemplateArchiveParams, which also collects
 * the next free id. CollectAddons works on the finished unit and names the addons its vehicle
 * comes from.
 */
#include "missions/records/mission_unit.h"

#include <strings.h>

#include <cctype>
#include <optional>
#include <string>

#include "banks/search_paths.h"
#include "config/class_db.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/records/mission_textures.h"
#include "missions/records/template_members.h"
#include "objects/object_keys.h"

namespace {

constexpr int32_t kSideWest = 1;

// An absent CfgVehicles, an empty name, an unknown name and an entry that is not a class all give
// an empty pointer, so callers need only one test.
ParamEntryPtr VehicleClass(const RString& name) {
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  if (!vehicles || !vehicles->IsClass() || name.IsEmpty()) return {};
  const ParamEntryPtr found = vehicles->FindEntry(name.CStr());
  return found && found->IsClass() ? found : ParamEntryPtr();
}

// For an unknown class the traits stay at their defaults with exists false; the caller decides
// whether to report it.
VehicleClassTraits ReadVehicleClassTraits(const RString& vehicle) {
  VehicleClassTraits traits;
  const ParamEntryPtr vehicleClass = VehicleClass(vehicle);
  if (!vehicleClass) return traits;
  traits.exists = true;
  const RString iconName = VehicleIconName(vehicleClass->GetEntry("icon")->GetValueString().CStr());
  if (!iconName.IsEmpty()) traits.icon = TheMissionTextures().Load(iconName);
  traits.isModule = strcasecmp(vehicleClass->GetEntry("vehicleClass")->GetValueString().CStr(), "Modules") == 0;
  traits.mapSize = vehicleClass->GetEntry("mapSize")->GetFloat();
  return traits;
}

// Read once per class and load; without the load's parameters, every time.
VehicleClassTraits TraitsOf(const RString& vehicle, TemplateArchiveParams* params) {
  if (params == nullptr) return ReadVehicleClassTraits(vehicle);
  // The key is lower-cased because class names are compared without case: "Truck" and "TRUCK"
  // share one entry. The cast to unsigned char is needed since tolower is undefined for negative
  // char values.
  std::string key(vehicle.CStr());
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto found = params->vehicleClasses.find(key);
  if (found != params->vehicleClasses.end()) return found->second;
  // Unknown classes are stored as well, so a name used by many units is searched for once.
  return params->vehicleClasses.emplace(std::move(key), ReadVehicleClassTraits(vehicle)).first->second;
}

// The members a unit may leave out, each with its default as Init sets it.
enum OptionalMember : uint32_t {
  // Each value is both an index into kOptionalMemberNames and a bit number in PresentMembers, so
  // the two lists must keep the same order and stay within 32 entries. For example kAzimut is 3:
  // name "azimut", bit 8.
  kPresence,
  kPresenceCondition,
  kPlacement,
  kAzimut,
  kSpecial,
  kAge,
  kPlayer,
  kForceInServer,
  kLeader,
  kLock,
  kLocked,
  kHealth,
  kFuel,
  kAmmo,
  kText,
  kInit,
  kDescription,
  kOptionalMemberCount
};

constexpr const char* kOptionalMemberNames[kOptionalMemberCount] = {
    "presence", "presenceCondition", "placement", "azimut", "special", "age",
    "player",   "forceInServer",     "leader",    "lock",   "locked",  "health",
    "fuel",     "ammo",              "text",      "init",   "description"};

// Which optional members the unit's class holds, from one walk over its
// members: a file leaves most of them out (defaults are not written), and
// a member found absent needs no lookup of its own. A class of another
// kind of archive counts every member as present.
class PresentMembers {
 public:
  explicit PresentMembers(const ParamArchive& archive) {
    const ClassEntry* const current = archive.GetCurrentClass();
    const auto* const tree = dynamic_cast<const ParamClassEntry*>(current);
    if (tree == nullptr || !tree->GetEntry()) {
      // With every bit set no member is skipped, and each serialize call finds out for itself
      // whether its member is there.
      present_ = ~0u;
      return;
    }
    const ParamEntryPtr& unitClass = tree->GetEntry();
    const int count = unitClass->GetEntryCount();
    for (int i = 0; i < count; ++i) {
      const RString name = unitClass->GetEntryByIndex(i)->GetName();
      // Lower-cased to match the table, whose names all begin with a small letter. An empty name
      // yields the terminator, which equals none of them.
      const int first = std::tolower(static_cast<unsigned char>(name.CStr()[0]));
      for (uint32_t member = 0; member < kOptionalMemberCount; ++member) {
        // Most names differ from a member's in their first letter.
        if (first != kOptionalMemberNames[member][0]) continue;
        // The full comparison is still needed: "player", "placement" and "presence" share a first
        // letter, and "lock" is the start of "locked".
        if (strcasecmp(name.CStr(), kOptionalMemberNames[member]) == 0) {
          present_ |= 1u << member;
          break;
        }
      }
    }
  }
  // The shift binds tighter than the mask, so this tests the member's own bit.
  bool Has(OptionalMember member) const { return (present_ >> member & 1u) != 0; }

 private:
  uint32_t present_ = 0;
};

// Names the place of a member for report lines; without a current class it is just the member's
// name. Returning a std::string copies the text before the temporary it comes from is gone.
std::string Context(const ParamArchive& archive, const char* name) {
  const ClassEntry* const current = archive.GetCurrentClass();
  return current != nullptr ? current->GetContext(name).CStr() : name;
}

// The side by its name, required; an unknown name loads INT_MIN with the
// enumerations' line.
LSError SerializeSide(ParamArchive& archive, int32_t& side) {
  if (archive.IsSaving()) {
    RString name = EnumNameTable::GetName(GetSideNames(), side);
    // A side without a name is still written, as "ERROR", so saving does not fail on it.
    if (name.IsEmpty()) name = "ERROR";
    return archive.SerializeString("side", name, 1);
  }
  // Later passes must leave the side read in the first one alone.
  if (archive.GetPass() != 1) return LSOK;
  RString name;
  const LSError result = archive.SerializeString("side", name, 1);
  if (result != LSOK) return result;
  side = EnumNameTable::GetValue(GetSideNames(), name.CStr());
  // Only reported: side keeps kNotFound and the load goes on.
  if (side == EnumNameTable::kNotFound) {
    LstF("%s: Unknown enum value %s", Context(archive, "side").c_str(), name.CStr());
  }
  return LSOK;
}

}  // namespace

// A linear search that ignores case; the spelling added first is the one that stays.
void AddUniqueName(AutoArray<RString>& list, const RString& name) {
  for (const RString& held : list) {
    if (strcasecmp(held.CStr(), name.CStr()) == 0) return;
  }
  list.Add(name);
}

// A plain value of that name in CfgVehicleIcons supplies the texture name. Without one, or when
// the entry is a class, the icon text itself is taken as the texture name. Null or empty gives an
// empty name.
RString VehicleIconName(const char* icon) {
  if (icon == nullptr || *icon == '\0') return RString();
  const ParamEntryPtr icons = GlobalConfig().FindEntry("CfgVehicleIcons");
  if (icons && icons->IsClass()) {
    const ParamEntryPtr picture = icons->FindEntry(icon);
    if (picture && !picture->IsClass()) return NormalizeTextureName(picture->GetValueString().CStr());
  }
  return NormalizeTextureName(icon);
}

// These values are what an absent optional member reads as in a first load, because Serialize then
// skips its call. They must agree with the defaults passed there: a member left out on saving for
// having its default would otherwise load as something else.
void MissionUnit::Init() {
  presence = 1.0f;
  presenceCondition = "true";
  position = Vector3();
  placement = 0.0f;
  azimut = 0.0f;
  special = static_cast<int32_t>(PlacementSpecial::Form);
  age = static_cast<int32_t>(InfoAge::Unknown);
  id = 0;
  side = kSideWest;
  vehicle = RString("");
  type.Free();
  icon.Free();
  mapSize = 0.0f;
  player = static_cast<int32_t>(UnitPlayerRole::NonPlayer);
  forceInServer = false;
  leader = false;
  lock = static_cast<int32_t>(VehicleLock::Default);
  health = 1.0f;
  fuel = 1.0f;
  ammo = 1.0f;
  isModule = false;
  text = RString("");
  init = RString("");
  description = RString("");
}

LSError MissionUnit::Serialize(ParamArchive& archive) {
  const bool firstLoad = archive.IsLoading() && archive.GetPass() == 1;
  if (firstLoad) Init();
  // A first load starts from the defaults, so an absent optional member is
  // already read; later passes read no values at all.
  std::optional<PresentMembers> present;
  if (firstLoad) present.emplace(archive);
  // When saving or in a later pass there is no member list, so every call is made.
  const auto wanted = [&](OptionalMember member) { return !present || present->Has(member); };
#define VORN_MEMBER(call)                  \
  do {                                     \
    const LSError member_result = (call);  \
    if (member_result != LSOK) return member_result; \
  } while (false)
// The return inside VORN_MEMBER leaves Serialize itself, so a failing member also skips the
// derivation at the end.
#define VORN_OPTIONAL(member, call) \
  do {                              \
    if (wanted(member)) VORN_MEMBER(call); \
  } while (false)
  VORN_OPTIONAL(kPresence, SerializeFloatMember(archive, "presence", presence, 1, 1.0));
  VORN_OPTIONAL(kPresenceCondition, SerializeStringMember(archive, "presenceCondition", presenceCondition, 1, "true"));
  VORN_MEMBER(SerializePositionMember(archive, "position", position, 1));
  VORN_OPTIONAL(kPlacement, SerializeFloatMember(archive, "placement", placement, 1, 0.0));
  VORN_OPTIONAL(kAzimut, SerializeFloatMember(archive, "azimut", azimut, 1, 0.0));
  VORN_OPTIONAL(kSpecial, SerializePlacementSpecial(archive, "special", special, 1, 3));
  VORN_OPTIONAL(kAge, SerializeInfoAge(archive, "age", age, 1, 7));
  VORN_MEMBER(archive.SerializeInt("id", id, 1));
  VORN_MEMBER(SerializeSide(archive, side));
  VORN_MEMBER(archive.SerializeString("vehicle", vehicle, 1));
  VORN_OPTIONAL(kPlayer, SerializeUnitPlayerRole(archive, "player", player, 1, 0));
  VORN_OPTIONAL(kForceInServer, SerializeBoolMember(archive, "forceInServer", forceInServer, 1, false));
  VORN_OPTIONAL(kLeader, SerializeBoolMember(archive, "leader", leader, 1, false));
  // Archives below version 11 hold a yes or no "locked" in place of "lock"; it becomes Locked or
  // Default. Saving writes the newer member whatever the version.
  if (archive.IsSaving() || archive.GetArVersion() >= 11) {
    VORN_OPTIONAL(kLock, SerializeVehicleLock(archive, "lock", lock, 1, 1));
  } else if (wanted(kLocked)) {
    bool locked = false;
    VORN_MEMBER(SerializeBoolMember(archive, "locked", locked, 7, false));
    // Guarded because a later pass reads no value: locked would still be false and would turn a
    // locked vehicle back to Default.
    if (firstLoad) lock = static_cast<int32_t>(locked ? VehicleLock::Locked : VehicleLock::Default);
  }
  VORN_OPTIONAL(kHealth, SerializeFloatMember(archive, "health", health, 1, 1.0));
  VORN_OPTIONAL(kFuel, SerializeFloatMember(archive, "fuel", fuel, 1, 1.0));
  VORN_OPTIONAL(kAmmo, SerializeFloatMember(archive, "ammo", ammo, 1, 1.0));
  VORN_OPTIONAL(kText, SerializeStringMember(archive, "text", text, 7, ""));
  VORN_OPTIONAL(kInit, SerializeStringMember(archive, "init", init, 7, ""));
  VORN_OPTIONAL(kDescription, SerializeStringMember(archive, "description", description, 1, ""));
#undef VORN_OPTIONAL
#undef VORN_MEMBER
  if (!firstLoad) return LSOK;

  // The cast is unchecked, so parameter 0 has to be a TemplateArchiveParams or null. With null,
  // the traits are read afresh and no next id is kept.
  auto* const params = static_cast<TemplateArchiveParams*>(archive.GetParam(0));
  const VehicleClassTraits traits = TraitsOf(vehicle, params);
  icon = traits.icon;
  isModule = traits.isModule;
  mapSize = traits.mapSize;
  // A vanished class does not fail the load: the unit keeps its vehicle name, with the default
  // traits.
  if (!traits.exists) {
    WarningMessageF("%s: Vehicle class %s no longer exists", Context(archive, "vehicle").c_str(),
                    vehicle.CStr());
  }
  // Keeps nextId above every id loaded so far: starting from 0, the ids 4, 9 and 2 move it to 5,
  // 10 and leave it at 10.
  if (params != nullptr && params->nextId < id + 1) params->nextId = id + 1;
  return LSOK;
}

// Adds up to two names: the first CfgPatches class whose units array lists the vehicle, and the
// owner of the vehicle's own class. Without CfgPatches nothing is added, not even the owner.
void MissionUnit::CollectAddons(AutoArray<RString>& addons) const {
  const ParamEntryPtr patches = GlobalConfig().FindEntry("CfgPatches");
  if (!patches || !patches->IsClass()) return;
  const int count = patches->GetEntryCount();
  // Ends the outer loop too, since the break below leaves only the inner one.
  bool listed = false;
  for (int i = 0; i < count && !listed; ++i) {
    const ParamEntryPtr patch = patches->GetEntryByIndex(i);
    if (!patch || !patch->IsClass()) continue;
    const ParamEntryPtr units = patch->GetEntry("units");
    const int size = units->IsArray() ? units->GetSize() : 0;
    for (int j = 0; j < size; ++j) {
      if (strcasecmp(units->GetItem(j).GetValue().CStr(), vehicle.CStr()) == 0) {
        AddUniqueName(addons, patch->GetName());
        listed = true;
        break;
      }
    }
  }
  // Looked up whether or not a patch listed the vehicle; when both give the same name,
  // AddUniqueName keeps one.
  const ParamEntryPtr vehicleClass = VehicleClass(vehicle);
  if (vehicleClass) {
    const RString owner = vehicleClass->GetOwnerName();
    if (!owner.IsEmpty()) AddUniqueName(addons, owner);
  }
}
