// Who drives, commands, observes and fires a vehicle, and the lookups of a
// turret by its gunner, by itself and by its path.

#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace transport_crew_lookups {
namespace {

// The person when it has a unit (its brain); null otherwise.
Person* WithUnit(Person* person) {
  return person != nullptr && CurrentCrewBrains().HasUnit(*person) ? person : nullptr;
}

}  // namespace
}  // namespace transport_crew_lookups

// The driver as a gunner without a turret: turret and type are null, and the weapons are the
// vehicle's own, so the context must not outlive the vehicle.
TurretContext Transport::GetDriverContext() {
  return TurretContext{nullptr, nullptr, driver_.Get(), &weaponsState_};
}

// Like the other lookups that can fail here, it writes out only on success; a caller's earlier
// contents survive a miss.
bool Transport::FindTurret(const Person& person, TurretContext& out) {
  FindTurretFunc find(&person);
  if (!ForEachTurret(find)) return false;
  out = find.found;
  return true;
}

bool Transport::FindTurret(TransportVisualState& state, const Person& person, TurretContextV& out) {
  FindTurretFuncVisualState find(&person);
  if (!ForEachTurretVisualState(state, find)) return false;
  out = find.found;
  return true;
}

bool Transport::FindTurretContext(const Turret& turret, TurretContext& out) {
  FindTurretContextFunc find(&turret);
  if (!ForEachTurret(find)) return false;
  out = find.found;
  return true;
}

bool Transport::FindTurretContext(TransportVisualState& state, const Turret& turret, TurretContextV& out) {
  FindTurretContextFuncVisualState find(&turret);
  if (!ForEachTurretVisualState(state, find)) return false;
  out = find.found;
  return true;
}

// Always succeeds: with no primary gunner turret the driver's context stands in. Callers must
// therefore test out.turret, not the result, and the gunner may still be null when nobody drives.
bool Transport::FindPrimaryGunnerTurret(TurretContext& out) {
  FindPrimaryGunnerTurretFunc find;
  out = ForEachTurret(find) ? find.found : GetDriverContext();
  return true;
}

bool Transport::FindPrimaryGunnerTurret(TransportVisualState& state, TurretContextV& out) {
  FindPrimaryGunnerTurretFuncVisualState find;
  if (ForEachTurretVisualState(state, find)) {
    out = find.found;
  } else {
    // Reset before filling, so that no turret, type or state pointer from an earlier use of out
    // remains beside the driver.
    out = TurretContextV{};
    out.gunner = driver_.Get();
    out.weapons = &weaponsState_;
  }
  return true;
}

bool Transport::FindPrimaryGunnerTurret(TransportVisualState& state, TurretContextEx& out) {
  FindPrimaryGunnerTurretFuncEx find;
  if (ForEachTurretContext(state, find)) {
    out = find.found;
  } else {
    out = TurretContextEx{};
    out.gunner = driver_.Get();
    out.weapons = &weaponsState_;
    // With no turret to take it from, the orientation is the vehicle's own.
    out.orientation = state.Orientation();
  }
  return true;
}

// Unlike the gunner lookup, this has no driver to fall back on and can fail.
bool Transport::FindPrimaryObserverTurret(TurretContext& out) {
  FindPrimaryObserverTurretFunc find;
  if (!ForEachTurret(find)) return false;
  out = find.found;
  return true;
}

bool Transport::FindPrimaryObserverTurret(TransportVisualState& state, TurretContextV& out) {
  FindPrimaryObserverTurretFuncVisualState find;
  if (!ForEachTurretVisualState(state, find)) return false;
  out = find.found;
  return true;
}

bool Transport::FindPrimaryObserverTurret(TransportVisualState& state, TurretContextEx& out) {
  FindPrimaryObserverTurretFuncEx find;
  if (!ForEachTurretContext(state, find)) return false;
  out = find.found;
  return true;
}

Turret* Transport::PrimaryGunnerTurret() {
  TurretContext context;
  // The result needs no test, since the driver's context carries a null turret, which is then the
  // answer.
  FindPrimaryGunnerTurret(context);
  return context.turret;
}

Turret* Transport::PrimaryObserverTurret() {
  TurretContext context;
  return FindPrimaryObserverTurret(context) ? context.turret : nullptr;
}

// Names only someone sitting in a turret. When the driver stands in for the gunner in
// FindPrimaryGunnerTurret, the answer here is null.
Person* Transport::GetPrimaryGunner() {
  const Turret* const turret = PrimaryGunnerTurret();
  return turret != nullptr ? turret->Gunner() : nullptr;
}

Person* Transport::GetPrimaryObserver() {
  const Turret* const turret = PrimaryObserverTurret();
  return turret != nullptr ? turret->Gunner() : nullptr;
}

// The first index picks one of the vehicle's turrets, each further one a turret nested in the
// last: {1, 0} is the first turret nested in the second. An empty path or any index out of range
// gives null.
Turret* Transport::FindTurretByPath(const int32_t* path, int32_t count) const {
  if (path == nullptr || count <= 0 || path[0] < 0 || path[0] >= turrets_.Size()) return nullptr;
  Turret* turret = turrets_[path[0]].Get();
  for (int32_t i = 1; i < count; ++i) {
    if (path[i] < 0 || path[i] >= turret->NestedCount()) return nullptr;
    turret = &turret->Nested(path[i]);
  }
  return turret;
}

// Walks the visual states by the same path rules as FindTurretByPath, so one path names a turret
// and its state as long as both trees have the same shape.
TurretVisualState* FindTurretStateByPath(const TransportVisualState& state, const int32_t* path, int32_t count) {
  if (path == nullptr || count <= 0 || path[0] < 0 || path[0] >= state.TurretCount()) return nullptr;
  TurretVisualState* turret = &state.Turret(path[0]);
  for (int32_t i = 1; i < count; ++i) {
    if (path[i] < 0 || path[i] >= turret->NestedCount()) return nullptr;
    turret = &turret->Nested(path[i]);
  }
  return turret;
}

Person* Transport::GetDriverBrain() const { return transport_crew_lookups::WithUnit(driver_.Get()); }

Person* Transport::GetCopilotBrain() const { return transport_crew_lookups::WithUnit(copilot_.Get()); }

Person* Transport::GetDrivingBrain() const {
  // A filled copilot seat decides alone: if the copilot has no unit the answer is null, even with
  // a driver who has one.
  return copilot_.Get() != nullptr ? GetCopilotBrain() : GetDriverBrain();
}

Person* Transport::GetObserverBrain() { return transport_crew_lookups::WithUnit(GetPrimaryObserver()); }

// Prefers the driver, then the commander found among the turrets, then the first passenger in seat
// order who has a unit; null when none of them is found.
Person* Transport::DriverOrBestCommander() {
  if (Person* const driver = GetDriverBrain()) return driver;
  FindCommander commander;
  // The scan's result is not needed, as the functor keeps its choice in unit.
  ForEachTurret(commander);
  if (commander.unit != nullptr) return commander.unit;
  for (const ManCargoItem& seat : manCargo_) {
    if (Person* const man = transport_crew_lookups::WithUnit(seat.man.Get())) return man;
  }
  return nullptr;
}

Person* Transport::GetCommanderBrain() {
  Person* const commander = transport_crew_lookups::WithUnit(EffectiveCommander());
  // The effective commander counts only while aboard; once he has left, command passes to the
  // driver or the next best.
  if (commander != nullptr && IsCrewMember(*commander)) return commander;
  return DriverOrBestCommander();
}

Person* Transport::GetObservingBrain() {
  Person* const commander = GetCommanderBrain();
  // A commander riding as cargo gives way to the primary observer. If there is none, the last
  // fallback may still return a passenger.
  if (commander != nullptr && !CurrentCrewBrains().IsInCargoState(*commander, *this)) return commander;
  if (Person* const observer = GetObserverBrain()) return observer;
  return DriverOrBestCommander();
}

Person* Transport::GetTurretBrain(const TurretContext& context) {
  // Under manual fire the commander answers for the primary gunner's turret, whoever sits in it. A
  // driver's context has no turret type, so it goes by its gunner.
  if (manualFire && context.turretType != nullptr && context.turretType->primaryGunner) return GetCommanderBrain();
  return transport_crew_lookups::WithUnit(context.gunner);
}

// Compares by identity alone, so a person without a unit is still a crew member.
bool Transport::IsCrewMember(const Person& person) const {
  if (driver_.Get() == &person || copilot_.Get() == &person) return true;
  for (const ManCargoItem& seat : manCargo_) {
    if (seat.man.Get() == &person) return true;
  }
  return TurretOf(person) != nullptr;
}

float TransportType::GetMaxWeaponRange() const {
  float range = MaxWeaponRange();
  // The scan starts from the vehicle's own range and updates the local variable through the
  // functor, which is why range is returned afterwards.
  ScanWeaponRange scan(range);
  ForEachTurretType(scan);
  return range;
}

// Follows the same path rules on the type tree, so a path can be resolved without a vehicle at
// hand.
const TurretType* TransportType::FindTurretTypeByPath(const int32_t* path, int32_t count) const {
  if (path == nullptr || count <= 0 || path[0] < 0 || path[0] >= turrets.Size()) return nullptr;
  const TurretType* type = turrets[path[0]].Get();
  for (int32_t i = 1; i < count; ++i) {
    if (path[i] < 0 || path[i] >= type->NestedCount()) return nullptr;
    type = &type->Nested(path[i]);
  }
  return type;
}
