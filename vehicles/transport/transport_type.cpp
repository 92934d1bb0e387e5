/*
 * Reads a vehicle class's config entry into a type object that its vehicles then share, and makes
 * the entity and visual state that point back to it. Load runs the entity type's own load first,
 * then reads the crew moves, cargo seats, views, turret tree, sounds and vital parts, and ends by
 * refreshing the get-out keys from fields read along the way. Looking up a vital part can load
 * another vehicle type from inside Load, so a per-thread chain of class names decides which
 * lookups may go ahead. Seat lookups use the last list entry for seats past its end, and turret
 * walks stop at the first functor that answers true.
 */
#include "vehicles/transport/transport_type.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <utility>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/type_config_reads.h"
#include "entities/type_creation.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/vehicle_config_reads.h"

namespace transport_type {
namespace {

// A vital part that is a vehicle class lists vital parts of its own, and a
// class may name itself or a class that names it back: the bank files a
// type only once it is loaded, so such a ring would load each type anew
// without end. The classes whose vital parts are being looked up on this
// thread form a chain; a name on it, or beyond its greatest length, stays
// a name.
constexpr size_t kMaxVitalPartChain = 16;

// Holds its class name on the chain for as long as the object lives. The destructor pops the last
// name whatever it is, so objects must end in the reverse order of their making, as locals do.
// Copying is barred because a copy would pop a name it never pushed.
class VitalPartChain {
 public:
  explicit VitalPartChain(const RString& className) { Chain().push_back(className.CStr()); }
  ~VitalPartChain() { Chain().pop_back(); }
  VitalPartChain(const VitalPartChain&) = delete;
  VitalPartChain& operator=(const VitalPartChain&) = delete;

  // Suppose A lists B and B lists A. While A loads, the chain is [A] and B may load; inside B's
  // load it is [A, B], so A is refused there and B keeps it as a plain name. A class that lists
  // itself is refused at once, its own name being on the chain already. The comparison ignores
  // case.
  static bool MayLoad(const RString& name) {
    const std::vector<std::string>& chain = Chain();
    if (chain.size() >= kMaxVitalPartChain) return false;
    for (const std::string& loading : chain) {
      if (StrICmp(loading.c_str(), name.CStr()) == 0) return false;
    }
    return true;
  }

 private:
  // Each thread has its own chain, so a class being loaded on one thread does not block its lookup
  // on another.
  static std::vector<std::string>& Chain() {
    thread_local std::vector<std::string> chain;
    return chain;
  }
};

// Lowers only the ASCII letters A to Z, whatever the locale; other bytes pass unchanged.
RString LowerCase(const RString& text) {
  std::string lowered = text.CStr();
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return RString(lowered.c_str());
}

// Answering true stops the walk, so ForEachTurretType's own result tells whether some turret type
// in the tree is a primary observer.
class HasPrimaryObserverFunc : public ITurretTypeFunc {
 public:
  bool operator()(const TransportType&, const TurretType& type, const AutoArray<int32_t>&) override {
    return type.primaryObserver;
  }
};

}  // namespace
}  // namespace transport_type

TransportType::TransportType(const ParamEntryPtr& entry, int32_t variantCode) : EntityAIType(entry, variantCode) {}

void TransportType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace transport_type;
  EntityAIType::Load(entry, shapeNameOverride);
  getInRadius = RequiredFloat(entry, "getInRadius");
  hasDriver = RequiredBool(entry, "hasDriver");
  driverForceOptics = RequiredBool(entry, "driverForceOptics");
  crewVulnerable = RequiredBool(entry, "crewVulnerable");
  driverFreelook = RequiredBool(entry, "driverFreelook");
  crew = RequiredText(entry, "crew");
  LoadCrewMoves(entry);
  wheelCircumference = RequiredFloat(entry, "wheelCircumference");
  TryReadFloat(entry, "fuelRateFullThrust", fuelRateFullThrust);
  TryReadFloat(entry, "fuelRateExtraLoad", fuelRateExtraLoad);
  TryReadFloat(entry, "fuelRateHighSpeed", fuelRateHighSpeed);
  TryReadFloat(entry, "fuelRateTankDamage", fuelRateTankDamage);
  LoadCargo(entry);
  driverCompartments = RequiredInt(entry, "driverCompartments");
  cargoCompartments = RequiredInts(entry, "cargoCompartments");
  hideProxyInCombat = RequiredBool(entry, "hideProxyInCombat");
  forceHideDriver = RequiredBool(entry, "forceHideDriver");
  insideSoundCoef = RequiredFloat(entry, "insideSoundCoef");
  outsideSoundFilter = RequiredBool(entry, "outsideSoundFilter");
  occludeSoundsWhenIn = RequiredFloat(entry, "occludeSoundsWhenIn");
  obstructSoundsWhenIn = RequiredFloat(entry, "obstructSoundsWhenIn");
  driverOpticsColor = RequiredPackedColor(entry, "driverOpticsColor");
  LoadViews(entry);
  viewDriverShadow = RequiredBool(entry, "viewDriverShadow");
  viewDriverShadowDiff = RequiredFloat(entry, "viewDriverShadowDiff");
  viewDriverShadowAmb = RequiredFloat(entry, "viewDriverShadowAmb");
  viewCargoShadow = RequiredBool(entry, "viewCargoShadow");
  viewCargoShadowDiff = RequiredFloat(entry, "viewCargoShadowDiff");
  viewCargoShadowAmb = RequiredFloat(entry, "viewCargoShadowAmb");
  ejectDeadDriver = RequiredBool(entry, "ejectDeadDriver");
  ejectDeadCargo = RequiredBool(entry, "ejectDeadCargo");
  hideWeaponsDriver = RequiredBool(entry, "hideWeaponsDriver");
  hideWeaponsCargo = RequiredBool(entry, "hideWeaponsCargo");
  driverLeftHandAnimName = LowerCase(RequiredText(entry, "driverLeftHandAnimName"));
  driverRightHandAnimName = LowerCase(RequiredText(entry, "driverRightHandAnimName"));
  driverLeftLegAnimName = LowerCase(RequiredText(entry, "driverLeftLegAnimName"));
  driverRightLegAnimName = LowerCase(RequiredText(entry, "driverRightLegAnimName"));
  // Emptied first, so that a class without "Turrets" ends with no turret types.
  turrets.Clear();
  if (const ParamEntryPtr turretsClass = entry.GetEntry("Turrets"); !turretsClass->IsError()) {
    // One budget is handed by reference to the loading of the whole tree, which starts at depth 0.
    TurretTreeBudget budget(GetClassName());
    turrets = LoadTurretTypes(turretsClass, budget, 0);
  }
  HasPrimaryObserverFunc observer;
  hasPrimaryObserver = ForEachTurretType(observer);
  sounds = LoadSoundGroups(entry, "Sounds");
  soundEvents = LoadSoundEventGroups(entry);
  if (const ParamEntryPtr getIn = entry->FindEntry("soundGetIn"); getIn && getIn->IsArray()) soundGetIn.Load(*getIn);
  if (const ParamEntryPtr getOut = entry->FindEntry("soundGetOut"); getOut && getOut->IsArray()) soundGetOut.Load(*getOut);
  // Set before the optional read, so a value left by an earlier Load does not carry over.
  camShakeCoef = 0.2f;
  TryReadFloat(entry, "camShakeCoef", camShakeCoef);
  if (const ParamEntryPtr shake = entry->FindEntry("CamShake")) camShake.Load(shake);
  LoadVitalParts(entry, "engineVitalParts", engineVitalSlots, engineVitalPartNames, engineVitalParts);
  LoadVitalParts(entry, "electricalVitalParts", electricalVitalSlots, electricalVitalPartNames, electricalVitalParts);
  // Has to follow LoadCrewMoves and LoadCargo, which fill the four fields the keys are taken from.
  RefreshGetOutKeys();
}

// Code that changes one of these four fields after Load must call this again, or a person getting
// out would go by the former moves.
void TransportType::RefreshGetOutKeys() {
  getOutKeys_.getOutAction = getOutAction;
  getOutKeys_.preciseGetInOut = preciseGetInOut;
  getOutKeys_.cargoGetOutAction = cargoGetOutAction;
  getOutKeys_.cargoPreciseGetInOut = cargoPreciseGetInOut;
}

const RString& TransportType::CargoGetInMove(int32_t seat) const {
  static const RString kNone;
  // The empty list must be answered before the clamp, whose upper bound would be -1, below its
  // lower one. With three moves, seat 5 takes index 2 and seat -1 takes index 0. The static empty
  // name lets the method return a reference in this case too.
  if (cargoGetInAction.Empty()) return kNone;
  return cargoGetInAction[std::clamp(seat, 0, cargoGetInAction.Size() - 1)];
}

void TransportType::LoadCrewMoves(const ParamEntryPtr& entry) {
  driverAction = RequiredMoveName(entry, "driverAction");
  driverInAction = RequiredMoveName(entry, "driverInAction");
  getInAction = RequiredMoveName(entry, "getInAction");
  getOutAction = RequiredMoveName(entry, "getOutAction");
  preciseGetInOut = RequiredInt(entry, "preciseGetInOut");
  RString condition;
  TryReadText(entry, "driverGetInCondition", condition);
  // Compiled even when the entry is absent, so the condition always comes from this entry and not
  // from an earlier Load.
  driverGetInCondition.Compile(condition);
  // Without an array here the condition list stays as it was; with one, item i belongs to index i.
  if (const ParamEntryPtr conditions = entry->FindEntry("cargoGetInCondition"); conditions && conditions->IsArray()) {
    const int count = conditions->GetSize();
    cargoGetInCondition.Resize(count);
    for (int i = 0; i < count; ++i) cargoGetInCondition[i].Compile(conditions->GetItem(i).GetValue());
  }
}

void TransportType::LoadCargo(const ParamEntryPtr& entry) {
  cargoPreciseGetInOut = RequiredInts(entry, "cargoPreciseGetInOut");
  const int32_t seats = RequiredInt(entry, "transportSoldier");
  // Both ends are cut: 300 becomes 256 and -2 becomes 0, each with a report line. A count within
  // the range passes silently.
  transportSoldier = std::clamp(seats, 0, kMaxCargoSeats);
  if (transportSoldier != seats) {
    LstF("%s: transportSoldier %d is read as %d (0 to %d seats)", GetClassName().CStr(), seats, transportSoldier,
         kMaxCargoSeats);
  }
  cargoProxyIndexes = RequiredInts(entry, "cargoProxyIndexes");
  cargoProxyIndexes.Realloc(cargoProxyIndexes.Size());
  cargoAction = RequiredMoveNames(entry, "cargoAction");
  cargoGetInAction = RequiredMoveNames(entry, "cargoGetInAction");
  cargoGetOutAction = RequiredMoveNames(entry, "cargoGetOutAction");
}

void TransportType::LoadViews(const ParamEntryPtr& entry) {
  viewCargo.Load(entry.GetEntry("ViewCargo"));
  viewOptics.Load(entry.GetEntry("ViewOptics"));
  const ParamEntryPtr camera = entry.GetEntry("extCameraPosition");
  // An entry that is no array, or has fewer than three items, leaves the camera position
  // unchanged; items past the third are ignored.
  if (!camera->IsError() && camera->IsArray() && camera->GetSize() >= 3) {
    extCameraPosition = Vector3(camera->GetItem(0).GetFloat(), camera->GetItem(1).GetFloat(),
                                camera->GetItem(2).GetFloat());
  }
  if (const ParamEntryPtr seats = entry->FindEntry("CargoSpec"); seats && seats->IsClass()) {
    const int count = seats->GetEntryCount();
    cargoShowHeadPhones.Realloc(count);
    // The classes are numbered from 1 and looked up by name, up to the number of entries: two
    // entries mean Cargo1 and Cargo2. The flags are added in that order, so Cargo1's comes first.
    for (int k = 1; k <= count; ++k) {
      char name[24];
      std::snprintf(name, sizeof name, "Cargo%d", k);
      if (const ParamEntryPtr seat = seats->FindEntry(name); seat && seat->IsClass()) {
        cargoShowHeadPhones.Add(RequiredBool(seat, "showHeadPhones"));
      }
    }
  }
}

// Sorts each listed part into one of two results: the inventory slots its type can occupy, or,
// when no slot is found, its bare name. The full list is kept beside them in its config order.
void TransportType::LoadVitalParts(const ParamEntryPtr& entry, const char* name, AutoArray<int32_t>& slots,
                                   AutoArray<RString>& names, AutoArray<RString>& listed) {
  using namespace transport_type;
  slots.Clear();
  names.Clear();
  const AutoArray<RString> parts = RequiredTexts(entry, name);
  listed = parts;
  // Must be alive through the whole loop: New may load the part's type, whose own LoadVitalParts
  // then runs on this thread and has to find this class on the chain.
  const VitalPartChain chain(GetClassName());
  std::vector<std::string> reported;
  for (const RString& part : parts) {
    const bool mayLoad = VitalPartChain::MayLoad(part);
    const EntityType* const type = mayLoad ? OwnerBank().New(part.CStr()) : nullptr;
    // A name the chain refused is not reported, since it was never looked up and may well be a
    // known class. The list of reported names keeps a part listed twice from giving two lines.
    if (mayLoad && type == nullptr &&
        std::find(reported.begin(), reported.end(), std::string(part.CStr())) == reported.end()) {
      reported.emplace_back(part.CStr());
      LstF("%s: the %s name \"%s\" is no known class; it keeps no attachment on", GetClassName().CStr(), name,
           part.CStr());
    }
    bool found = false;
    if (type != nullptr) {
      for (int32_t i = 0; i < type->GetInventorySlotCount(); ++i) {
        const int32_t slot = type->GetInventorySlot(i);
        // Slot -1 is no usable slot and does not count as found. A type with slots 4, -1 and 7
        // adds 4 and 7; one with only -1 falls through to the names.
        if (slot == -1) continue;
        slots.Add(slot);
        found = true;
      }
    }
    // Takes in unknown classes, those refused by the chain, and known classes without a usable
    // slot.
    if (!found) names.Add(part);
  }
  slots.Realloc(slots.Size());
  names.Realloc(names.Size());
}


Object* TransportType::CreateEntity(bool flag) { return new Transport(this, flag); }

Ref<ObjectVisualState> TransportType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new TransportVisualState(this));
}

bool TransportType::ForEachTurretType(ITurretTypeFunc& func) const {
  AutoArray<int32_t> path;
  for (int32_t i = 0; i < turrets.Size(); ++i) {
    // The path array is reused, so it is cut back to nothing before each top-level turret; the
    // third one's walk starts with the path [2].
    path.Resize(0);
    path.Add(i);
    if (turrets[i]->VisitTurretTypes(*this, path, func)) return true;
  }
  return false;
}

int32_t TransportType::CargoGetInPointCount(int32_t seat) const {
  // With no lists the index below would come out as -1, hence the early answer. With two lists,
  // seat 4 reads list 1.
  if (seat < 0 || cargoGetInPoints.Size() == 0) return 0;
  const int32_t index = seat < cargoGetInPoints.Size() ? seat : cargoGetInPoints.Size() - 1;
  return cargoGetInPoints[index].Size();
}

void RegisterTransportTypes() {
  // Each concrete vehicle registers its word here once its class exists.
  for (const char* word : {"car", "tank", "zsu", "motorcycle", "ship", "helicopter", "airplane", "parachute"}) {
    // A word that Find already answers for is left alone, so an entry made earlier is not
    // overwritten with null.
    if (VehicleTypeClasses().Find(word) == nullptr) VehicleTypeClasses().Register(word, nullptr);
  }
  RegisterVehicleActionTypes();
}
