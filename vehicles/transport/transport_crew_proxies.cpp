// The proxies a vehicle's model level draws: its own, then the crew on the
// seats the level places, and the drawing side's walk that hands the seated
// crew to the scene.

#include <functional>
#include <utility>

#include "entities/entity_world.h"
#include "entities/person.h"
#include "objects/object_scene.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/vehicle_world.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace transport_crew_proxies {
namespace {

constexpr float kTurnedOutLimit = 0.1f;

const CrewLevelProxies* LevelRecord(const TransportType& type, int32_t level) {
  return level >= 0 && level < type.levelProxies.Size() ? &type.levelProxies[level] : nullptr;
}

int32_t PlacedCargoSeats(const CrewLevelProxies& record) {
  int32_t count = 0;
  for (const ManProxy& seat : record.cargo) count += seat.IsPlaced() ? 1 : 0;
  return count;
}

// The gunner's seat of the countdown's turret among those the level places.
class GunnerSeat final : public ITurretFuncV {
 public:
  GunnerSeat(int32_t countdown, int32_t level) : countdown_(countdown), level_(level) {}
  bool operator()(Transport&, const TurretContextV& context) override {
    if (!HasGunnerProxy(context.turretType, level_) || countdown_-- != 0) return false;
    seat = &context.turretType->gunnerProxies[level_];
    const bool turnedIn = IsGunnerHidden(context.turretState) && !context.turretType->viewGunnerInExternal;
    if (!turnedIn) gunner = context.gunner;
    return true;
  }
  const ManProxy* seat = nullptr;
  Person* gunner = nullptr;

 private:
  int32_t countdown_;
  const int32_t level_;
};

// The levels of the inside views draw every crew member, turned in or not.
bool IsInsideViewLevel(const LODShape& model, int32_t level) {
  for (const float resolution : {1200.0f, 1100.0f, 1000.0f}) {
    if (model.LevelMatches(level, resolution)) return true;
  }
  return false;
}

// Each gunner the level places and shows.
class DrawGunners final : public ITurretFuncV {
 public:
  using Draw = std::function<void(Person&, const ManProxy&)>;
  DrawGunners(int32_t level, bool outside, Draw draw) : level_(level), outside_(outside), draw_(std::move(draw)) {}
  bool operator()(Transport&, const TurretContextV& context) override {
    if (context.gunner == nullptr || !HasGunnerProxy(context.turretType, level_)) return false;
    if (outside_ && IsGunnerHidden(context.turretState) && !context.turretType->viewGunnerInExternal) return false;
    draw_(*context.gunner, context.turretType->gunnerProxies[level_]);
    return false;
  }

 private:
  const int32_t level_;
  const bool outside_;
  Draw draw_;
};

constexpr int32_t kNoLevel = 127;
constexpr int32_t kPreciseGetInOut = 2;

}  // namespace
}  // namespace transport_crew_proxies

int32_t Transport::CountProxies(int32_t level) const {
  using namespace transport_crew_proxies;
  const CrewLevelProxies* const record = LevelRecord(Type(), level);
  if (record == nullptr) return 0;
  int32_t count = record->otherProxies.Size() + PlacedCargoSeats(*record) + (record->driver.IsPlaced() ? 1 : 0);
  CountGunnerProxy gunners(count, level);
  // The walk changes nothing; it is written for the functors that do.
  const_cast<Transport*>(this)->ForEachTurret(gunners);
  return count;
}

Transport::DrawnProxy Transport::GetDrawnProxy(int32_t level, int32_t index) const {
  using namespace transport_crew_proxies;
  DrawnProxy drawn;
  const CrewLevelProxies* const record = LevelRecord(Type(), level);
  if (record == nullptr || index < 0) return drawn;
  if (index < record->otherProxies.Size()) {
    const int32_t own = record->otherProxies[index];
    const ProxyRecords& records = Type().LevelProxies();
    if (own < 0 || own >= records.Count(level)) return drawn;
    const ProxyObjectTyped& proxy = records.Get(level, own);
    EntityAI* const attached = proxy.slot >= 0 ? FindAttachment(proxy.slot) : nullptr;
    drawn.object = attached != nullptr ? static_cast<Object*>(attached) : proxy.object.Get();
    // A proxy nothing could be made for still has its place in the model.
    drawn.transform = proxy.object || !proxy.definition ? proxy.transform : proxy.definition->transform;
    return drawn;
  }
  index -= record->otherProxies.Size();

  const ManProxy* seat = nullptr;
  Person* person = nullptr;
  const TransportVisualState& state = TransportState();
  for (int32_t i = 0; i < record->cargo.Size() && seat == nullptr; ++i) {
    if (!record->cargo[i].IsPlaced() || index-- != 0) continue;
    seat = &record->cargo[i];
    person = i < CargoSeatCount() ? CargoItem(i).man.Get() : nullptr;
  }
  if (seat == nullptr && record->driver.IsPlaced() && index-- == 0) {
    seat = &record->driver;
    person = state.driverHidden <= kTurnedOutLimit ? Driver() : nullptr;
  }
  if (seat == nullptr && index >= 0) {
    GunnerSeat gunner(index, level);
    // The walk changes nothing; it is written for the functors that do.
    Transport& walkable = const_cast<Transport&>(*this);
    walkable.ForEachTurretVisualState(walkable.TransportState(), gunner);
    seat = gunner.seat;
    person = gunner.gunner;
  }
  if (seat == nullptr) return drawn;
  Matrix4 placed = seat->transform;
  AnimateCrewPlacement(state, level, *seat, placed);
  if (person != nullptr) {
    if (const LODShape* const model = person->GetShape()) placed.position += placed.orientation * model->boundingCenter;
  }
  drawn.object = person;
  drawn.transform = placed;
  return drawn;
}

void Transport::PrepareProxiesForDrawing(const Object* parent, int32_t pass, const Shape* instance,
                                         const Matrix4& transform, int32_t level, int32_t flags,
                                         const ObjectDrawParameters& parameters) const {
  using namespace transport_crew_proxies;
  const LODShape* const model = GetShape();
  const TransportType& type = Type();
  const CrewLevelProxies* const record = LevelRecord(type, level);
  if (model != nullptr && record != nullptr && level < model->levelCount) {
    const bool outside = !IsInsideViewLevel(*model, level);
    const TransportVisualState& state = TransportState();
    const CrewPerson& crew = CurrentCrewPerson();
    if (Person* const driver = Driver(); driver != nullptr && record->driver.IsPlaced() &&
                                         (!outside || state.driverHidden <= kTurnedOutLimit)) {
      const bool atOrigin = type.preciseGetInOut == kPreciseGetInOut && crew.IsPlayingGetInOut(*driver);
      DrawCrewPerson(*driver, record->driver, atOrigin, transform, level, pass, flags, parameters);
    }
    DrawGunners gunners(level, outside, [&](Person& gunner, const ManProxy& seat) {
      DrawCrewPerson(gunner, seat, false, transform, level, pass, flags, parameters);
    });
    Transport& walkable = const_cast<Transport&>(*this);
    walkable.ForEachTurretVisualState(walkable.TransportState(), gunners);
    for (int32_t seat = 0; seat < record->cargo.Size() && seat < CargoSeatCount(); ++seat) {
      Person* const rider = CargoItem(seat).man.Get();
      if (rider == nullptr || !record->cargo[seat].IsPlaced()) continue;
      const bool atOrigin =
          type.GetCargoPreciseGetInOut(seat) == kPreciseGetInOut && crew.IsPlayingGetInOut(*rider);
      DrawCrewPerson(*rider, record->cargo[seat], atOrigin, transform, level, pass, flags, parameters);
    }
  }
  EntityAIFull::PrepareProxiesForDrawing(parent, pass, instance, transform, level, flags, parameters);
}

void Transport::DrawCrewPerson(Person& person, const ManProxy& seat, bool atOrigin, const Matrix4& vehicleTransform,
                               int32_t level, int32_t pass, int32_t flags,
                               const ObjectDrawParameters& parameters) const {
  using namespace transport_crew_proxies;
  const LODShape* const personModel = person.GetShape();
  if (personModel == nullptr) return;
  Matrix4 placed = seat.transform;
  if (atOrigin) {
    placed = kIdentityMatrix4;
    if (const LODShape* const model = GetShape()) placed.position = -model->boundingCenter;
  }
  AnimateCrewPlacement(TransportState(), level, seat, placed);
  placed.position += placed.orientation * personModel->boundingCenter;
  const Matrix4 world = vehicleTransform * placed;
  const EntityWorld& entities = CurrentEntityWorld();
  const int32_t cameraType = entities.GetCameraSwitch().newType;
  const bool cameraPerson = entities.GetCameraObject() == &person && cameraType != kCameraExternal &&
                            cameraType != kCameraGroup;
  const int32_t personLevel =
      cameraPerson ? 0 : CurrentObjectScene().LevelForDistance(*personModel, world.position.Size());
  if (personLevel == kNoLevel || personLevel < 0) return;
  ObjectDrawRequest request;
  request.object = &person;
  request.level = personLevel;
  request.parent = this;
  request.pass = pass;
  request.flags = flags;
  request.lodFactor = parameters.lodFactor;
  request.transform = world;
  CurrentObjectScene().AddObjectToDraw(request);
}
