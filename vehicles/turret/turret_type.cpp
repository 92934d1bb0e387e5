/*
 * Reads turret types from the configuration as a tree and answers questions about them. The
 * constructor loads a class's own values, then its nested turrets through LoadTurretTypes, which
 * constructs one TurretType for each class a level deeper. One TurretTreeBudget is handed through
 * the whole recursion and limits both its depth and the total number of types. VisitTurretTypes
 * later walks the finished tree with a path of child indexes, and the two fire checks combine a
 * type's flags with the player's camera.
 */
#include "vehicles/turret/turret_type.h"

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/person.h"
#include "entities/type_config_reads.h"
#include "entities/view_pars.h"
#include "entities/weapons_state.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/vehicle_config_reads.h"
#include "vehicles/vehicle_world.h"

namespace turret_type {
namespace {

}  // namespace
}  // namespace turret_type

// Must be asked before each type is built. The count covers the whole tree, not one level, and is
// not given back, so a wide first branch can use up what later branches would need.
bool TurretTreeBudget::Take(int32_t depth) {
  if (depth < kMaxDepth && taken_ < kMaxTurretTypes) {
    ++taken_;
    return true;
  }
  // The cut is logged once per budget, however many further turrets are refused.
  if (!reported_) {
    reported_ = true;
    LstF("%s: the turret tree is cut at %d levels or %d turret types", className_.CStr(), kMaxDepth,
         kMaxTurretTypes);
  }
  return false;
}

TurretType::TurretType(const ParamEntryPtr& cls, TurretTreeBudget& budget, int32_t depth) {
  Load(cls);
  // Load must come first, because LoadNested finds the nested turrets through the parClass it
  // sets.
  LoadNested(budget, depth);
  weaponNames = RequiredTexts(cls, "weapons");
  magazineNames = RequiredTexts(cls, "magazines");
  // Without a class the range is 0, as there is nothing to look weapons up in.
  maxWeaponRange = cls ? CurrentWeaponItems().MaxWeaponRange(*cls) : 0.0f;
  primaryGunner = RequiredBool(cls, "primaryGunner");
  primaryObserver = RequiredBool(cls, "primaryObserver");
  hasGunner = RequiredBool(cls, "hasGunner");
  commanding = RequiredFloat(cls, "commanding");
  allowTabLock = true;
  // Copies values that Load has read, so it has to follow Load.
  RefreshGetOutKeys();
}

// getOutKeys_ holds copies, so it must be refreshed whenever either of these two fields changes.
void TurretType::RefreshGetOutKeys() {
  getOutKeys_.gunnerGetOutAction = gunnerGetOutAction;
  getOutKeys_.preciseGetInOut = preciseGetInOut;
}

void TurretType::Load(const ParamEntryPtr& cls) {
  parClass = cls;
  // The elevation and turn limits are read as radians, while the rotation speeds below are read as
  // plain numbers without conversion.
  minElev = RequiredRadians(cls, "minElev");
  maxElev = RequiredRadians(cls, "maxElev");
  minTurn = RequiredRadians(cls, "minTurn");
  maxTurn = RequiredRadians(cls, "maxTurn");
  maxHorizontalRotSpeed = RequiredFloat(cls, "maxHorizontalRotSpeed");
  maxVerticalRotSpeed = RequiredFloat(cls, "maxVerticalRotSpeed");
  TryReadRadians(cls, "initElev", initElev);
  TryReadRadians(cls, "initTurn", initTurn);
  // The sound is optional: without the entry, soundServo stays as constructed.
  if (const ParamEntryPtr servo = cls.GetEntry("soundServo"); !servo->IsError()) soundServo.Load(*servo);
  animationSourceBody = RequiredText(cls, "animationSourceBody");
  animationSourceGun = RequiredText(cls, "animationSourceGun");
  animationSourceHatch = RequiredText(cls, "animationSourceHatch");
  proxyType = RequiredInt(cls, "proxyType");
  proxyIndex = RequiredInt(cls, "proxyIndex");
  lockWhenDriverOut = RequiredBool(cls, "lockWhenDriverOut");
  lockWhenVehicleSpeed = RequiredFloat(cls, "lockWhenVehicleSpeed");
  isCopilot = RequiredBool(cls, "isCopilot");
  gunnerName = RequiredText(cls, "gunnerName");
  gunnerAction = RequiredMoveName(cls, "gunnerAction");
  gunnerInAction = RequiredMoveName(cls, "gunnerInAction");
  gunnerGetInAction = RequiredMoveName(cls, "gunnerGetInAction");
  gunnerGetOutAction = RequiredMoveName(cls, "gunnerGetOutAction");
  gunnerOpticsColor = RequiredPackedColor(cls, "gunnerOpticsColor");
  gunnerOutOpticsColor = RequiredPackedColor(cls, "gunnerOutOpticsColor");
  canEject = RequiredBool(cls, "canEject");
  // The distances are optional, but once the entry exists the initial index is required too, even
  // if the entry is not an array and the list stays empty.
  if (const ParamEntryPtr distances = cls->FindEntry("discreteDistance")) {
    if (distances->IsArray()) {
      const int count = distances->GetSize();
      discreteDistance.Realloc(count);
      for (int i = 0; i < count; ++i) discreteDistance.Add(distances->GetItem(i).GetFloat());
    }
    discreteDistanceInitIndex = RequiredInt(cls, "discreteDistanceInitIndex");
  }
  viewOptics = ReadViewList(cls, "OpticsIn", "ViewOptics");
  // The presence of the class is recorded apart from its content, so a type without one can be
  // told from one that has head phones switched off.
  if (const ParamEntryPtr turretSeat = cls->FindEntry("TurretSpec"); turretSeat && turretSeat->IsClass()) {
    hasTurretSpec = true;
    turretSpecShowHeadPhones = ReadShowHeadPhones(turretSeat);
  }
  viewGunner = ReadViewList(cls, "OpticsOut", "ViewGunner");
  startEngine = RequiredBool(cls, "startEngine");
  outGunnerMayFire = RequiredBool(cls, "outGunnerMayFire");
  gunnerOutFireAlsoInInternalCamera = RequiredBool(cls, "gunnerOutFireAlsoInInternalCamera");
  inGunnerMayFire = RequiredBool(cls, "inGunnerMayFire");
  gunnerFireAlsoInInternalCamera = RequiredBool(cls, "gunnerFireAlsoInInternalCamera");
  gunnerForceOptics = RequiredBool(cls, "gunnerForceOptics");
  gunnerOpticsShowCursor = RequiredBool(cls, "gunnerOpticsShowCursor");
  gunnerOutForceOptics = RequiredBool(cls, "gunnerOutForceOptics");
  gunnerOutOpticsShowCursor = RequiredBool(cls, "gunnerOutOpticsShowCursor");
  castGunnerShadow = RequiredBool(cls, "castGunnerShadow");
  viewGunnerShadow = RequiredBool(cls, "viewGunnerShadow");
  viewGunnerShadowDiff = RequiredFloat(cls, "viewGunnerShadowDiff");
  viewGunnerShadowAmb = RequiredFloat(cls, "viewGunnerShadowAmb");
  ejectDeadGunner = RequiredBool(cls, "ejectDeadGunner");
  hideWeaponsGunner = RequiredBool(cls, "hideWeaponsGunner");
  forceHideGunner = RequiredBool(cls, "forceHideGunner");
  canHideGunner = RequiredBool(cls, "canHideGunner");
  viewGunnerInExternal = RequiredBool(cls, "viewGunnerInExternal");
  gunnerUsesPilotView = RequiredBool(cls, "gunnerUsesPilotView");
  gunnerCompartments = RequiredInt(cls, "gunnerCompartments");
  // -1 is the value for a class that names no level of its own.
  ReadIntDefault(cls, "LODTurnedIn", LODTurnedIn, -1);
  ReadIntDefault(cls, "LODTurnedOut", LODTurnedOut, -1);
  stabilizedInAxes = RequiredInt(cls, "stabilizedInAxes");
  gunnerOpticsEffect = ReadOpticsEffects(cls, "gunnerOpticsEffect");
  gunnerOutOpticsEffect = ReadOpticsEffects(cls, "gunnerOutOpticsEffect");
  TryReadTexts(cls, "turretInfoType", turretInfoType);
  turretFollowFreeLook = RequiredBool(cls, "turretFollowFreeLook");
}

void TurretType::LoadNested(TurretTreeBudget& budget, int32_t depth) {
  const ParamEntryPtr nested = parClass.GetEntry("Turrets");
  if (nested->IsError()) return;
  // The children lie one level below this type, and the depth passed on is what stops a class that
  // nests too far.
  turrets = LoadTurretTypes(nested, budget, depth + 1);
}

// Visits this type before its children, depth first, and stops at the first true. The path must
// already lead to this type. For a type at {2} with two children the function sees {2}, {2, 0} and
// {2, 1}.
bool TurretType::VisitTurretTypes(const TransportType& vehicleType, AutoArray<int32_t>& path,
                                  ITurretTypeFunc& func) const {
  if (func(vehicleType, *this, path)) return true;
  const int depth = path.Size();
  for (int32_t i = 0; i < turrets.Size(); ++i) {
    // Drops the previous child's index before the next one is added, so siblings do not pile up in
    // the path.
    path.Resize(depth);
    path.Add(i);
    // On success the path is left untrimmed, so the caller finds in it the way to the type where
    // the walk stopped.
    if (turrets[i]->VisitTurretTypes(vehicleType, path, func)) return true;
  }
  path.Resize(depth);
  return false;
}

AutoArray<Ref<TurretType>> LoadTurretTypes(const ParamEntryPtr& turretsClass, TurretTreeBudget& budget,
                                           int32_t depth) {
  AutoArray<Ref<TurretType>> types;
  if (!turretsClass || !turretsClass->IsClass()) return types;
  for (int i = 0; i < turretsClass->GetEntryCount(); ++i) {
    const ParamEntryPtr member = turretsClass->GetEntryByIndex(i);
    // Entries that are not classes use no budget and get no index. A plain value followed by two
    // classes gives turrets 0 and 1, not 1 and 2.
    if (!member->IsClass()) continue;
    // A refusal ends the list, since the siblings have the same depth and the count does not fall.
    // What was loaded before it is kept.
    if (!budget.Take(depth)) break;
    types.Add(Ref<TurretType>(new TurretType(member, budget, depth)));
  }
  types.Realloc(types.Size());
  return types;
}

namespace turret_type {
namespace {

// A false mayFire refuses everyone. Otherwise only the player's own entity in the internal camera
// needs alsoInInternalCamera as well; any other gunner, or a null person, may fire.
bool GunnerMayFire(bool mayFire, bool alsoInInternalCamera, const Person* person) {
  if (!mayFire) return false;
  const VehicleWorld& world = CurrentVehicleWorld();
  const bool playerLooksInside = person != nullptr &&
                                 world.PlayerEntity() == static_cast<const Entity*>(person) &&
                                 world.CurrentCameraType() == kCameraInternal;
  return !playerLooksInside || alsoInInternalCamera;
}

}  // namespace
}  // namespace turret_type

// The rule for a gunner who is turned in. Turret::GunnerMayFire chooses between this and
// OutGunnerMayFire by crewHidden.
bool TurretType::InGunnerMayFire(const Person* person) const {
  return turret_type::GunnerMayFire(inGunnerMayFire, gunnerFireAlsoInInternalCamera, person);
}

// Turned out, the same rule runs on the other pair of flags, so a type can allow fire in one
// posture and refuse it in the other.
bool TurretType::OutGunnerMayFire(const Person* person) const {
  return turret_type::GunnerMayFire(outGunnerMayFire, gunnerOutFireAlsoInInternalCamera, person);
}
