/*
 * Turns a house's config class and model into the data its objects share, and creates those
 * objects. Registration ties each simulation word to a factory that constructs a type; Load then
 * reads the config values, and InitShape adds what needs the model: door sources, ladders and
 * number plates. DeinitShape and DeinitLevel undo the door and plate setup. CreateObject tries a
 * script class for houses, churches and fountains before falling back to the native object, which
 * keeps a pointer to its type.
 */
#include "static_objects/building_type.h"

#include "config/param_array.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_links.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "static_objects/building.h"
#include "static_objects/church.h"
#include "static_objects/fireplace.h"

namespace building_type {

// Whether any member of the class entry is a class itself.
bool HoldsAClass(const ParamEntryPtr& entry) {
  // An absent entry or a plain value counts as holding none, so callers can pass the result of
  // FindEntry unchecked.
  if (!entry || !entry->IsClass()) return false;
  for (int i = 0; i < entry->GetEntryCount(); ++i) {
    if (entry->GetEntryByIndex(i)->IsClass()) return true;
  }
  return false;
}

// An absent entry reads as an empty text, which makes the entry optional for callers.
std::string TextOf(const ParamEntryPtr& entry) { return entry ? std::string(entry->GetValueString().CStr()) : ""; }

// The memory level when it is in memory, else null.
const Shape* LoadedMemoryLevel(LODShape& model) {
  // A negative level means the model has no memory level; the test must come before LevelRef uses
  // the number as an index.
  if (model.memoryLevel < 0) return nullptr;
  ShapeRef* const reference = model.LevelRef(model.memoryLevel);
  return reference != nullptr && reference->IsLoaded() ? reference->GetShape() : nullptr;
}

EntityType* MakeBuildingType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new BuildingType(entry);
}

EntityType* MakeChurchType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ChurchType(entry);
}

EntityType* MakeFountainType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new FountainType(entry);
}

}  // namespace building_type

void BuildingType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  coefInside_ = entry.GetEntry("coefInside")->GetFloat();
  coefInsideHeur_ = entry.GetEntry("coefInsideHeur")->GetFloat();
  windSockExist_ = entry.GetEntry("windSockExist")->GetBool();
  hasLights_ = building_type::HoldsAClass(entry->FindEntry("MarkerLights"));
  // Reflectors are looked up only when MarkerLights holds no class, since one class in either is
  // enough.
  if (!hasLights_) hasLights_ = building_type::HoldsAClass(entry->FindEntry("Reflectors"));
  replaceDamaged_ = building_type::TextOf(entry->FindEntry("replaceDamaged"));
  // Without this entry the limit keeps its present value, 0 from construction.
  if (const ParamEntryPtr limit = entry->FindEntry("replaceDamagedLimit")) replaceDamagedLimit_ = limit->GetFloat();
  replaceDamagedHitpoints_.clear();
  if (const ParamEntryPtr names = entry->FindEntry("replaceDamagedHitpoints"); names && names->IsArray()) {
    replaceDamagedHitpoints_.reserve(static_cast<size_t>(names->GetSize()));
    for (int i = 0; i < names->GetSize(); ++i) replaceDamagedHitpoints_.emplace_back(names->GetItem(i).GetValue().CStr());
  }
  doors_.Load(entry);
}

Ref<AnimationSource> BuildingType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  // The name is checked first so that other words go straight to the base class. A door whose
  // source can't be made falls through to it as well.
  if (doors_.FindByName(word.CStr()) >= 0) {
    if (Ref<AnimationSource> door = doors_.CreateSource(*this, word.CStr())) return door;
  }
  return EntityAIType::GetAnimationSource(animation, word);
}

bool BuildingType::AnimateSourceBlocks(Entity& entity, float deltaT) const {
  // The block belongs to the type and is shared by its houses; the phases it moves belong to the
  // entity passed in.
  return doorBlock_.Step(entity.CurrentState().AnimationStates(), deltaT);
}

void BuildingType::DeinitShape() {
  EntityAIType::DeinitShape();
  doorBlock_.Clear();
  doors_.ResetShape();
}

void BuildingType::InitShape() {
  EntityAIType::InitShape();
  // Built after the base class's InitShape, because it picks the doors' sources out of
  // AnimationSources().
  doorBlock_.Build(doors_.ActiveSources(AnimationSources()));
  // Door sources are handed to the block only when one could be built; marking them with an empty
  // block would leave them without the pass that moves them.
  if (!doorBlock_.Empty()) {
    for (const AnimationSourceHouseDoor* door : doors_.ActiveSources(AnimationSources())) {
      StepAnimationSourceInBlock(*door);
    }
  }
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  doors_.InitShape(*this, *model);
  ReadLadders(*model);
  // Cleared before reading, so a class without HouseNumbers ends with empty texts, and a repeated
  // InitShape keeps nothing from the last one.
  houseNumberPlate_.clear();
  houseNumberFont_.clear();
  houseNumberColor_.clear();
  if (const ParamEntryPtr plates = GetConfigClass() ? GetConfigClass()->FindEntry("HouseNumbers") : ParamEntryPtr();
      plates && plates->IsClass()) {
    houseNumberPlate_ = building_type::TextOf(plates->FindEntry("name"));
    houseNumberColor_ = building_type::TextOf(plates->FindEntry("color"));
    // The font is named at the top of the config, not in the house's class, so this climbs until a
    // class has no parent.
    ParamEntryPtr root = GetConfigClass();
    while (ParamEntryPtr parent = root->GetParent()) root = parent;
    houseNumberFont_ = building_type::TextOf(root->FindEntry("fontPlate"));
  }
  houseNumberPlates_.LoadFromType(model, GetConfigClass(), "HouseNumbers");
}

void BuildingType::InitLevel(int32_t level) {
  EntityAIType::InitLevel(level);
  if (const LODShape* const model = GetShape()) houseNumberPlates_.InitLevel(*model, level);
}

void BuildingType::DeinitLevel(int32_t level) {
  // Undone in the reverse order of InitLevel: the plates go before the base class's level data.
  houseNumberPlates_.DeinitLevel(level);
  EntityAIType::DeinitLevel(level);
}

void BuildingType::ReadLadders(LODShape& model) {
  ladders_.clear();
  const Shape* const memory = building_type::LoadedMemoryLevel(model);
  const ParamEntryPtr entry = GetConfigClass() ? GetConfigClass()->FindEntry("ladders") : ParamEntryPtr();
  if (memory != nullptr && entry && entry->IsArray()) {
    for (int i = 0; i < entry->GetSize(); ++i) {
      const IParamArrayValue& pair = entry->GetItem(i);
      // A malformed pair is skipped without a log line. A skipped pair leaves no gap: with three
      // pairs and a bad second one, the third becomes ladder 1.
      if (!pair.IsArrayValue() || pair.GetItemCount() < 2) continue;
      const RString second = pair.GetItem(1)->GetValue();
      const RString first = pair.GetItem(0)->GetValue();
      // The second name is resolved first, so when both are missing only the second is logged.
      const int32_t top = memory->PointIndex(second.CStr());
      if (top < 0) {
        LstF("Error: selection %s missing in memory LOD of model %s", second.CStr(), model.name.CStr());
        continue;
      }
      const int32_t bottom = memory->PointIndex(first.CStr());
      if (bottom < 0) {
        LstF("Error: selection %s missing in memory LOD of model %s", first.CStr(), model.name.CStr());
        continue;
      }
      // Stored in reverse of the config order: names resolving to points 3 and 7 are kept as (7,
      // 3). Readers must take first as the top and second as the bottom.
      ladders_.emplace_back(top, bottom);
    }
  }
  ladders_.shrink_to_fit();
}

// Simulation names compare without regard to case. "fire" is settled first and gets no script
// class; a name that is none of the three gives null, which callers must expect.
Object* BuildingType::CreateObject(bool flag, const CreationRecord& record) {
  const char* const simulation = GetSimulationName().CStr();
  if (StrICmp(simulation, "fire") == 0) return new Fireplace(this, record);
  if (StrICmp(simulation, "house") != 0 && StrICmp(simulation, "breakablehouseanimated") != 0) return nullptr;
  if (Object* const scripted = CreateScriptedObject(flag, record, "Building", nullptr)) return scripted;
  return new Building(this, record, flag);
}

void ChurchType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  BuildingType::Load(entry, shapeNameOverride);
  ParamEntryPtr root = entry;
  while (root) {
    ParamEntryPtr parent = root->GetParent();
    if (!parent) break;
    root = parent;
  }
  const ParamEntryPtr sfx = root ? root->FindEntry("CfgSFX") : ParamEntryPtr();
  const ParamEntryPtr church = sfx && sfx->IsClass() ? sfx->FindEntry("Church") : ParamEntryPtr();
  // Both bells are reset before the early return, so loading again without a Church class leaves
  // them at their defaults rather than with old sounds.
  smallBell_ = SoundPars();
  largeBell_ = SoundPars();
  if (!church || !church->IsClass()) {
    LstF("%s: no CfgSFX >> Church, its bells are silent", GetClassName().CStr());
    return;
  }
  if (const ParamEntryPtr small = church->FindEntry("smallBell")) smallBell_.Load(*small);
  if (const ParamEntryPtr large = church->FindEntry("largeBell")) largeBell_.Load(*large);
}

// No simulation name is tested here, unlike in BuildingType: the registered word already chose
// this class.
Object* ChurchType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "Church", nullptr)) return scripted;
  return new Church(this, record, flag);
}

void FountainType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  BuildingType::Load(entry, shapeNameOverride);
  // Optional: without the entry the text is empty.
  sound_ = building_type::TextOf(entry->FindEntry("sound"));
}

Object* FountainType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "Fountain", nullptr)) return scripted;
  return new Fountain(this, record, flag);
}

void RegisterBuildingTypes() {
  // All three words share one factory; which object comes out is decided later, in
  // BuildingType::CreateObject.
  for (const char* word : {"house", "breakablehouseanimated", "fire"}) {
    VehicleTypeClasses().Register(word, building_type::MakeBuildingType);
  }
  VehicleTypeClasses().Register("church", building_type::MakeChurchType);
  VehicleTypeClasses().Register("fountain", building_type::MakeFountainType);
  RegisterBuildingActionTypes();
}

void RegisterBuildingActionTypes() {
  // A request is rebuilt as the class of its type: a ladder and its end,
  // a door by its number.
  const auto ofItsClass = [](int32_t type, Object* target) {
    // CreateAction may give null for a type; that null is passed on and the target is set only on
    // a real action.
    Ref<Action> action = CreateAction(type);
    if (action != nullptr) action->SetTarget(target);
    return action;
  };
  // Both bounds are inclusive, and every number from 45 up to the last fire action is registered,
  // so an action type inserted in that range gets this factory too.
  for (int32_t type = building_action::kLadderUp; type <= kActionFirePutDown; ++type)
    TheActionTypes().Register(type, ofItsClass);
  // The door actions are a separate run, 61 to 65, five types in all.
  for (int32_t type = building_action::kOpenHouseDoor; type <= building_action::kUnlockHouseDoor; ++type) {
    TheActionTypes().Register(type, ofItsClass);
  }
}
