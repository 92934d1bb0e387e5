// A vehicle type's binding to its model: the crew's get-in points from
// memory selections, the driver's optics point and bones, the light hit
// points, the doors of the seats, the render targets' memory points and
// the crew proxies of every level; each turret type binds its own part.

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/strings/interned_string.h"
#include "entities/proxy_types.h"
#include "entities/type_config_reads.h"
#include "modelanim/parts/animation_type.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "textures/tex_material.h"
#include "vehicles/memory_points.h"
#include "vehicles/optics_models.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/vehicle_animation_sources.h"
#include "vehicles/vehicle_config_reads.h"

namespace transport_type_model {
namespace {

// A missing model gives an empty string instead of a null pointer, so the messages that print the
// name with %s always get a real string.
const char* NameOf(const LODShape* model) { return model != nullptr ? model->name.CStr() : ""; }

// A single name or the first name of an array that names a selection.
int32_t FirstSelection(const MemoryPoints& memory, const ParamEntryPtr& entry) {
  // Every failure ends in -1: no entry, an error entry, or an array in which no name matches a
  // selection.
  if (!entry || entry->IsError()) return -1;
  if (!entry->IsArray()) return memory.SelectionIndex(entry->GetValueString().CStr());
  // The order of the array is an order of preference. With two names of which the model has only
  // the second, the first lookup is negative and the index of the second is returned.
  for (int i = 0; i < entry->GetSize(); ++i) {
    const int32_t index = memory.SelectionIndex(entry->GetItem(i).GetValue().CStr());
    if (index >= 0) return index;
  }
  return -1;
}

AutoArray<RString> TextsOf(const ParamEntryPtr& entry) {
  AutoArray<RString> texts;
  // An entry that is not an array gives an empty list, not a list of one. BindGetInPoints takes an
  // empty list of directions as a sign to match none at all.
  if (!entry || entry->IsError() || !entry->IsArray()) return texts;
  for (int i = 0; i < entry->GetSize(); ++i) texts.Add(entry->GetItem(i).GetValue());
  return texts;
}

// The positions whose get-in points the messages name.
enum class GetInPosition { kDriver, kCargo, kCoDriver };

// One list from a points selection matched with its direction selection,
// each miss reported.
AutoArray<GetInPoint> PointsWithDirections(const MemoryPoints& memory, const RString& points,
                                           const RString& directions, GetInPosition position, const char* modelName,
                                           const char* className) {
  AutoArray<GetInPoint> list;
  // The points come first and the directions are then matched onto that same list, so the order of
  // these two calls matters.
  memory.ResolveGetInPoints(points.CStr(), list);
  if (!memory.MatchGetInDirections(directions.CStr(), list)) {
    switch (position) {
      case GetInPosition::kDriver:
        LstF("No get in driver point in %s (%s)", modelName, className);
        break;
      case GetInPosition::kCargo:
        LstF("No get in cargo point in %s (%s)", modelName, className);
        break;
      case GetInPosition::kCoDriver:
        LstF("No get in co-driver point in %s (%s)", modelName, className);
        break;
    }
  }
  // A point without a direction is reported but stays in the list, so people can still get in
  // there. This check runs even after the message above, so one bad selection can log both kinds
  // of line.
  for (const GetInPoint& point : list) {
    if (point.dirPoint >= 0) continue;
    switch (position) {
      case GetInPosition::kDriver:
        LstF("In Vehicle: %s missing driver get in direction point", modelName);
        break;
      case GetInPosition::kCargo:
        LstF("In Vehicle: %s missing cargo get in direction point", modelName);
        break;
      case GetInPosition::kCoDriver:
        LstF("In Vehicle: %s missing codriver get in direction point", modelName);
        break;
    }
  }
  return list;
}

int32_t BoneOf(const LODShape* model, const RString& name) {
  // No model and no name both mean no bone, which the hand and leg fields hold as -1.
  if (model == nullptr || name.IsEmpty()) return -1;
  // The skeleton knows its bones by their interned names; a name read from
  // the class is interned first, or no bone would ever be found.
  return model->FindSkeletonBone(InternedString(name.CStr()).GetRString());
}

}  // namespace
}  // namespace transport_type_model

// Turns the number of a cargo proxy, counted from 1, into a seat position counted from 0. With the
// list {1, 3}, proxy 3 gives seat 1, proxy 2 is skipped, and proxy 5 lies past the last entry and
// gives 2 + 5 - 3 - 1 = 3. InitLevel tells the two special results apart, because one is logged
// and the other is not.
int32_t CargoProxyPosition(int32_t proxyNumber, const AutoArray<int32_t>& cargoProxyIndexes) {
  if (proxyNumber < 1) return kBadCargoProxy;
  // Without a list the numbers map straight to seats: proxy 1 is seat 0, proxy 4 is seat 3.
  if (cargoProxyIndexes.Size() == 0) return proxyNumber - 1;
  for (int32_t i = 0; i < cargoProxyIndexes.Size(); ++i) {
    if (cargoProxyIndexes[i] == proxyNumber) return i;
  }
  // Numbers beyond the last listed one go on counting from the end of the list, so the first of
  // them lands on the position right after the listed seats.
  const int32_t last = cargoProxyIndexes[cargoProxyIndexes.Size() - 1];
  if (proxyNumber > last) return cargoProxyIndexes.Size() + proxyNumber - last - 1;
  return kSkippedCargoProxy;
}

// Binds everything that belongs to the model as a whole, while InitLevel does the work of a single
// level. The order counts: doors are emptied, the base call fills them through
// CreateAnimationSource, and the door names are looked up near the end. Clearing doors any later
// would drop the new ones and leave the lookups nothing to find.
void TransportType::InitShape() {
  using namespace transport_type_model;
  // The model's animations make the doors anew with their sources.
  doors.Clear();
  EntityAIType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (!entry) return;
  const LODShape* const model = GetShape();
  levelProxies.Clear();
  // One record for each level, sized here because InitLevel leaves early for a level outside this
  // array. Without a model the array is empty.
  levelProxies.Resize(model != nullptr ? model->levelCount : 0);
  for (const auto& [key, material] : {std::pair<const char*, Ref<TexMaterial>*>{"dashboardMatOn", &dashboardMatOn},
                                       {"dashboardMatOff", &dashboardMatOff},
                                       {"frontReflectorMatOn", &frontReflectorMatOn},
                                       {"frontReflectorMatOff", &frontReflectorMatOff},
                                       {"frontReflectorMatDamaged", &frontReflectorMatDamaged},
                                       {"frontReflectorMatRuined", &frontReflectorMatRuined}}) {
    const ParamEntryPtr name = entry->FindEntry(key);
    // A material whose entry is missing, or is a class or an array, is not requested, and its
    // reference keeps what it held before.
    if (name && !name->IsClass() && !name->IsArray()) {
      *material = GetMaterialBank().Request(name->GetValueString().CStr());
    }
  }
  dashboardSection.InitNames(RequiredText(entry, "selectionDashboard").CStr(), nullptr);
  lightFrontLSection.InitNames(RequiredText(entry, "selectionLightFrontL").CStr(), nullptr);
  lightFrontRSection.InitNames(RequiredText(entry, "selectionLightFrontR").CStr(), nullptr);
  hitLeftLight = FindHitPoint("HitLeftLight");
  hitRightLight = FindHitPoint("HitRightLight");
  // The font is named at the root of the config, not in the vehicle's class. Without a plain value
  // there, the squad titles get a default description.
  const ParamEntryPtr fontName = ConfigRoot(entry)->FindEntry("fontClanName");
  const bool hasFont = fontName && !fontName->IsClass() && !fontName->IsArray();
  squadTitles.Init(model, entry, hasFont ? LoadFontConfig(fontName->GetValueString().CStr()) : FontDescription{});
  const MemoryPoints memory(model);
  driverOpticsPoint = memory.Present() ? FirstSelection(memory, entry->FindEntry("memoryPointDriverOptics")) : -1;
  // Only the model itself is marked: its levels are the driver's own view.
  driverOpticsModel = LoadOpticsModel(RequiredText(entry, "driverOpticsModel"), false);
  // Cleared first, so that a class without the entry does not keep the effects of an earlier call.
  driverOpticsEffects.Clear();
  if (entry->FindEntry("driverOpticsEffect")) driverOpticsEffects = ReadOpticsEffects(entry, "driverOpticsEffect");
  BindGetInPoints(memory);
  for (const Ref<TurretType>& turret : turrets) turret->BindModel(model, memory, *this);
  renderTargetDescs = ReadRenderTargets(entry);
  // The level is asked for only when its index is not negative; otherwise the render targets are
  // bound with a null memory level.
  const Shape* const memoryLevel =
      model != nullptr && model->memoryLevel >= 0 ? model->LevelShape(model->memoryLevel) : nullptr;
  BindRenderTargetPoints(renderTargetDescs, memoryLevel);
  driverLeftHandBone = BoneOf(model, driverLeftHandAnimName);
  driverRightHandBone = BoneOf(model, driverRightHandAnimName);
  driverLeftLegBone = BoneOf(model, driverLeftLegAnimName);
  driverRightLegBone = BoneOf(model, driverRightLegAnimName);
  const ParamEntryPtr driverDoorName = entry->FindEntry("driverDoor");
  // The name can be resolved here because the base call above has already filled doors. A missing
  // name, or one given as a class or an array, leaves the driver without a door.
  driverDoor = driverDoorName && !driverDoorName->IsClass() && !driverDoorName->IsArray()
                   ? FindNamedIndex(doors, driverDoorName->GetValueString().CStr())
                   : -1;
  cargoDoors.Clear();
  if (const ParamEntryPtr names = entry->FindEntry("cargoDoors"); names && names->IsArray() && names->GetSize() > 0) {
    // One element for each configured name, in the same order, so a position in cargoDoors matches
    // the position in the config even when two seats name the same door.
    cargoDoors.Resize(names->GetSize());
    for (int32_t i = 0; i < cargoDoors.Size(); ++i) {
      cargoDoors[i] = FindNamedIndex(doors, names->GetItem(i).GetValue().CStr());
    }
  }
}

// Makes a door source for an animation whose "source" is "door", in any letter case, and leaves
// the others to the base class. Each door made here is also added to doors, which is how InitShape
// can later find the doors of the seats by name.
Ref<AnimationSource> TransportType::CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry) {
  const ParamEntryPtr source = entry.FindEntry("source");
  if (!source || StrICmp(source->GetValueString().CStr(), "door") != 0) {
    return EntityAIType::CreateAnimationSource(animation, entry);
  }
  // The speed is the share of the movement done in one second: a period of 2 gives 0.5.
  const float period = entry.GetEntry("animPeriod")->GetFloat();
  // A period that is no positive number would never move the door: one
  // second, as a user source takes it.
  const float speed = period > 0.0f && std::isfinite(period) ? 1.0f / period : 1.0f;
  // Named by the animation's own word for the class, so that the other
  // animations of that word share this door instead of making more.
  const InternedString& word = animation.Source();
  RString name = StrICmp(word.CStr(), entry.GetName().CStr()) == 0 ? word.GetRString() : entry.GetName();
  // The size of doors is read before the door is added, so the number handed to the door is its
  // own index in the array: the first gets 0, the second 1. Adding it first would shift each
  // number by one. The array and the returned reference then hold the same object.
  Ref<AnimationSourceDoor> door(new AnimationSourceDoor(std::move(name), doors.Size(), speed));
  doors.Add(door);
  return Ref<AnimationSource>(door.Get());
}

// Looks for the word among the vehicle's instruments, then among the turrets, then in the base
// class. The first match wins, so an instrument's word hides a turret source of the same name.
Ref<AnimationSource> TransportType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  VehicleInstrument instrument = VehicleInstrument::Speed;
  if (FindVehicleInstrument(word.CStr(), instrument)) return MakeInstrumentSource(instrument);
  if (Ref<AnimationSource> turret = FindTurretAnimationSource(*this, word.CStr())) return turret;
  return EntityAIType::GetAnimationSource(animation, word);
}

// Fills the get-in lists from the memory points and guarantees what their readers rely on: at
// least one driver point, at least one cargo list, and no cargo list that is empty.
// GetGetInActions uses the last cargo list for seats beyond the lists and needs one to be there.
void TransportType::BindGetInPoints(const MemoryPoints& memory) {
  using namespace transport_type_model;
  const ParamEntryPtr& entry = GetConfigClass();
  const char* const modelName = NameOf(GetShape());
  const char* const className = GetClassName().CStr();
  driverGetInPoints.Clear();
  cargoGetInPoints.Clear();
  cargoIsCoDriver.Clear();
  if (memory.Present()) {
    driverGetInPoints = PointsWithDirections(memory, RequiredText(entry, "memoryPointsGetInDriver"),
                                             RequiredText(entry, "memoryPointsGetInDriverDir"), GetInPosition::kDriver,
                                             modelName, className);
    const ParamEntryPtr cargo = entry.GetEntry("memoryPointsGetInCargo");
    // The cargo entry comes in two forms. An array names one selection for each list, while a
    // single name serves all cargo seats and is paired with the co-driver's points below. In the
    // array form cargoIsCoDriver stays empty.
    if (!cargo->IsError() && cargo->IsArray()) {
      const AutoArray<RString> names = TextsOf(cargo);
      const AutoArray<RString> directions = TextsOf(entry.GetEntry("memoryPointsGetInCargoDir"));
      cargoGetInPoints.Resize(names.Size());
      for (int32_t i = 0; i < names.Size(); ++i) {
        AutoArray<GetInPoint>& list = cargoGetInPoints[i];
        memory.ResolveGetInPoints(names[i].CStr(), list);
        if (directions.Size() == 0) continue;
        // A shorter list of directions repeats its last entry. With three point names and two
        // directions, the lists use directions 0, 1 and 1.
        const RString& direction = directions[std::min(i, directions.Size() - 1)];
        if (!memory.MatchGetInDirections(direction.CStr(), list)) {
          LstF("No get in cargo %d point in %s (%s)", i, modelName, className);
        }
        for (const GetInPoint& point : list) {
          if (point.dirPoint < 0) LstF("In Vehicle: %s missing cargo %d get in direction point", modelName, i);
        }
        list.Realloc(list.Size());
      }
    } else {
      const AutoArray<GetInPoint> cargoList =
          PointsWithDirections(memory, RequiredText(entry, "memoryPointsGetInCargo"),
                               RequiredText(entry, "memoryPointsGetInCargoDir"), GetInPosition::kCargo, modelName,
                               className);
      const AutoArray<GetInPoint> coDriverList =
          PointsWithDirections(memory, RequiredText(entry, "memoryPointsGetInCoDriver"),
                               RequiredText(entry, "memoryPointsGetInCoDriverDir"), GetInPosition::kCoDriver,
                               modelName, className);
      const AutoArray<int32_t> coDriver = RequiredInts(entry, "cargoIsCoDriver");
      // Each flag makes one seat list: {1, 0} gives the co-driver's points to seat 0 and the cargo
      // points to seat 1. With no flags, a single cargo list stands for all seats.
      if (coDriver.Size() > 0) {
        cargoGetInPoints.Resize(coDriver.Size());
        cargoIsCoDriver.Resize(coDriver.Size());
        for (int32_t i = 0; i < coDriver.Size(); ++i) {
          cargoIsCoDriver[i] = coDriver[i] != 0;
          cargoGetInPoints[i] = cargoIsCoDriver[i] ? coDriverList : cargoList;
        }
      } else {
        cargoGetInPoints.Add(cargoList);
      }
    }
  }
  // The driver's list must be filled before the cargo lists are checked, since those fall back on
  // it. The other order could copy an empty list into them.
  if (driverGetInPoints.Size() == 0) driverGetInPoints.Add(GetInPoint{});
  if (cargoGetInPoints.Size() == 0) {
    cargoGetInPoints.Add(driverGetInPoints);
  } else {
    for (AutoArray<GetInPoint>& list : cargoGetInPoints) {
      if (list.Size() == 0) list = driverGetInPoints;
    }
  }
}

// Rebuilds what one level holds: the sections, the squad titles, the crew proxies and the turrets'
// parts. InitShape must have run before, because a level outside levelProxies gets the base
// class's work and nothing else.
void TransportType::InitLevel(int32_t level) {
  EntityAIType::InitLevel(level);
  if (level < 0 || level >= levelProxies.Size()) return;
  if (const LODShape* const model = GetShape()) {
    for (AnimationAnimatedTexture* section : {&dashboardSection, &lightFrontLSection, &lightFrontRSection}) {
      if (section->IsConfigured()) section->InitLevel(*model, level);
    }
    squadTitles.InitLevel(*model, level);
  }
  CrewLevelProxies& record = levelProxies[level];
  // Starting from an empty record keeps the proxies of an earlier call from mixing with the new
  // ones.
  record = CrewLevelProxies{};
  const ProxyRecords& records = EntityType::LevelProxies();
  for (int32_t i = 0; i < records.Count(level); ++i) {
    const ProxyObject* const proxy = records.Get(level, i).definition.Get();
    const auto* const crew = dynamic_cast<const ProxyCrewType*>(GetProxy(level, i));
    // The cast also gives null when there is no proxy object, so missing proxies and those of
    // other kinds both land in otherProxies, as indexes into this level's records.
    if (proxy == nullptr || crew == nullptr) {
      record.otherProxies.Add(i);
      continue;
    }
    if (crew->CrewPosition() == kCrewPositionDriver) {
      record.driver = ManProxy::FromProxy(*proxy, crew->GetShape());
    } else if (crew->CrewPosition() == kCrewPositionCargo) {
      const int32_t position = CargoProxyPosition(proxy->id, cargoProxyIndexes);
      if (position == kBadCargoProxy) {
        LstF("Bad cargo proxy index");
        continue;
      }
      if (position < 0) continue;
      // Proxies may come in any order, so the array grows to the highest seat met so far. If seat
      // 2 comes first, seats 0 and 1 exist as default placements until their own proxies are read,
      // and remain so if there are none.
      if (position >= record.cargo.Size()) record.cargo.Resize(position + 1);
      record.cargo[position] = ManProxy::FromProxy(*proxy, crew->GetShape());
    }
  }
  record.cargo.Realloc(record.cargo.Size());
  record.otherProxies.Realloc(record.otherProxies.Size());
  for (const Ref<TurretType>& turret : turrets) turret->BindLevel(GetShape(), level, *this);
}

void TransportType::DeinitShape() {
  driverOpticsModel.Free();
  driverGetInPoints.Clear();
  cargoGetInPoints.Clear();
  // The turrets let go of their parts before the base class releases the shape.
  for (const Ref<TurretType>& turret : turrets) turret->UnbindModel();
  EntityAIType::DeinitShape();
  renderTargetDescs.Clear();
}

void TransportType::DeinitLevel(int32_t level) {
  for (AnimationAnimatedTexture* section : {&dashboardSection, &lightFrontLSection, &lightFrontRSection}) {
    section->DeinitLevel(level);
  }
  squadTitles.DeinitLevel(level);
  // The record is emptied but its place is kept, so the other levels keep their indexes and this
  // one can be filled again by InitLevel.
  if (level >= 0 && level < levelProxies.Size()) levelProxies[level] = CrewLevelProxies{};
  for (const Ref<TurretType>& turret : turrets) turret->UnbindLevel(level);
  EntityAIType::DeinitLevel(level);
}

// Works out where a crew member is placed from the proxy's own transform, and keeps the proxy's
// number and bone with it.
ManProxy ManProxy::FromProxy(const ProxyObject& proxy, const LODShape* proxyModel) {
  ManProxy placement;
  placement.transform = proxy.transform;
  if (proxyModel != nullptr) {
    // The shift must use the orientation from before the half turn. With a bounding center of (1,
    // 0, 2) and an unrotated proxy, the position moves by (-1, 0, -2); after the turn the same
    // product would move it by (1, 0, 2).
    placement.transform.position += placement.transform.orientation * (-proxyModel->boundingCenter);
  }
  // The crew faces the other way from the proxy: half a turn about up.
  placement.transform.orientation.SetColumn(0, -placement.transform.orientation.Column(0));
  // Both side columns are negated together. Turning only one of them would mirror the person
  // instead of rotating them.
  placement.transform.orientation.SetColumn(2, -placement.transform.orientation.Column(2));
  placement.proxyId = proxy.id;
  placement.bone = proxy.bone;
  return placement;
}
