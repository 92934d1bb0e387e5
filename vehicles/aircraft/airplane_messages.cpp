/*
 * Carries the airplane's wishes and states across the network and into saved games. Two records
 * extend those of the transport and the vehicle position: a general one for flaps, gear and
 * autopilot state, and a frequent one for the control wishes. Registration ties each record type
 * to a builder, a scan and a creator; the scan gives named format items their field numbers, and
 * Field turns a number into the address of a member. TransferMsg copies between the airplane and a
 * record after the base class has done its part, and a client takes received values only within
 * their ranges. The error functions weigh how far two states differ, and Serialize handles the
 * save.
 */
#include "vehicles/aircraft/airplane_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/airplane_auto.h"

namespace airplane_messages {
namespace {

constexpr int32_t kTransportType = 60;
constexpr int32_t kPositionVehicleType = 46;
// These set how differences compare: one changed flag weighs 100, as much as the stop position
// moving 1000 units or the control wishes changing by 10 in sum.
constexpr float kFlagWeight = 100.0f;
constexpr float kStopWeight = 0.1f;
constexpr float kControlWeight = 10.0f;
constexpr int32_t kReducedArchiveBits = 0x10000;

// Past the crewed vehicle's fields.
enum UpdateField : int32_t {
  // The numbers must stay clear of those the base record handles, since Field tries these first
  // and passes only the others on. The rest follow by counting, so a new field belongs at the end.
  kPilotFlaps = 400,
  kGearDamage,
  kPilotGear,
  kVtolMode,
  kPlaneState,
  kStopMode,
  kStopPosition,
};

// Past the position's fields.
enum PositionField : int32_t {
  kThrustWanted = 160,
  kThrustVectorWanted,
  kElevatorWanted,
  kRudderWanted,
  kAileronWanted,
  kPilotBrake,
  kPilotSpeed,
};

struct ItemBinding {
  const char* name;
  int32_t field;
};

constexpr ItemBinding kUpdateBindings[] = {
    {"pilotFlaps", kPilotFlaps}, {"gearDamage", kGearDamage}, {"pilotGear", kPilotGear},
    {"vtolMode", kVtolMode},     {"planeState", kPlaneState}, {"stopMode", kStopMode},
    {"stopPosition", kStopPosition},
};

constexpr ItemBinding kPositionBindings[] = {
    {"thrustWanted", kThrustWanted},   {"thrustVectorWanted", kThrustVectorWanted},
    {"elevatorWanted", kElevatorWanted}, {"rudderWanted", kRudderWanted},
    {"aileronWanted", kAileronWanted}, {"pilotBrake", kPilotBrake},
    {"pilotSpeed", kPilotSpeed},
};

// One builder serves both records, because CreateAirplaneFormat tells them apart by the update
// class.
NetworkMessageFormat& BuildAirplane(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateAirplaneFormat(updateClass, format);
}

void ScanAirplaneUpdate(NetworkMessageFormat& format) {
  ScanTransportUpdateFormat(format);
  for (const ItemBinding& binding : kUpdateBindings) format.SetItemOffset(binding.name, binding.field);
}

void ScanAirplanePosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  // The seven common items take the numbers 2 to 8 in the order listed, after the two of the
  // object's id: deltaT gets 2 and posFlags 8. The count must match the list.
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
  for (const ItemBinding& binding : kPositionBindings) format.SetItemOffset(binding.name, binding.field);
}

// Bit-identical values differ by nothing, whatever they hold.
float Change(float a, float b) {
  // Subtracting two equal infinities or NaNs would give NaN and spoil the whole sum, hence the
  // comparison of bits first.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

float Flag(bool differs) { return differs ? kFlagWeight : 0.0f; }

// Compared index by index, so both WishesOf functions have to list the wishes in the same order.
struct Wishes {
  float values[7];
};

Wishes WishesOf(const NetworkMessageUpdatePositionAirplane& m) {
  return {{m.thrustWanted, m.thrustVectorWanted, m.elevatorWanted, m.rudderWanted, m.aileronWanted, m.pilotBrake,
           m.pilotSpeed}};
}

Wishes WishesOf(const AirplaneAuto& a) {
  return {{a.thrustWanted, a.thrustVectorWanted, a.elevatorWanted, a.rudderWanted, a.aileronWanted, a.pilotBrake,
           a.pilotSpeed}};
}

// The wanted speed is summed with the axes unscaled: a change of 5 in speed adds 50, while an
// aileron moved by half adds 5.
float WishesError(const Wishes& a, const Wishes& b) {
  float sum = 0.0f;
  for (int i = 0; i < 7; ++i) sum += Change(a.values[i], b.values[i]);
  return kControlWeight * sum;
}

float UpdateError(int32_t flaps, bool gearDamage, bool pilotGear, int32_t planeState, bool vtolMode, int32_t stopMode,
                  const Vector3& stopPosition, const NetworkMessageUpdateAirplane& other) {
  // The subtraction is done in 64 bits so that extreme flap values cannot overflow it. Flaps from
  // 0 to 2 count 200, and a stop position 50 away counts 5.
  return kFlagWeight * static_cast<float>(std::abs(static_cast<int64_t>(flaps) - other.pilotFlaps)) +
         Flag(gearDamage != other.gearDamage) + Flag(pilotGear != other.pilotGear) +
         Flag(planeState != other.planeState) + Flag(vtolMode != other.vtolMode) + Flag(stopMode != other.stopMode) +
         kStopWeight * (stopPosition - other.stopPosition).Size();
}

// A received value within its range; one that is no number keeps the own.
float Received(float value, float low, float high, float own) {
  // The test for a finite value comes first because clamp would let NaN through.
  return std::isfinite(value) ? std::clamp(value, low, high) : own;
}

// The upper half of the version must be exactly this mark, while the lower half is free: 0x10005
// matches, 0x30005 does not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

}  // namespace
}  // namespace airplane_messages

// The base format is laid down first and the airplane's members are added to it. Other update
// classes keep the base format alone.
NetworkMessageFormat& CreateAirplaneFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace am = airplane_messages;
  CreateTransportFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateAirplane::kType, am::kTransportType);
  } else if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionAirplane::kType, am::kPositionVehicleType);
  }
  return format;
}

// The address comes without a type, so each member has to agree with the type its format item
// gives it. Unknown numbers go to the base record.
void* NetworkMessageUpdateAirplane::Field(int32_t index) {
  namespace am = airplane_messages;
  switch (index) {
    case am::kPilotFlaps: return &pilotFlaps;
    case am::kGearDamage: return &gearDamage;
    case am::kPilotGear: return &pilotGear;
    case am::kVtolMode: return &vtolMode;
    case am::kPlaneState: return &planeState;
    case am::kStopMode: return &stopMode;
    case am::kStopPosition: return &stopPosition;
    default: return NetworkMessageUpdateTransport::Field(index);
  }
}

float NetworkMessageUpdateAirplane::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateAirplane>(&previous);
  // A record of another kind cannot be compared member by member, so the message is weighed as a
  // first one.
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdateTransport::CalculateError(previous) +
         airplane_messages::UpdateError(pilotFlaps, gearDamage, pilotGear, planeState, vtolMode, stopMode,
                                        stopPosition, *before);
}

void* NetworkMessageUpdatePositionAirplane::Field(int32_t index) {
  namespace am = airplane_messages;
  switch (index) {
    case am::kThrustWanted: return &thrustWanted;
    case am::kThrustVectorWanted: return &thrustVectorWanted;
    case am::kElevatorWanted: return &elevatorWanted;
    case am::kRudderWanted: return &rudderWanted;
    case am::kAileronWanted: return &aileronWanted;
    case am::kPilotBrake: return &pilotBrake;
    case am::kPilotSpeed: return &pilotSpeed;
    default: return NetworkMessageUpdatePositionVehicle::Field(index);
  }
}

float NetworkMessageUpdatePositionAirplane::CalculateError(const NetworkMessage& previous) const {
  namespace am = airplane_messages;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionAirplane>(&previous);
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdatePositionVehicle::CalculateError(previous) +
         am::WishesError(am::WishesOf(*this), am::WishesOf(*before));
}

// Has to run before messages of these two types are built or received, as it supplies what their
// formats and records are made with.
void RegisterAirplaneMessageFormats() {
  namespace am = airplane_messages;
  RegisterFormatBuilder(NetworkMessageUpdateAirplane::kType, &am::BuildAirplane, &am::ScanAirplaneUpdate,
                        &NetworkMessageUpdateAirplane::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionAirplane::kType, &am::BuildAirplane, &am::ScanAirplanePosition,
                        &NetworkMessageUpdatePositionAirplane::Create);
}

// --- the airplane's side ---------------------------------------------------------------------------

int32_t AirplaneAuto::GetNMType(int32_t updateClass) const {
  // These types must match the records TransferMsg looks for; with another type it would transfer
  // only the base part.
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateAirplane::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionAirplane::kType;
  return Transport::GetNMType(updateClass);
}

int32_t AirplaneAuto::TransferMsg(NetworkMessageContext& context) {
  using namespace airplane_messages;
  if (context.MessageClass() == NMCUpdatePosition) {
    // Taken before the base transfer, which can move the airplane on receiving; the turrets are
    // then updated from the old and the new transform.
    const Matrix4 before = PlaneState().Transform();
    const int32_t result = Transport::TransferMsg(context);
    // Results above 1 are treated as failures and end the transfer before the airplane's own
    // fields are touched.
    if (result > 1) return result;
    auto* const message = AsRecord<NetworkMessageUpdatePositionAirplane>(context.Record());
    if (message == nullptr) return kNetworkTransferOk;
    if (context.IsSending()) {
      message->thrustWanted = thrustWanted;
      message->thrustVectorWanted = thrustVectorWanted;
      message->elevatorWanted = elevatorWanted;
      message->rudderWanted = rudderWanted;
      message->aileronWanted = aileronWanted;
      message->pilotBrake = pilotBrake;
      message->pilotSpeed = pilotSpeed;
      return kNetworkTransferOk;
    }
    TurretsUpdate(before, PlaneState().Transform());
    // The server flies its airplanes itself: a client's wishes are never
    // taken.
    if (CurrentObjectNetwork().IsServer()) return kNetworkTransferOk;
    const float maxSpeed = Type().MaxSpeedMs() * 1.5f;
    // The thrust wish can be negative during a landing, where it means braking. The receiver gets
    // 0 for it and the braking through pilotBrake: -0.4 arrives as thrust 0 and brake 0.4.
    thrustWanted = Received(message->thrustWanted, 0.0f, 1.0f, thrustWanted);
    thrustVectorWanted = Received(message->thrustVectorWanted, -1.0f, 1.0f, thrustVectorWanted);
    elevatorWanted = Received(message->elevatorWanted, -1.0f, 1.0f, elevatorWanted);
    rudderWanted = Received(message->rudderWanted, -1.0f, 1.0f, rudderWanted);
    aileronWanted = Received(message->aileronWanted, -1.0f, 1.0f, aileronWanted);
    pilotBrake = Received(message->pilotBrake, 0.0f, 1.0f, pilotBrake);
    // The inner maximum keeps the upper bound above -10 even for a negative top speed, as clamp
    // needs its bounds in order.
    pilotSpeed = Received(message->pilotSpeed, -10.0f, std::max(maxSpeed, 0.0f), pilotSpeed);
    return kNetworkTransferOk;
  }
  const int32_t result = Transport::TransferMsg(context);
  // The base class handles every other update class completely, so only the general update goes on
  // to the fields below.
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateAirplane>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->pilotFlaps = pilotFlaps;
    message->gearDamage = gearDamage;
    message->pilotGear = pilotGear;
    message->vtolMode = vtolMode;
    message->planeState = planeState;
    message->stopMode = stopMode;
    message->stopPosition = stopPosition;
    return kNetworkTransferOk;
  }
  if (CurrentObjectNetwork().IsServer()) return kNetworkTransferOk;
  // Flaps have an order, so a value out of range is moved to the nearest setting: 7 becomes 2.
  pilotFlaps = std::clamp(message->pilotFlaps, 0, 2);
  gearDamage = message->gearDamage;
  pilotGear = message->pilotGear;
  vtolMode = message->vtolMode;
  // A state out of range is ignored rather than clamped, because the nearest valid number would be
  // some unrelated manoeuvre. The stop mode is treated the same way.
  if (message->planeState >= kTaxiIn && message->planeState <= kLastPlaneState) planeState = message->planeState;
  if (message->stopMode >= kStopNone && message->stopMode <= kStopGetOut) stopMode = message->stopMode;
  if (message->stopPosition.IsFinite()) stopPosition = message->stopPosition;
  return kNetworkTransferOk;
}

// Compares the living airplane with the last record sent, using the same weights as the comparison
// of two records, so both give the same answer for the same change.
float AirplaneAuto::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  using namespace airplane_messages;
  const float error = Transport::CalculateKindError(lastSent, updateClass);
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateAirplane>(&lastSent);
    if (message == nullptr) return error;
    return error +
           UpdateError(pilotFlaps, gearDamage, pilotGear, planeState, vtolMode, stopMode, stopPosition, *message);
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const message = AsRecord<NetworkMessageUpdatePositionAirplane>(&lastSent);
    if (message == nullptr) return error;
    return error + WishesError(WishesOf(*this), WishesOf(*message));
  }
  return error;
}

// --- the save --------------------------------------------------------------------------------------

LSError AirplaneAuto::Serialize(ParamArchive& archive) {
  using namespace airplane_messages;
  if (const LSError error = Airplane::Serialize(archive); error != LSOK) return error;
  // A reduced archive holds nothing of the autopilot; the fields below are neither written nor
  // read and keep their values.
  if (ReducedArchive(archive)) return LSOK;
  if (const LSError error = SerializeWithDefault(archive, "planeState", planeState, kTakeOff); error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "homeAirport", homeAirport, -1); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "landAtAirport", landAtAirport, -1); error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "stopPosition", stopPosition, Vector3(0.0f, 0.0f, 0.0f));
      error != LSOK) {
    return error;
  }
  // The stop mode by name; "None" is not written and a missing entry reads
  // as it.
  if (archive.GetArVersion() >= 1) {
    // In the first loading pass a missing entry sets the mode to none. In a later pass a missing
    // entry changes nothing, so a value already set survives. An entry that exists goes through
    // SerializeEnum in whichever pass.
    const bool skip = (archive.IsSaving() && stopMode == kStopNone) ||
                      (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists("stopMode"));
    if (skip) {
      if (archive.IsLoading()) stopMode = kStopNone;
    } else if (!(archive.IsLoading() && archive.GetPass() != 1 && !archive.Exists("stopMode"))) {
      if (const LSError error = archive.SerializeEnum("stopMode", stopMode, 1, GetStopModeNames()); error != LSOK) {
        return error;
      }
    }
  } else if (archive.IsLoading()) {
    // Archives older than version 1 are not asked for the entry at all.
    stopMode = kStopNone;
  }
  if (const LSError error = SerializeWithDefault(archive, "defPilotHeight", defPilotHeight, 50.0f); error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "pilotHeight", pilotHeight, 2.5f); error != LSOK) {
    return error;
  }
  if (archive.IsLoading()) {
    // A save is outside input.
    if (planeState < kTaxiIn || planeState > kLastPlaneState) planeState = kTakeOff;
    if (!stopPosition.IsFinite()) stopPosition = Vector3(0.0f, 0.0f, 0.0f);
    // Clamping does not remove a NaN, so numbers that are not finite are replaced here, before the
    // height control can work with them.
    if (!std::isfinite(defPilotHeight)) defPilotHeight = 50.0f;
    if (!std::isfinite(pilotHeight)) pilotHeight = 2.5f;
  }
  return LSOK;
}
