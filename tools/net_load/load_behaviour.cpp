#include "tools/net_load/load_behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/scalar.h"
#include "core/strings/rstring.h"
#include "game/characters/input_actions.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/manager/client_input.h"
#include "network/manager/cursor_output_message.h"
#include "network/manager/inventory_location.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tools/headless_client/headless_client.h"
#include "vehicles/transport/vehicle_actions.h"

namespace net_load {

namespace {

// The sample's classes the behaviours look for.
constexpr const char* kRifleClass = "SampleRifle";
constexpr const char* kMagazineClass = "Mag_Sample30";
constexpr const char* kInfectedClass = "ZombieM_Sample";
constexpr const char* kVehicleClasses[] = {"Car_Sample"};

// The server's selection of the client's person, its answers to the
// person's input steps (place and heading) and the person's own updates.
constexpr int32_t kSelectPlayerType = 21;
constexpr int32_t kPlayerPositionType = 227;
constexpr int32_t kPlayerBacktrackingType = 228;
// The server's bullet, whose creation it sends the shooter's neighbours.
constexpr int32_t kCreateShotType = 49;

// A walk turns one way, then the other, for a few seconds each.
constexpr double kTurnPeriodSeconds = 6.0;
constexpr float kWalkTurnRate = 0.6f;
// Far enough off to stand still and turn before moving on.
constexpr float kFacingTolerance = 0.5f;
// A shot every few seconds, so that the magazine lasts a run of a minute.
constexpr double kShotPeriodSeconds = 2.0;
constexpr float kAimTolerance = 0.15f;
// The first shot waits for the reload's move.
constexpr double kReloadSeconds = 3.0;
// Whether the server put the rifle in the hands is looked at now and then;
// an ask it did not answer so is given up, and another rifle asked for.
constexpr double kTakeCheckSeconds = 0.5;
constexpr double kTakeGiveUpSeconds = 4.0;
constexpr size_t kMostRifleTries = 3;
// A driver's get-in point is beside the vehicle, on its left; the server
// offers the seats within its get-in radius of it. A seat the offers did
// not give, or an ask that did not seat the person (another client was
// first), is asked for again after a while.
constexpr float kGetInReach = 1.0f;
constexpr float kAskReach = 3.0f;
constexpr float kDriverSideMetres = 1.6f;
constexpr double kGetInRetrySeconds = 3.0;
// A driver's engine starts before the gear is shifted up, by a key held
// over a few input steps.
constexpr double kEngineStartSeconds = 0.5;
constexpr double kShiftSeconds = 0.1;
// In a car the input steps go at its period.
constexpr double kVehicleStepSeconds = 0.025;
constexpr double kOnFootStepSeconds = 1.0 / 60.0;

float HeadingTowards(const Vector3& from, const Vector3& to) {
  return std::atan2(to.x - from.x, to.z - from.z);
}

bool IsVehicleClass(const char* name) {
  return std::any_of(std::begin(kVehicleClasses), std::end(kVehicleClasses),
                     [name](const char* vehicle) { return std::strcmp(vehicle, name) == 0; });
}

std::optional<NetworkId> SelectedPerson(NetworkMessage& message) {
  const std::optional<int32_t> creator = MessageIntegerItem(message, kSelectPlayerType, "creator");
  const auto* const id = static_cast<const int64_t*>(
      MessageItemField(message, kSelectPlayerType, "id", NetworkDataType::Int64));
  if (!creator || id == nullptr) return std::nullopt;
  const NetworkId person(*creator, *id);
  return person.IsNull() ? std::nullopt : std::optional<NetworkId>(person);
}

}  // namespace

std::optional<Behaviour> BehaviourNamed(std::string_view name) {
  for (const Behaviour behaviour :
       {Behaviour::Idle, Behaviour::Walk, Behaviour::Fight, Behaviour::Drive}) {
    if (name == BehaviourName(behaviour)) return behaviour;
  }
  return std::nullopt;
}

const char* BehaviourName(Behaviour behaviour) {
  switch (behaviour) {
    case Behaviour::Walk:
      return "walk";
    case Behaviour::Fight:
      return "fight";
    case Behaviour::Drive:
      return "drive";
    case Behaviour::Idle:
      break;
  }
  return "idle";
}

LoadPlayer::LoadPlayer(Behaviour behaviour, uint32_t seed) : behaviour_(behaviour), seed_(seed) {}

void LoadPlayer::Step(HeadlessClient& client, double seconds) {
  if (behaviour_ == Behaviour::Idle) return;
  clock_ += seconds;
  Read(client);
  if (!person_) return;
  counts_.inputSteps = static_cast<uint64_t>(std::max(0, client.NextInputStep()));
  switch (behaviour_) {
    case Behaviour::Walk:
      Walk(client);
      break;
    case Behaviour::Fight:
      Fight(client, seconds);
      break;
    case Behaviour::Drive:
      Drive(client);
      break;
    case Behaviour::Idle:
      break;
  }
}

void LoadPlayer::Read(const HeadlessClient& client) {
  const std::vector<RecordedMessage>& received = client.Received();
  for (; read_ < received.size(); ++read_) ReadMessage(received[read_]);
}

void LoadPlayer::ReadMessage(const RecordedMessage& message) {
  if (message.record == nullptr) return;
  NetworkMessage& record = *message.record;
  if (message.type == kCreateShotType) {
    ++counts_.shotsHeard;
    return;
  }
  if (message.type == kSelectPlayerType) {
    if (const std::optional<NetworkId> person = SelectedPerson(record)) person_ = person;
    return;
  }
  if (message.type == kUpdateServerCursorOutputType) {
    CursorOutputLists lists;
    offers_.clear();
    if (ReadCursorOutputMessage(record, lists)) offers_ = std::move(lists.targetActions);
    return;
  }
  const std::optional<NetworkId> id = ObjectMessageId(record);
  if (!id) return;
  const std::optional<Vector3> position = MessageVectorItem(record, message.type, "position");
  if (message.type == kPlayerBacktrackingType || (person_ && *id == *person_)) {
    if (position) {
      if (own_) counts_.metresMoved += HorizontalDistance(*own_, *position);
      own_ = *position;
    }
    if (const std::optional<float> heading =
            MessageFloatItem(record, message.type, "orientation")) {
      heading_ = *heading;
    }
    if (message.type == kPlayerBacktrackingType || message.type == kPlayerPositionType) return;
  }
  if (IsObjectCreationType(message.type)) {
    const auto* const type = static_cast<const RString*>(
        MessageItemField(record, message.type, "type", NetworkDataType::String));
    if (type == nullptr) return;
    const char* const name = type->CStr();
    // A carried magazine has no place of its own in the world.
    if (std::strcmp(name, kMagazineClass) == 0) magazines_.push_back(*id);
    if (!position) return;
    std::vector<Seen>* const kind = std::strcmp(name, kRifleClass) == 0      ? &rifles_
                                    : std::strcmp(name, kInfectedClass) == 0 ? &infected_
                                    : IsVehicleClass(name)                   ? &vehicles_
                                                                             : nullptr;
    if (kind != nullptr) kind->push_back({*id, *position});
    return;
  }
  // A later update of an object already seen moves it; a vehicle's (in an
  // update of its own, without a place) name its crew.
  for (Seen& seen : vehicles_) {
    if (seen.id != *id) continue;
    if (position) {
      if (driving_ && seatedIn_ == seen.id)
        counts_.metresDriven += HorizontalDistance(seen.position, *position);
      seen.position = *position;
    }
    if (const std::optional<Matrix3> orientation =
            MessageMatrixItem(record, message.type, "orientation")) {
      seen.heading = std::atan2(orientation->Direction().x, orientation->Direction().z);
    }
    ReadSeats(record, message.type, seen.id);
  }
  if (!position) return;
  for (Seen& seen : infected_) {
    if (seen.id == *id) seen.position = *position;
  }
}

void LoadPlayer::ReadSeats(NetworkMessage& record, int32_t type, const NetworkId& vehicle) {
  if (!person_) return;
  const bool wasSeated = seatedIn_.has_value();
  const bool wasDriving = driving_;
  if (const std::optional<NetworkId> driver = MessageRefItem(record, type, "driver")) {
    if (*driver == *person_) {
      seatedIn_ = vehicle;
      driving_ = true;
    } else if (driving_ && seatedIn_ == vehicle) {
      seatedIn_.reset();
      driving_ = false;
    }
  }
  if (const auto* const cargo = static_cast<const NetworkRefArray*>(
          MessageItemField(record, type, "manCargo", NetworkDataType::RefArray))) {
    bool riding = false;
    for (int32_t i = 0; i < cargo->Size(); ++i)
      riding = riding || NetworkId((*cargo)[i]) == *person_;
    if (riding) {
      seatedIn_ = vehicle;
      driving_ = false;
    } else if (!driving_ && seatedIn_ == vehicle) {
      seatedIn_.reset();
    }
  }
  if (seatedIn_ && !wasSeated) ++counts_.vehiclesEntered;
  if (driving_ && !wasDriving) ++counts_.vehiclesDriven;
}

void LoadPlayer::Walk(HeadlessClient& client) {
  HeadlessInput& controls = client.Controls();
  // Each client starts its turns at its own point of the period.
  const double phase = std::fmod(clock_ + double(seed_ % 97) * 0.1, 2.0 * kTurnPeriodSeconds);
  controls.Move(1.0f, 0.0f);
  controls.Turn(phase < kTurnPeriodSeconds ? kWalkTurnRate : -kWalkTurnRate);
}

const LoadPlayer::Seen* LoadPlayer::Nearest(const std::vector<Seen>& objects) const {
  if (!own_) return nullptr;
  const Seen* nearest = nullptr;
  for (const Seen& seen : objects) {
    if (nearest == nullptr || HorizontalDistanceSquared(*own_, seen.position) <
                                  HorizontalDistanceSquared(*own_, nearest->position)) {
      nearest = &seen;
    }
  }
  return nearest;
}

bool LoadPlayer::SteerTowards(HeadlessClient& client, const Vector3& target, float speed,
                              float near) {
  if (!own_) return false;
  HeadlessInput& controls = client.Controls();
  const float turn = AngleDifference(HeadingTowards(*own_, target), heading_);
  controls.Turn(std::clamp(2.0f * turn, -2.0f, 2.0f));
  const bool facing = std::fabs(turn) < kFacingTolerance;
  controls.Move(facing && HorizontalDistance(*own_, target) > near ? speed : 0.0f, 0.0f);
  return true;
}

void LoadPlayer::TakeRifle(HeadlessClient& client) {
  if (rifleAsked_) {
    if (clock_ < nextCheck_) return;
    nextCheck_ = clock_ + kTakeCheckSeconds;
    const std::optional<HeadlessClient::RemoteInventoryPlace> place =
        client.LastInventoryPlace(*rifleAsked_);
    if (place && place->type == InventoryPlace::kHands && place->parent == *person_) {
      rifleInHands_ = true;
      ++counts_.itemsTaken;
    } else if (clock_ - askedAt_ >= kTakeGiveUpSeconds) {
      rifleAsked_.reset();
    }
    return;
  }
  if (riflesTried_.size() >= kMostRifleTries) return;
  std::vector<Seen> untried;
  for (const Seen& rifle : rifles_) {
    if (std::find(riflesTried_.begin(), riflesTried_.end(), rifle.id) == riflesTried_.end())
      untried.push_back(rifle);
  }
  const Seen* const rifle = Nearest(untried);
  if (rifle == nullptr) return;
  riflesTried_.push_back(rifle->id);
  if (client.TakeToHands(rifle->id) < 0) return;
  rifleAsked_ = rifle->id;
  askedAt_ = clock_;
  nextCheck_ = clock_ + kTakeCheckSeconds;
}

bool LoadPlayer::LoadOwnMagazine(HeadlessClient& client) {
  // The person's own: carried by it, or in a container it carries (the
  // backpack the mission gives every new survivor).
  const auto carriedBy = [&client](const NetworkId& item, const NetworkId& person) {
    const std::optional<HeadlessClient::RemoteInventoryPlace> place =
        client.LastInventoryPlace(item);
    if (!place) return false;
    if (place->parent == person) return true;
    const std::optional<HeadlessClient::RemoteInventoryPlace> outer =
        client.LastInventoryPlace(place->parent);
    return outer && outer->parent == person;
  };
  for (const NetworkId& magazine : magazines_) {
    if (!carriedBy(magazine, *person_)) continue;
    // The sample rifle is its own one muzzle.
    if (client.LoadMagazine(magazine, kRifleClass, kRifleClass) < 0) return false;
    ++counts_.magazinesLoaded;
    return true;
  }
  return false;
}

void LoadPlayer::Fight(HeadlessClient& client, double) {
  HeadlessInput& controls = client.Controls();
  if (!rifleInHands_) TakeRifle(client);
  if (rifleInHands_ && !loadAsked_ && clock_ >= nextCheck_) {
    nextCheck_ = clock_ + kTakeCheckSeconds;
    loadAsked_ = LoadOwnMagazine(client);
    if (loadAsked_) nextShot_ = clock_ + kReloadSeconds;
  }
  // The trigger is held for one frame only.
  if (triggerHeld_) {
    controls.DefaultAction(false);
    triggerHeld_ = false;
  }
  const Seen* const target = Nearest(infected_);
  bool aimed = true;
  if (target == nullptr) {
    Walk(client);
  } else {
    SteerTowards(client, target->position, 0.0f, 0.0f);
    aimed = std::fabs(AngleDifference(HeadingTowards(*own_, target->position), heading_)) <
            kAimTolerance;
  }
  if (loadAsked_ && clock_ >= nextShot_ && aimed) {
    controls.DefaultAction(true);
    triggerHeld_ = true;
    ++counts_.shots;
    nextShot_ = clock_ + kShotPeriodSeconds;
  }
}

void LoadPlayer::Drive(HeadlessClient& client) {
  client.SetInputStepSeconds(seatedIn_ ? kVehicleStepSeconds : kOnFootStepSeconds);
  if (seatedIn_) {
    // A passenger rides along.
    if (driving_) DriveVehicle(client);
    return;
  }
  driveStart_.reset();
  const Seen* const vehicle = Nearest(vehicles_);
  if (vehicle == nullptr || !own_) {
    Walk(client);
    return;
  }
  // The driver gets in on the vehicle's left.
  const Vector3 left(-std::cos(vehicle->heading), 0.0f, std::sin(vehicle->heading));
  const Vector3 door = vehicle->position + left * kDriverSideMetres;
  SteerTowards(client, door, 1.0f, kGetInReach);
  // Others crowding the door may keep the client off it: by the vehicle
  // the server's offers decide.
  if (HorizontalDistance(*own_, door) > kAskReach) return;
  AskForSeat(client, vehicle->id);
}

void LoadPlayer::AskForSeat(HeadlessClient& client, const NetworkId& vehicle) {
  if (pointedAt_ != vehicle) {
    // The server offers what the cursor points at: the offers of the last
    // object pointed at are no longer the vehicle's.
    InputCursor cursor;
    cursor.object = vehicle;
    client.Client()->Input().CaptureCursor(cursor);
    client.Client()->Input().SendCursorIfChanged();
    pointedAt_ = vehicle;
    offers_.clear();
  }
  if (clock_ < nextGetIn_) return;
  const OfferedAction* seat = nullptr;
  for (const int32_t type : {vehicle_action::kGetInDriver, vehicle_action::kGetInCargo}) {
    for (const OfferedAction& offer : offers_) {
      if (seat == nullptr && offer.action.type == type && offer.action.target == vehicle)
        seat = &offer;
    }
  }
  if (seat == nullptr) return;
  nextGetIn_ = clock_ + kGetInRetrySeconds;
  client.PerformAction(seat->action.type, seat->action.target, seat->action.params);
}

void LoadPlayer::DriveVehicle(HeadlessClient& client) {
  HeadlessInput& controls = client.Controls();
  if (!driveStart_) {
    if (client.PerformAction(vehicle_action::kEngineOn, *seatedIn_) < 0) return;
    driveStart_ = clock_;
  }
  // The engine starts, then the shift key is held for a moment, then the
  // throttle.
  const double since = clock_ - *driveStart_;
  controls.SetAnalog(
      input_action::kCarShiftGearUp,
      since >= kEngineStartSeconds && since < kEngineStartSeconds + kShiftSeconds ? 1.0f : 0.0f);
  if (since < kEngineStartSeconds + 2.0 * kShiftSeconds) return;
  controls.SetAnalog(input_action::kCarForward, 1.0f);
  const double phase = std::fmod(clock_ + double(seed_ % 97) * 0.1, 2.0 * kTurnPeriodSeconds);
  const bool left = phase < kTurnPeriodSeconds;
  controls.SetAnalog(input_action::kCarLeft, left ? 1.0f : 0.0f);
  controls.SetAnalog(input_action::kCarRight, left ? 0.0f : 1.0f);
}

}  // namespace net_load
