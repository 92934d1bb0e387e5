/*
 * Builds a turret from its type, recursing so that the live tree has the shape and order of the
 * type tree, and holds the position's weapons, magazines, lights and gunner. The visits rely on
 * that shared order: they pair turret, type and visual state by index, and a function that returns
 * true ends the whole walk. GetTurretPath searches the same tree by object identity and yields the
 * indexes that lead to a turret.
 */
#include "vehicles/turret/turret.h"

#include <algorithm>
#include <utility>

#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

Turret::Turret(const TurretType& type, Transport& vehicle)
    : type_(type), vehicle_(vehicle), items_(vehicle, false), weaponsState_(*this) {
  crewHiddenWanted = InitialCrewHidden(type, vehicle.Type());
  InitFromType();
  // opticsInIndex is still 0 here, so the zoom starts from the first optics view; the size check
  // keeps that index in range.
  if (type.viewOptics.Size() > 0) zoom.Init(type.viewOptics[opticsInIndex]);
  turrets_.Realloc(type.NestedCount());
  // A nested turret gets the vehicle itself, not this turret, so a turret at any depth refers to
  // the same vehicle.
  for (int32_t i = 0; i < type.NestedCount(); ++i) turrets_.Add(Ref<Turret>(new Turret(type.Nested(i), vehicle)));
  oldviewModes.Resize(type.viewOptics.Size());
  oldGunnerModes.Resize(type.viewGunner.Size());
  for (RememberedViewMode& mode : oldviewModes) mode = RememberedViewMode{};
  for (RememberedViewMode& mode : oldGunnerModes) mode = RememberedViewMode{};
}

Turret::~Turret() = default;

void Turret::InitFromType() {
  xRotWanted = type_.initElev;
  yRotWanted = type_.initTurn;
  // Without a vision mode to take, visionMode and tiIndex keep their 0; a first view with vision
  // modes but no thermal ones gives tiIndex -1.
  if (type_.viewOptics.Size() > 0 && type_.viewOptics[0].visionModes.Size() > 0) {
    const ViewPars& first = type_.viewOptics[0];
    visionMode = first.visionModes[0];
    tiIndex = first.thermalModes.Size() > 0 ? first.thermalModes[0] : -1;
  }
  stabilizeTo = Matrix3{};
  distanceIndex = type_.discreteDistanceInitIndex;
  lights_ = BuildTurretLights(type_.lightsConfig, vehicle_);
}

void Turret::SetGunner(Person* person) {
  // Seating the same person again ends here, so repeated calls cause no network update.
  if (gunner_.Get() == person) return;
  gunner_ = person;
  // Another gunner is news for every client.
  GetNetworkManager().MarkObjectDirty(*this, NMCUpdateGeneric);
}

Vector3 Turret::GetNetworkPosition() const { return vehicle_.CurrentState().Position(); }

void Turret::DestroyObject() {
  networkId_ = NetworkId{};
  local_ = true;
}

EntityAI& Turret::WeaponsOwner() { return vehicle_; }

bool Turret::AddWeapon(EntityAI& weapon) {
  // The kind check comes first, so an item that is not a weapon never reaches items_.
  return CurrentWeaponItems().IsWeapon(weapon) && items_.AddWeapon(vehicle_, weapon);
}

void Turret::ClearReflectorLights() {
  AutoArray<Ref<Light>> kept;
  for (const Ref<Light>& light : lights_) {
    if (light != nullptr && light->GetKind() != LightKind::kReflector) kept.Add(light);
  }
  lights_ = std::move(kept);
}

bool Turret::AddMagazine(EntityAI& magazine) {
  return CurrentWeaponItems().IsMagazine(magazine) && items_.AddMagazine(vehicle_, magazine);
}

bool Turret::RemoveAllWeapons(WeaponItemVisit accept) {
  // The answer comes from the counts: 3 weapons before and 2 after is true, while a filter that
  // lets all of them stay gives false.
  const int32_t before = items_.Weapons().Size();
  items_.RemoveWeapons(accept);
  return items_.Weapons().Size() != before;
}

bool Turret::RemoveAllWeaponsQuietly() {
  const bool any = items_.Weapons().Size() > 0;
  items_.RemoveAllWeapons();
  return any;
}

bool Turret::RemoveMagazines(WeaponItemVisit accept) {
  const int32_t before = items_.Magazines().Size();
  items_.RemoveMagazines(accept);
  return items_.Magazines().Size() != before;
}

bool Turret::VisitTurrets(Transport& vehicle, const TurretType& type, ITurretFunc& func) {
  const TurretContext context{this, &type, gunner_.Get(), &weaponsState_};
  if (func(vehicle, context)) return true;
  // The type is the caller's argument, not type_, so the smaller count keeps both lists in range.
  const int32_t count = std::min(turrets_.Size(), type.NestedCount());
  for (int32_t i = 0; i < count; ++i) {
    if (turrets_[i]->VisitTurrets(vehicle, type.Nested(i), func)) return true;
  }
  return false;
}

bool Turret::VisitTurretsVisual(TurretVisualState& state, Transport& vehicle, const TurretType& type,
                                ITurretFuncV& func) {
  const TurretContextV context{this, &type, gunner_.Get(), &weaponsState_, &state};
  if (func(vehicle, context)) return true;
  const int32_t count = std::min({turrets_.Size(), type.NestedCount(), state.NestedCount()});
  for (int32_t i = 0; i < count; ++i) {
    if (turrets_[i]->VisitTurretsVisual(state.Nested(i), vehicle, type.Nested(i), func)) return true;
  }
  return false;
}

bool Turret::VisitTurretsEx(TurretVisualState& state, Transport& vehicle, const TurretType& type,
                            const Matrix3& orientation, ITurretFuncEx& func) {
  const TurretContextEx context{this, &type, gunner_.Get(), &weaponsState_, &state, orientation};
  if (func(vehicle, context)) return true;
  Matrix3 turn;
  turn.SetRotationY(state.yRot);
  // The context above carries the frame this turret stands in. Nested turrets stand in that frame
  // turned by yRot alone, so raising this gun does not tilt them.
  const Matrix3 nestedOrientation = Matrix33Multiply(orientation, turn);
  const int32_t count = std::min({turrets_.Size(), type.NestedCount(), state.NestedCount()});
  for (int32_t i = 0; i < count; ++i) {
    if (turrets_[i]->VisitTurretsEx(state.Nested(i), vehicle, type.Nested(i), nestedOrientation, func)) return true;
  }
  return false;
}

namespace turret {
namespace {

// On entry the path leads to the visited turret. Success leaves it leading to the wanted one, and
// failure cuts it back to its entry length. From {1} the search tries {1, 0} with everything below
// it, then {1, 1}.
bool FindPath(const Turret& visited, const Turret& wanted, AutoArray<int32_t>& path) {
  if (&visited == &wanted) return true;
  const int32_t depth = path.Size();
  for (int32_t j = 0; j < visited.NestedCount(); ++j) {
    path.Resize(depth);
    path.Add(j);
    if (FindPath(visited.Nested(j), wanted, path)) return true;
  }
  path.Resize(depth);
  return false;
}

}  // namespace
}  // namespace turret

// The path has meaning only when the answer is true; after a failed search it still holds the last
// top-level index tried.
bool GetTurretPath(const Transport& vehicle, const Turret& turret, AutoArray<int32_t>& path) {
  for (int32_t i = 0; i < vehicle.TurretCount(); ++i) {
    path.Resize(0);
    path.Add(i);
    if (turret::FindPath(vehicle.GetTurret(i), turret, path)) return true;
  }
  return false;
}

bool Turret::AcceptsRemoteUpdate(NetworkMessage&, int32_t, int32_t) { return !CurrentObjectNetwork().IsServer(); }
