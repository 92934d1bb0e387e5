#include "missions/records/mission_unit.h"

#include <strings.h>

#include "banks/search_paths.h"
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

ParamEntryPtr VehicleClass(const RString& name) {
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  if (!vehicles || !vehicles->IsClass() || name.IsEmpty()) return {};
  const ParamEntryPtr found = vehicles->FindEntry(name.CStr());
  return found && found->IsClass() ? found : ParamEntryPtr();
}

std::string Context(const ParamArchive& archive, const char* name) {
  const ClassEntry* const current = archive.GetCurrentClass();
  return current != nullptr ? current->GetContext(name).CStr() : name;
}

// The side by its name, required; an unknown name loads INT_MIN with the
// enumerations' line.
LSError SerializeSide(ParamArchive& archive, int32_t& side) {
  if (archive.IsSaving()) {
    RString name = EnumNameTable::GetName(GetSideNames(), side);
    if (name.IsEmpty()) name = "ERROR";
    return archive.SerializeString("side", name, 1);
  }
  if (archive.GetPass() != 1) return LSOK;
  RString name;
  const LSError result = archive.SerializeString("side", name, 1);
  if (result != LSOK) return result;
  side = EnumNameTable::GetValue(GetSideNames(), name.CStr());
  if (side == EnumNameTable::kNotFound) {
    LstF("%s: Unknown enum value %s", Context(archive, "side").c_str(), name.CStr());
  }
  return LSOK;
}

}  // namespace

void AddUniqueName(AutoArray<RString>& list, const RString& name) {
  for (const RString& held : list) {
    if (strcasecmp(held.CStr(), name.CStr()) == 0) return;
  }
  list.Add(name);
}

RString VehicleIconName(const char* icon) {
  if (icon == nullptr || *icon == '\0') return RString();
  const ParamEntryPtr icons = GlobalConfig().FindEntry("CfgVehicleIcons");
  if (icons && icons->IsClass()) {
    const ParamEntryPtr picture = icons->FindEntry(icon);
    if (picture && !picture->IsClass()) return NormalizeTextureName(picture->GetValueString().CStr());
  }
  return NormalizeTextureName(icon);
}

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
#define VORN_MEMBER(call)                  \
  do {                                     \
    const LSError member_result = (call);  \
    if (member_result != LSOK) return member_result; \
  } while (false)
  VORN_MEMBER(SerializeFloatMember(archive, "presence", presence, 1, 1.0));
  VORN_MEMBER(SerializeStringMember(archive, "presenceCondition", presenceCondition, 1, "true"));
  VORN_MEMBER(SerializePositionMember(archive, "position", position, 1));
  VORN_MEMBER(SerializeFloatMember(archive, "placement", placement, 1, 0.0));
  VORN_MEMBER(SerializeFloatMember(archive, "azimut", azimut, 1, 0.0));
  VORN_MEMBER(SerializePlacementSpecial(archive, "special", special, 1, 3));
  VORN_MEMBER(SerializeInfoAge(archive, "age", age, 1, 7));
  VORN_MEMBER(archive.SerializeInt("id", id, 1));
  VORN_MEMBER(SerializeSide(archive, side));
  VORN_MEMBER(archive.SerializeString("vehicle", vehicle, 1));
  VORN_MEMBER(SerializeUnitPlayerRole(archive, "player", player, 1, 0));
  VORN_MEMBER(SerializeBoolMember(archive, "forceInServer", forceInServer, 1, false));
  VORN_MEMBER(SerializeBoolMember(archive, "leader", leader, 1, false));
  if (archive.IsSaving() || archive.GetArVersion() >= 11) {
    VORN_MEMBER(SerializeVehicleLock(archive, "lock", lock, 1, 1));
  } else {
    bool locked = false;
    VORN_MEMBER(SerializeBoolMember(archive, "locked", locked, 7, false));
    if (firstLoad) lock = static_cast<int32_t>(locked ? VehicleLock::Locked : VehicleLock::Default);
  }
  VORN_MEMBER(SerializeFloatMember(archive, "health", health, 1, 1.0));
  VORN_MEMBER(SerializeFloatMember(archive, "fuel", fuel, 1, 1.0));
  VORN_MEMBER(SerializeFloatMember(archive, "ammo", ammo, 1, 1.0));
  VORN_MEMBER(SerializeStringMember(archive, "text", text, 7, ""));
  VORN_MEMBER(SerializeStringMember(archive, "init", init, 7, ""));
  VORN_MEMBER(SerializeStringMember(archive, "description", description, 1, ""));
#undef VORN_MEMBER
  if (!firstLoad) return LSOK;

  const ParamEntryPtr vehicleClass = VehicleClass(vehicle);
  if (vehicleClass) {
    const RString iconName = VehicleIconName(vehicleClass->GetEntry("icon")->GetValueString().CStr());
    icon = iconName.IsEmpty() ? Ref<Texture>() : TheMissionTextures().Load(iconName);
    isModule = strcasecmp(vehicleClass->GetEntry("vehicleClass")->GetValueString().CStr(), "Modules") == 0;
    mapSize = vehicleClass->GetEntry("mapSize")->GetFloat();
  } else {
    icon.Free();
    mapSize = 1.0f;
    WarningMessageF("%s: Vehicle class %s no longer exists", Context(archive, "vehicle").c_str(),
                    vehicle.CStr());
  }
  auto* const params = static_cast<TemplateArchiveParams*>(archive.GetParam(0));
  if (params != nullptr && params->nextId < id + 1) params->nextId = id + 1;
  return LSOK;
}

void MissionUnit::CollectAddons(AutoArray<RString>& addons) const {
  const ParamEntryPtr patches = GlobalConfig().FindEntry("CfgPatches");
  if (!patches || !patches->IsClass()) return;
  const int count = patches->GetEntryCount();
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
  const ParamEntryPtr vehicleClass = VehicleClass(vehicle);
  if (vehicleClass) {
    const RString owner = vehicleClass->GetOwnerName();
    if (!owner.IsEmpty()) AddUniqueName(addons, owner);
  }
}
