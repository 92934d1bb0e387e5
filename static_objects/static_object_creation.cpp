#include "static_objects/static_object_creation.h"

#include <string>
#include <unordered_map>

#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/links/llink.h"
#include "core/strings/c_string.h"
#include "entities/entity_type.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_links.h"
#include "entities/proxy_objects.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "landscape/static_object_factory.h"
#include "models/lod_shape.h"
#include "objects/object_variants.h"
#include "src/base_world/landscape.h"
#include "src/system/log_print.h"
#include "static_objects/building.h"
#include "static_objects/effect_things.h"
#include "static_objects/flag.h"
#include "static_objects/flag_carrier.h"
#include "static_objects/wind_sock.h"
#include "static_objects/thing.h"
#include "static_objects/forest_plain.h"
#include "static_objects/invisible_vehicle.h"
#include "static_objects/road.h"
#include "static_objects/static_transmitter.h"
#include "static_objects/building_type.h"
#include "static_objects/street_lamp.h"
#include "static_objects/street_lamp_type.h"
#include "static_objects/vasi_lights.h"

namespace static_object_creation {

// A model's answer: its type, or that it has none. An answer whose type
// died or went to the bank's cache of unused types is no answer.
struct Answer {
  LLink<EntityType> type;
  bool hasType = false;

  bool Valid() const {
    if (!hasType) return true;
    const EntityType* const found = type.Get();
    return found != nullptr && !found->InCache();
  }
};

// The answers by model name (case ignored), and the last model asked for.
// Keyed by the name itself: two models whose names hash alike must not
// share a class.
class ClassCache {
 public:
  const Answer* Find(LODShape& shape) {
    if (last_.Get() == &shape && lastAnswer_.Valid()) return &lastAnswer_;
    const auto found = answers_.find(Key(shape));
    if (found == answers_.end() || !found->second.Valid()) return nullptr;
    Remember(shape, found->second);
    return &lastAnswer_;
  }
  void Insert(LODShape& shape, EntityType* type) {
    Answer answer;
    answer.type = type;
    answer.hasType = type != nullptr;
    answers_[Key(shape)] = answer;
    Remember(shape, answer);
  }
  void Forget(const EntityType& type) {
    for (auto it = answers_.begin(); it != answers_.end();) {
      it = it->second.type.Get() == &type ? answers_.erase(it) : std::next(it);
    }
    last_ = nullptr;
  }
  void Clear() {
    answers_.clear();
    last_ = nullptr;
  }

 private:
  static std::string Key(const LODShape& shape) {
    std::string key(shape.name.CStr());
    for (char& c : key) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return key;
  }
  void Remember(LODShape& shape, const Answer& answer) {
    last_ = &shape;
    lastAnswer_ = answer;
  }

  std::unordered_map<std::string, Answer> answers_;
  // A link, not a reference: the cache lives as long as the process and
  // must not keep a model alive past the world that loaded it.
  LLink<LODShape> last_;
  Answer lastAnswer_;
};

ClassCache& StaticTable() {
  static ClassCache table;
  return table;
}

// The answers of the tree and bush classes.
ClassCache& WindTable() {
  static ClassCache table;
  return table;
}

// A tree or bush bent by the wind with its kind's parameters; the view
// through it thins by its kind's density (ln 0.1 for trees, ln 0.01 for
// bushes) whatever its model says.
template <class Kind>
class WindAnimPlant final : public ObjectWindAnim {
 public:
  WindAnimPlant(LODShape* shape, const CreationRecord& record) : ObjectWindAnim(shape, nullptr, record) {}
  WindAnimParams GetWindAnimParams() const override {
    using Params = typename Kind::Params;
    return MakeWindAnimParams(Params::kStiffness, Params::kBend, Params::kWaveRate, Params::kWaveAmplitude,
                              Params::kFlag);
  }
  float ViewDensity(int32_t) const override { return Kind::kViewDensity; }
  size_t MemorySize() const override { return sizeof(WindAnimPlant); }
};

struct TreeHardKind {
  using Params = WindAnimParTreeHard;
  static constexpr float kViewDensity = -2.3025851f;
};
struct TreeSoftKind {
  using Params = WindAnimParTreeSoft;
  static constexpr float kViewDensity = -2.3025851f;
};
struct BushHardKind {
  using Params = WindAnimParBushHard;
  static constexpr float kViewDensity = -4.6051702f;
};
struct BushSoftKind {
  using Params = WindAnimParBushSoft;
  static constexpr float kViewDensity = -4.6051702f;
};

Ref<Object> Plain(LODShape* shape, const CreationRecord& record) {
  return Ref<Object>(new PlainStaticObject(shape, record));
}

bool Is(const RString& text, const char* word) { return StrICmp(text.CStr(), word) == 0; }

// Whether the type's configuration class is "StaticObject" or derives from
// it (a static type reads no configuration, so its class chain decides).
bool DerivesFromStaticObject(const EntityType& type) {
  constexpr int kMaxDepth = 64;
  if (Is(type.GetClassName(), "StaticObject")) return true;
  const ParamEntryPtr& entry = type.GetConfigClass();
  const ParamClass* cls = entry ? entry->GetClassInterface() : nullptr;
  for (int depth = 0; cls != nullptr && depth < kMaxDepth; cls = cls->GetBaseClass(), ++depth) {
    if (Is(cls->GetName(), "StaticObject")) return true;
  }
  return false;
}

// The type of a map object of the model's class: by simulation first.
EntityType* FindHouseType(LODShape& shape, const RString& className) {
  VehicleTypeBank& bank = GVehicleTypeBank();
  if (EntityType* const type = bank.FindShapeAndSimulation(shape.name.CStr(), className.CStr())) return type;
  return bank.FindShape(shape.name.CStr());
}

// The landscape's house index of the object: its place in the world file's
// entity records.
void GiveHouseNumber(Building& building) {
  const Landscape* const landscape = dynamic_cast<const Landscape*>(zrn::GetLandscape());
  if (landscape == nullptr) return;
  const std::vector<StaticEntityRecord>& records = landscape->StaticEntityRecords();
  for (size_t index = 0; index < records.size(); ++index) {
    if (records[index].objectId == building.GetObjectIdValue()) {
      building.SetHouseNumber(static_cast<int32_t>(index));
      return;
    }
  }
}

Ref<Object> CreateHouse(LODShape& shape, const RString& className, const CreationRecord& record) {
  const Ref<EntityType> type(FindHouseType(shape, className));
  if (!type) {
    LstF("%s: %s, config class missing", shape.name.CStr(), className.CStr());
    return Plain(&shape, record);
  }
  if (!type->IsAIType()) {
    ErrF("%s", "Non-ai EntityAIType");
    return Plain(&shape, record);
  }
  const RString simulation = type->GetSimulationName();
  if (simulation.IsEmpty()) {
    LstF("No simulation: %s", type->GetClassName().CStr());
    return Plain(&shape, record);
  }
  if (type->GetScope() < 1) {
    LstF("Cannot create object with abstract type %s (scope = private?)", type->GetClassName().CStr());
    return Plain(&shape, record);
  }
  type->AddShapeUse();
  Ref<Object> made;
  BuildingType* const building = dynamic_cast<BuildingType*>(type.Get());
  if (Is(simulation, "house") || Is(simulation, "church") || Is(simulation, "fountain")) {
    made = Ref<Object>(type->CreateScriptedObject(true, record, "Building", nullptr));
    if (!made && building != nullptr) made = Ref<Object>(new Building(building, record, true));
  } else if (Is(simulation, "vasi")) {
    if (auto* const lights = dynamic_cast<VASILightsType*>(type.Get())) made = Ref<Object>(new VASILights(lights, record));
  } else if (Is(simulation, "breakablehouseanimated")) {
    if (building != nullptr) made = Ref<Object>(new Building(building, record, true));
  } else if (!Is(simulation, "flagcarrier") && !Is(simulation, "collection")) {
    LstF("Bad simulation %s, type %s (class=%s), %s", simulation.CStr(), type->GetClassName().CStr(),
         className.CStr(), shape.name.CStr());
  }
  type->ReleaseShapeUse();
  if (!made) return Plain(&shape, record);
  if (auto* const house = dynamic_cast<Building*>(made.Get())) GiveHouseNumber(*house);
  return made;
}

// A lamp post of its lamp type; a plain object for any other type.
Ref<Object> CreateStreetLamp(LODShape& shape, const RString& className, const CreationRecord& record) {
  const Ref<EntityType> type(FindHouseType(shape, className));
  if (!type) {
    LstF("%s: %s, config class missing", shape.name.CStr(), className.CStr());
    return Plain(&shape, record);
  }
  auto* const lamp = dynamic_cast<StreetLampType*>(type.Get());
  if (lamp == nullptr) return Plain(&shape, record);
  return Ref<Object>(new StreetLamp(&shape, lamp, record));
}

template <class Type>
EntityType* MakeLightType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new Type(entry);
}

// The "Static_" class of the model, checked to derive from "StaticObject".
// Held from the moment the bank makes it, so a refused type is released
// (the bank keeps only links to its types).
Ref<EntityType> LookUpStaticClass(LODShape& shape) {
  const RString className = MakeClassNameFromModel("Static_", shape.name.CStr());
  if (className.IsEmpty()) return {};
  Ref<EntityType> type(FindStaticObjectClass(className.CStr(), shape.name.CStr()));
  if (!type || DerivesFromStaticObject(*type)) return type;
  zrn::LogPrint(zrn::kLogError, 4096, "Static object class '%s' not inherits from StaticObject!", type->GetClassName().CStr());
  return {};
}

// The scripted object of a tree or bush class: the kind's class for the
// model ("TreeHard_" and the model's name), else the kind's own class.
// None without a script module or a class.
Ref<Object> CreateWindAnimObject(const char* kindName, const char* nativeClass, LODShape& shape,
                                 const CreationRecord& record) {
  if (CurrentEntityHostLinks().ScriptModule() == nullptr || nativeClass == nullptr) return {};
  ClassCache& table = WindTable();
  Ref<EntityType> type;
  if (const Answer* const answer = table.Find(shape)) {
    type = answer->type.Get();
  } else {
    const std::string prefix = std::string(kindName).substr(0, 20) + "_";
    const RString className = MakeClassNameFromModel(prefix.c_str(), shape.name.CStr());
    if (!className.IsEmpty()) type = FindStaticObjectClass(className.CStr(), shape.name.CStr());
    if (!type) type = FindStaticObjectClass(kindName, shape.name.CStr());
    if (type && !DerivesFromStaticObject(*type)) {
      zrn::LogPrint(zrn::kLogError, 4096, "Static object class '%s' not inherits from StaticObject!",
                    type->GetClassName().CStr());
      type = nullptr;
    }
    table.Insert(shape, type.Get());
  }
  if (!type) return {};
  type->AddShapeUse();
  Ref<Object> made(type->CreateScriptedObject(true, record, nativeClass, &shape));
  type->ReleaseShapeUse();
  return made;
}

template <class Kind>
Ref<Object> CreatePlant(const char* kindName, LODShape& shape, const CreationRecord& record) {
  if (Ref<Object> made = CreateWindAnimObject(kindName, kindName, shape, record)) return made;
  return Ref<Object>(new WindAnimPlant<Kind>(&shape, record));
}

Ref<Object> CreateGeneric(LODShape& shape, const CreationRecord& record) {
  ClassCache& table = StaticTable();
  Ref<EntityType> type;
  if (const Answer* const answer = table.Find(shape)) {
    type = answer->type.Get();
  } else {
    type = LookUpStaticClass(shape);
    table.Insert(shape, type.Get());
  }
  if (!type) return Plain(&shape, record);
  type->AddShapeUse();
  Ref<Object> made(type->CreateScriptedObject(true, record, "Object", &shape));
  if (!made) made = Ref<Object>(new ObjectTyped(&shape, type.Get(), record));
  type->ReleaseShapeUse();
  return made;
}

}  // namespace static_object_creation

Ref<Object> CreateStaticObjectOfClass(LODShape* shape, int32_t fileId, int64_t objectId) {
  using namespace static_object_creation;
  const CreationRecord record{fileId, objectId};
  if (shape == nullptr) return Plain(shape, record);
  const RString className = shape->GeometryProperty("class");
  if (Is(className, "house") || Is(className, "vehicle") || Is(className, "church") || Is(className, "tower")) {
    return CreateHouse(*shape, className, record);
  }
  if (Is(className, "treehard")) return CreatePlant<TreeHardKind>("TreeHard", *shape, record);
  if (Is(className, "treesoft")) return CreatePlant<TreeSoftKind>("TreeSoft", *shape, record);
  if (Is(className, "bushhard")) return CreatePlant<BushHardKind>("BushHard", *shape, record);
  if (Is(className, "bushsoft")) return CreatePlant<BushSoftKind>("BushSoft", *shape, record);
  if (Is(className, "forest")) return Ref<Object>(new ForestPlain(shape, record));
  if (Is(className, "road")) return Ref<Object>(new Road(shape, record));
  if (Is(className, "land_decal")) return Ref<Object>(new TerrainDecal(shape, record));
  if (Is(className, "streetlamp")) return CreateStreetLamp(*shape, className, record);
  return CreateGeneric(*shape, record);
}

EntityType* FindStaticObjectClass(const char* className, const char* modelName) {
  VehicleTypeBank& bank = GVehicleTypeBank();
  bank.CacheConfigClasses();
  const ParamEntryPtr& root = bank.Root(kCfgNonAIVehicles);
  if (!root || !root->IsClass()) return nullptr;
  const ParamEntryPtr entry = root->FindEntry(className);
  if (!entry || !entry->IsClass()) return nullptr;
  return bank.New(className, modelName);
}

void ClearStaticObjectClassCaches() {
  static_object_creation::StaticTable().Clear();
  static_object_creation::WindTable().Clear();
}

void ForgetStaticObjectType(const EntityType& type) {
  static_object_creation::StaticTable().Forget(type);
  static_object_creation::WindTable().Forget(type);
}

void InstallStaticObjectCreation() {
  RegisterBuildingTypes();
  RegisterFlagCarrierTypes();
  RegisterFlagTypes();
  RegisterWindSockTypes();
  RegisterThingTypes();
  InstallExplosionEffectPieces();
  NonAIVehicleTypeClasses().Register("streetlamp", static_object_creation::MakeLightType<StreetLampType>);
  VehicleTypeClasses().Register("vasi", static_object_creation::MakeLightType<VASILightsType>);
  RegisterInvisibleVehicleType();
  RegisterStaticTransmitterCreation();
  InstallStaticObjectFactory(&CreateStaticObjectOfClass);
  InstallProxyStaticObjectMaker([](LODShape* shape) { return CreateStaticObjectOfClass(shape, -1, 0); });
}
