// The proxies a vehicle's model level draws: its own, then the crew on the
// seats the level places, and the drawing side's walk that hands the seated
// crew to the scene.

#include <algorithm>
#include <cmath>

#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/proxy_objects.h"
#include "objects/object_scene.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/proxy_object.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/crew_person_view.h"
#include "vehicles/vehicle_world.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace transport_crew_proxies {
namespace {

// Lists and draws what stands in a vehicle's model level: its own proxies, then the people on the
// seats that level places. CountProxies and GetDrawnProxy share one running index, in the order
// other proxies, placed cargo seats, driver, gunner seats, and CountProxyPrimitives steps through
// the crew part of it to add the people's primitives. Drawing does not use that index:
// PrepareProxiesForDrawing goes over driver, turrets and cargo itself, then queues weapon and
// attachment proxies. A change to the index order must be made in counting and fetching alike.
constexpr float kTurnedOutLimit = 0.1f;

// Null stands for a level outside the type's list, negative ones included; callers take it as a
// level with no seats to place.
const CrewLevelProxies* LevelRecord(const TransportType& type, int32_t level) {
  return level >= 0 && level < type.levelProxies.Size() ? &type.levelProxies[level] : nullptr;
}

// Unplaced seats are left out because GetDrawnProxy gives them no index either.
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
    // The walk's first stop is the driver's position, whose turret type is null, so the proxy test
    // has to come before any use of the type. Only turrets with a gunner proxy on this level use
    // up the countdown: starting from 1, the first such turret is passed over and the second is
    // taken.
    if (!HasGunnerProxy(context.turretType, level_) || countdown_-- != 0) return false;
    seat = &context.turretType->gunnerProxies[level_];
    // A turned-in gunner still yields its seat, but no person, unless the turret type's flag lets
    // it be seen.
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

// Stands for nothing to draw: AttachmentLevel returns it for a model without levels, and the
// levels the scene picks by distance are tested against it before use.
constexpr int32_t kNoLevel = 127;
// The setting under which a person playing a get-in or get-out is placed at the vehicle model's
// origin instead of at the seat.
constexpr int32_t kPreciseGetInOut = 2;
// The entity kind of a vehicle's weapon proxies.
constexpr int32_t kWeaponProxyKind = 6;

// The frame a model other than the proxy's own is drawn at: the proxy's
// frame, the model kept about its bounding centre.
Matrix4 DrawnAt(const ProxyObjectTyped& proxy, const LODShape& model) {
  // The definition's frame is preferred when there is one. Without rotation, a frame at (1, 0, 0)
  // and a centre at (0, 0.5, 0) give the position (1, 0.5, 0).
  Matrix4 frame = proxy.definition ? proxy.definition->transform : proxy.transform;
  frame.position = frame.TransformPoint(model.boundingCenter);
  return frame;
}

// The attachment's level drawn in the vehicle's level: in an inside view
// its own level of that view (its first without one), else its level of
// the vehicle level's index (its last when it has fewer), by distance only
// when neither gives one.
int32_t AttachmentLevel(const LODShape& vehicleModel, int32_t level, const LODShape& attachment, float distance) {
  if (attachment.levelCount <= 0) return kNoLevel;
  for (const float resolution : {1100.0f, 1200.0f, 1000.0f}) {
    if (!vehicleModel.LevelMatches(level, resolution)) continue;
    const int32_t own = attachment.LevelByResolution(resolution);
    return own >= 0 ? own : 0;
  }
  // A vehicle level of 5 with an attachment of 3 levels gives 2, the attachment's last.
  if (level >= 0) return std::min(level, attachment.levelCount - 1);
  return CurrentObjectScene().LevelForDistance(attachment, distance);
}

// A null shape or a section number out of range counts as not hidden, so a proxy without a valid
// section is still drawn.
bool IsHiddenSection(const Shape* shape, int32_t section) {
  return shape != nullptr && section >= 0 && section < shape->Sections().Size() &&
         (shape->Sections()[section].special & face_flags::kHidden) != 0;
}

}  // namespace
}  // namespace transport_crew_proxies

int32_t Transport::CountProxies(int32_t level) const {
  using namespace transport_crew_proxies;
  const CrewLevelProxies* const record = LevelRecord(Type(), level);
  if (record == nullptr) return 0;
  // With 2 other proxies, 3 placed seats out of 4 and a placed driver this gives 6; the turret
  // walk then adds the gunners to the same count. Seats count whether or not someone sits on them.
  int32_t count = record->otherProxies.Size() + PlacedCargoSeats(*record) + (record->driver.IsPlaced() ? 1 : 0);
  CountGunnerProxy gunners(count, level);
  // The walk changes nothing; it is written for the functors that do.
  const_cast<Transport*>(this)->ForEachTurret(gunners);
  return count;
}

// Finds the index's place by using the index up group by group. A bad level or index returns the
// default DrawnProxy, while an empty seat or a hidden person returns a null object with a valid
// transform, so callers must test the object.
Transport::DrawnProxy Transport::GetDrawnProxy(int32_t level, int32_t index) const {
  using namespace transport_crew_proxies;
  DrawnProxy drawn;
  const CrewLevelProxies* const record = LevelRecord(Type(), level);
  if (record == nullptr || index < 0) return drawn;
  if (index < record->otherProxies.Size()) {
    // The list holds positions in the type's proxy records for this level, hence the second range
    // check before the lookup.
    const int32_t own = record->otherProxies[index];
    const ProxyRecords& records = Type().LevelProxies();
    if (own < 0 || own >= records.Count(level)) return drawn;
    const ProxyObjectTyped& proxy = records.Get(level, own);
    // An item attached at the proxy's slot takes the place of the proxy's own object.
    EntityAI* const attached = proxy.slot >= 0 ? FindAttachment(proxy.slot) : nullptr;
    drawn.object = attached != nullptr ? static_cast<Object*>(attached) : proxy.object.Get();
    // A proxy nothing could be made for still has its place in the model.
    drawn.transform = proxy.object || !proxy.definition ? proxy.transform : proxy.definition->transform;
    return drawn;
  }
  // From here on the index counts crew places only.
  index -= record->otherProxies.Size();

  const ManProxy* seat = nullptr;
  Person* person = nullptr;
  const TransportVisualState& state = TransportState();
  for (int32_t i = 0; i < record->cargo.Size() && seat == nullptr; ++i) {
    // An unplaced seat is skipped before the index is touched. With seats placed, unplaced, placed
    // and index 1, the first seat lowers it to 0, the second leaves it alone and the third
    // matches.
    if (!record->cargo[i].IsPlaced() || index-- != 0) continue;
    seat = &record->cargo[i];
    // The level may place more seats than the vehicle has; such a seat keeps its transform but has
    // no person.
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
    // Done after the animation, so that the centre's offset is turned by the final orientation.
    // Adding it earlier would leave the person displaced on a rotated seat.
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
  // PrepareWeaponAndAttachmentProxies uses the model without testing it, so its call must stay
  // behind this check.
  if (model != nullptr && record != nullptr && level < model->levelCount) {
    const bool outside = !IsInsideViewLevel(*model, level);
    const TransportVisualState& state = TransportState();
    const CrewPerson& crew = CurrentCrewPerson();
    // In an inside view the driver is drawn however far turned in; from outside only up to the
    // turned-out limit.
    if (Person* const driver = Driver(); driver != nullptr && record->driver.IsPlaced() &&
                                         (!outside || state.driverHidden <= kTurnedOutLimit)) {
      const bool atOrigin = type.preciseGetInOut == kPreciseGetInOut && crew.IsPlayingGetInOut(*driver);
      DrawCrewPerson(*driver, record->driver, atOrigin, transform, level, pass, flags, parameters);
    }
    const CrewDrawArguments arguments{transform, pass, flags, parameters};
    PrepareGunnerForDrawing gunners(level, outside, arguments);
    Transport& walkable = const_cast<Transport&>(*this);
    walkable.ForEachTurretVisualState(walkable.TransportState(), gunners);
    // One number indexes both the level's seat places and the vehicle's seats, so the loop ends
    // with the shorter list.
    for (int32_t seat = 0; seat < record->cargo.Size() && seat < CargoSeatCount(); ++seat) {
      Person* const rider = CargoItem(seat).man.Get();
      if (rider == nullptr || !record->cargo[seat].IsPlaced()) continue;
      const bool atOrigin =
          type.GetCargoPreciseGetInOut(seat) == kPreciseGetInOut && crew.IsPlayingGetInOut(*rider);
      DrawCrewPerson(*rider, record->cargo[seat], atOrigin, transform, level, pass, flags, parameters);
    }
    PrepareWeaponAndAttachmentProxies(pass, instance, transform, level, flags, parameters);
  }
  // Runs even when the level has no crew record or the model is missing.
  EntityAIFull::PrepareProxiesForDrawing(parent, pass, instance, transform, level, flags, parameters);
}

void Transport::PrepareWeaponAndAttachmentProxies(int32_t pass, const Shape* instance, const Matrix4& transform,
                                                  int32_t level, int32_t flags,
                                                  const ObjectDrawParameters& parameters) const {
  using namespace transport_crew_proxies;
  const LODShape* const model = GetShape();
  // A given instance replaces the level's shape for the hidden-section test, so sections hidden on
  // that instance alone take their proxies with them.
  const Shape* const shown = instance != nullptr ? instance : model->LevelShape(level);
  const ProxyRecords& records = Type().LevelProxies();
  for (int32_t i = 0; i < records.Count(level); ++i) {
    const ProxyObjectTyped& proxy = records.Get(level, i);
    if (!proxy.object || IsHiddenSection(shown, proxy.extraIndex)) continue;
    // An item proxy that fits several slots is drawn through the record
    // of the slot it sits at.
    if (proxy.slot < 0 && proxy.typeSlotCount > 1) continue;
    ObjectDrawRequest request;
    request.parent = this;
    request.pass = pass;
    request.flags = flags;
    request.lodFactor = parameters.lodFactor;
    if (proxy.kind == kWeaponProxyKind) {
      // The round its magazine holds there, drawn at the proxy's place.
      const LODShape* const round = const_cast<Transport*>(this)->GetMagazineProxyShape(proxy.id);
      if (round == nullptr) continue;
      request.transform = transform * DrawnAt(proxy, *round);
      // The length of the combined position serves as the distance, so the incoming transform has
      // to be relative to the point distances are measured from.
      request.level = CurrentObjectScene().LevelForDistance(*round, request.transform.position.Size());
      request.object = proxy.object.Get();
      request.model = round;
    } else {
      // The type's slot is a fallback for proxies without one of their own; those fitting several
      // slots were already skipped above.
      const int32_t slot = proxy.slot >= 0 ? proxy.slot : proxy.typeSlot;
      EntityAI* const attached = slot >= 0 ? FindAttachment(slot) : nullptr;
      const LODShape* const attachedModel = attached != nullptr ? attached->GetShape() : nullptr;
      if (attachedModel == nullptr) continue;
      request.transform = transform * DrawnAt(proxy, *attachedModel);
      request.level = AttachmentLevel(*model, level, *attachedModel, request.transform.position.Size());
      request.object = attached;
    }
    if (request.level < 0 || request.level == kNoLevel) continue;
    CurrentObjectScene().AddObjectToDraw(request);
  }
}

int32_t Transport::CountProxyPrimitives(int32_t level, float squaredDistance, int32_t depth) const {
  using namespace transport_crew_proxies;
  int32_t count = EntityAIFull::CountProxyPrimitives(level, squaredDistance, depth);
  const CrewLevelProxies* const record = LevelRecord(Type(), level);
  if (record == nullptr || depth >= kMaxProxyNesting) return count;
  const float distance = squaredDistance > 0.0f ? std::sqrt(squaredDistance) : 0.0f;
  const int32_t proxies = CountProxies(level);
  // Starts past the other proxies, so only crew places are added to the base class's count.
  for (int32_t index = record->otherProxies.Size(); index < proxies; ++index) {
    const DrawnProxy drawn = GetDrawnProxy(level, index);
    const LODShape* const personModel = drawn.object != nullptr ? drawn.object->GetShape() : nullptr;
    if (personModel == nullptr) continue;
    const int32_t personLevel = CurrentObjectScene().LevelForDistance(*personModel, distance);
    if (personLevel == kNoLevel) continue;
    // The depth grows by one for each nesting, and the check against kMaxProxyNesting above ends
    // the recursion.
    count += drawn.object->CountNestedDrawPrimitives(personLevel, depth + 1);
  }
  return count;
}

// Queues one person at the seat's animated place, then lets the person queue its own proxies with
// the same world transform. A person without a model, or without a level to draw, queues neither.
void Transport::DrawCrewPerson(Person& person, const ManProxy& seat, bool atOrigin, const Matrix4& vehicleTransform,
                               int32_t level, int32_t pass, int32_t flags,
                               const ObjectDrawParameters& parameters) const {
  using namespace transport_crew_proxies;
  const LODShape* const personModel = person.GetShape();
  if (personModel == nullptr) return;
  Matrix4 placed = seat.transform;
  if (atOrigin) {
    placed = kIdentityMatrix4;
    // Placements are relative to the model's bounding centre, so its origin lies at minus that
    // centre: a centre at (0, 1, 0) puts the person at (0, -1, 0) before animation.
    if (const LODShape* const model = GetShape()) placed.position = -model->boundingCenter;
  }
  AnimateCrewPlacement(TransportState(), level, seat, placed);
  placed.position += placed.orientation * personModel->boundingCenter;
  const Matrix4 world = vehicleTransform * placed;
  const EntityWorld& entities = CurrentEntityWorld();
  const int32_t cameraType = entities.GetCameraSwitch().newType;
  const bool cameraPerson = entities.GetCameraObject() == &person && cameraType != kCameraExternal &&
                            cameraType != kCameraGroup;
  int32_t personLevel = 0;
  if (cameraPerson) {
    const int32_t own = CurrentCrewPersonView().InsideViewLevel(person);
    // The person the camera looks from keeps level 0 when its inside view level is out of range;
    // distance is not consulted.
    if (own >= 0 && own < personModel->levelCount) personLevel = own;
  } else {
    personLevel = CurrentObjectScene().LevelForDistance(*personModel, world.position.Size());
  }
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
  // What he carries is drawn with him, at his level.
  person.PrepareProxiesForDrawing(this, pass, nullptr, world, personLevel, flags, parameters);
}
