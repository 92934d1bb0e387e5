// The walks over a vehicle's crew positions.

#include <algorithm>
#include <functional>

#include "entities/cargo.h"
#include "entities/weapon_animation_sources.h"
#include "vehicles/crew_functors.h"
#include "vehicles/position_weapons.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace transport_crew_walks {
namespace {

// Walks a vehicle's people, turrets and carried items, handing each to a functor or callback.
// Walks that return bool stop at the first true answer and pass it on, so a functor that must
// reach everyone returns false, as ExplosionBlindEffect's does. The three turret walks begin with
// the driver's position, which has no turret, before going down the turrets. The inventory and
// hierarchy visits return nothing and cannot be stopped by their callback.
class CallCrewFunc : public ICrewFunc {
 public:
  explicit CallCrewFunc(const std::function<bool(Person&)>& func) : func_(func) {}
  bool operator()(Person& person) override { return func_(person); }

 private:
  // Held by reference, so the callable must outlive this object. CrewMemberOf names its
  // std::function for that reason: a lambda passed straight in would become a temporary that dies
  // at the end of the statement.
  const std::function<bool(Person&)>& func_;
};

}  // namespace
}  // namespace transport_crew_walks

bool Transport::VisitVehiclesCargo(ICrewFunc& func) const {
  for (const ManCargoItem& seat : manCargo_) {
    // Empty seats are passed over; the functor is given occupied ones only, in seat order.
    if (Person* const man = seat.man.Get(); man != nullptr && func(*man)) return true;
  }
  return false;
}

// Covers the driver and the cargo seats but not the gunners; IsCrewInTurret is the walk that
// includes the turrets.
bool Transport::FindCrew(ICrewFunc& func) const {
  if (Person* const driver = driver_.Get(); driver != nullptr && func(*driver)) return true;
  return VisitVehiclesCargo(func);
}

bool Transport::FindCrew(const std::function<bool(Person&)>& func) const {
  transport_crew_walks::CallCrewFunc call(func);
  return FindCrew(call);
}

// Goes over the whole crew: the driver, then the gunners through the turret walk, then the cargo.
bool Transport::IsCrewInTurret(ICrewFunc& func) {
  if (Person* const driver = driver_.Get(); driver != nullptr && func(*driver)) return true;
  CrewInTurretFunc gunners(func);
  if (ForEachTurret(gunners)) return true;
  return VisitVehiclesCargo(func);
}

// Compares addresses only, so an entity of another kind is no problem and gives null, as does
// someone who is not aboard.
Person* Transport::CrewMemberOf(const Entity* entity) const {
  if (entity == nullptr) return nullptr;
  Person* found = nullptr;
  const std::function<bool(Person&)> isEntity = [&](Person& person) {
    if (&person == entity) found = &person;
    return found != nullptr;
  };
  transport_crew_walks::CallCrewFunc match(isEntity);
  // The walk changes nothing; it is written for the functors that do.
  const_cast<Transport*>(this)->IsCrewInTurret(match);
  return found;
}

bool Transport::ForEachTurret(ITurretFunc& func) {
  // The driver's position is offered as a context with null turret and turret type, so each
  // functor must cope with those nulls.
  const TurretContext driverPosition{nullptr, nullptr, driver_.Get(), &weaponsState_};
  if (func(*this, driverPosition)) return true;
  const TransportType& type = Type();
  // Turrets and their types are paired by index, and the smaller count bounds both: 3 turrets with
  // 2 types visit 2.
  const int32_t count = std::min(turrets_.Size(), type.TurretTypeCount());
  for (int32_t i = 0; i < count; ++i) {
    if (turrets_[i]->VisitTurrets(*this, type.GetTurretType(i), func)) return true;
  }
  return false;
}

bool Transport::VisitTurretWeapons(FindWeaponsFunc& find) const {
  // The walk changes nothing; it is written for the functors that do.
  return const_cast<Transport*>(this)->ForEachTurret(find);
}

bool Transport::ForEachTurretVisualState(TransportVisualState& state, ITurretFuncV& func) {
  const TurretContextV driverPosition{nullptr, nullptr, driver_.Get(), &weaponsState_, nullptr};
  if (func(*this, driverPosition)) return true;
  const TransportType& type = Type();
  // The visual state must have an entry for the turret too, so its count joins the limit.
  const int32_t count = std::min({turrets_.Size(), type.TurretTypeCount(), state.TurretCount()});
  for (int32_t i = 0; i < count; ++i) {
    if (turrets_[i]->VisitTurretsVisual(state.Turret(i), *this, type.GetTurretType(i), func)) return true;
  }
  return false;
}

bool Transport::ForEachTurretContext(TransportVisualState& state, ITurretFuncEx& func) {
  const Matrix3& orientation = state.Orientation();
  // The context refers to the state's orientation, and the same orientation is handed to the
  // top-level turrets as their starting frame.
  const TurretContextEx driverPosition{nullptr, nullptr, driver_.Get(), &weaponsState_, nullptr, orientation};
  if (func(*this, driverPosition)) return true;
  const TransportType& type = Type();
  const int32_t count = std::min({turrets_.Size(), type.TurretTypeCount(), state.TurretCount()});
  for (int32_t i = 0; i < count; ++i) {
    if (turrets_[i]->VisitTurretsEx(state.Turret(i), *this, type.GetTurretType(i), orientation, func)) return true;
  }
  return false;
}

// Offers people first, then attached items, then the vehicle's cargo, then the proxy cargos; a
// true answer skips all later groups.
bool Transport::ForEachChildren(const std::function<bool(NetworkObject&)>& func) const {
  if (FindCrew([&](Person& person) { return func(person); })) return true;
  for (const EntityAttachment& attachment : Attachments()) {
    if (attachment.item && func(*attachment.item)) return true;
  }
  const auto step = [&](EntityAI& item) { return func(item); };
  if (const Cargo* const cargo = GetCargo(); cargo != nullptr && cargo->AnyItem(step)) return true;
  for (int32_t i = 0; i < ProxyCargoCount(); ++i) {
    if (GetProxyCargo(i)->AnyItem(step)) return true;
  }
  return false;
}

// Seat 0 is the driver and cargo starts at 1, so seat 3 reads manCargo_[2]. An empty seat and a
// number out of range both give null.
EntityAI* Transport::InventoryOccupant(int32_t seat) const {
  if (seat == 0) return driver_.Get();
  if (seat < 1 || seat > manCargo_.Size()) return nullptr;
  return manCargo_[seat - 1].man.Get();
}

namespace transport_crew_walks {
namespace {

// Visits a turret before the turrets nested on it, at each depth.
void VisitTurretTree(Turret& turret, const std::function<void(NetworkObject&)>& visit) {
  visit(turret);
  for (int32_t i = 0; i < turret.NestedCount(); ++i) VisitTurretTree(turret.Nested(i), visit);
}

void VisitPositionItems(const PositionWeapons& items, const std::function<void(Entity&)>& visit) {
  for (const HeldItems* const held : {&items.Weapons(), &items.Magazines()}) {
    for (int32_t i = 0; i < held->Size(); ++i) {
      if (EntityAI* const item = held->Get(i)) visit(*item);
    }
  }
}

// For each turret the gunner comes first, then the position's weapons and magazines, then the
// nested turrets in the same way.
void VisitGunnersAndItems(const Turret& turret, const std::function<void(Entity&)>& visit) {
  if (Person* const gunner = turret.Gunner()) visit(*gunner);
  VisitPositionItems(turret.Items(), visit);
  for (int32_t i = 0; i < turret.NestedCount(); ++i) VisitGunnersAndItems(turret.Nested(i), visit);
}

}  // namespace
}  // namespace transport_crew_walks

void Transport::VisitInventoryChildren(const std::function<void(Entity&)>& visit) const {
  EntityAIFull::VisitInventoryChildren(visit);
  transport_crew_walks::VisitPositionItems(driverItems_, visit);
  for (int32_t i = 0; i < turrets_.Size(); ++i) transport_crew_walks::VisitGunnersAndItems(*turrets_[i], visit);
}

void Transport::VisitHierarchy(const std::function<void(NetworkObject&)>& visit) {
  // The walk visits the vehicle first.
  bool turretsVisited = false;
  EntityAIFull::VisitHierarchy([&](NetworkObject& member) {
    visit(member);
    if (turretsVisited) return;
    // The flag lets the turrets in once, straight after the first member, so they come between the
    // vehicle and the rest of the hierarchy.
    turretsVisited = true;
    for (int32_t i = 0; i < turrets_.Size(); ++i) transport_crew_walks::VisitTurretTree(*turrets_[i], visit);
  });
}

// A dead driver or passenger does not make a vehicle crewed; gunners are judged by IsSomeGunner.
bool Transport::IsCrewed() {
  if (Person* const driver = driver_.Get(); driver != nullptr && !driver->IsDestroyed()) return true;
  IsSomeGunner gunner;
  if (ForEachTurret(gunner)) return true;
  for (const ManCargoItem& seat : manCargo_) {
    if (seat.man && !seat.man->IsDestroyed()) return true;
  }
  return false;
}

void Transport::ExplosionBlindEffect(float strength, const HitInfo* hit, const Vector3& position) {
  static_cast<void>(hit);
  static_cast<void>(position);
  FindCrew([&](Person& person) {
    person.Blind(strength);
    // False keeps the walk going, so one blinded person does not spare the next.
    return false;
  });
}
