#pragma once
// One unit or vehicle a mission places: where and how it is placed, whose
// it is, its state when created, and what runs for it. The icon, map size
// and module flag are derived from its CfgVehicles class when it is read.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/entity_type.h"
#include "missions/records/template_enumerations.h"
#include "textures/texture.h"

class ParamArchive;

// The context the caller of a template's serialization puts into the
// archive as its parameter 0.
// What a unit takes from its CfgVehicles class.
struct VehicleClassTraits {
  bool exists = false;
  Ref<Texture> icon;
  bool isModule = false;
  float mapSize = 1.0f;
};

struct TemplateArchiveParams {
  // A load starts it at 0 and every unit read raises it to at least its id
  // + 1.
  int32_t nextId = 0;
  // When false, a save first brings the addon lists up to date.
  bool keepAddonLists = false;
  // What the units of this load took from their vehicle classes, by the
  // class name in lower case (class names ignore letter case): a file
  // names a few classes for thousands of units.
  std::unordered_map<std::string, VehicleClassTraits> vehicleClasses;
};

struct MissionUnit {
  MissionUnit() { Init(); }

  // Every field to its default; the type and icon are let go.
  void Init();
  // Saves or loads the unit. A first-pass load starts from the defaults and
  // ends by deriving the icon, map size and module flag from the vehicle
  // class (a class CfgVehicles no longer has is a warning, no icon and map
  // size 1) and raising the archive's next id.
  LSError Serialize(ParamArchive& archive);
  // Adds (each once, letter case aside) the first CfgPatches class whose
  // "units" names the vehicle class, then the addon that defined the class.
  void CollectAddons(AutoArray<RString>& addons) const;

  bool IsPlayer() const {
    return player >= static_cast<int32_t>(UnitPlayerRole::PlayerCommander) &&
           player <= static_cast<int32_t>(UnitPlayerRole::PlayerGunner);
  }

  float presence;
  RString presenceCondition;
  Vector3 position;
  float placement;
  float azimut;
  int32_t special;
  int32_t age;
  int32_t id;
  int32_t side;
  RString vehicle;
  Ref<EntityType> type;
  Ref<Texture> icon;
  float mapSize;
  int32_t player;
  bool forceInServer;
  bool leader;
  int32_t lock;
  float health;
  float fuel;
  float ammo;
  bool isModule;
  RString text;
  RString init;
  RString description;
};

// Adds the name unless the list holds it already (letter case aside).
void AddUniqueName(AutoArray<RString>& list, const RString& name);
// The canonical texture name of a vehicle's icon: a member of
// CfgVehicleIcons of that name supplies the picture's name.
RString VehicleIconName(const char* icon);
