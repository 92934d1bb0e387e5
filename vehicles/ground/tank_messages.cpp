/*
 * Carries the tank's three wanted drive values, rpm and both track thrusts, in the position update
 * and weighs how far they have drifted. Registration ties each of the two record types to its
 * format builder, offset scan and factory, and the tank names the same types when asked for its
 * message type. A transfer lets the base class do its part first; sending then copies the live
 * values into the record, while receiving re-expresses the wanted turn and, except on a server,
 * takes the values over. Two error measures use one weight: one compares two records, the other
 * the last sent record with the live tank.
 */
#include "vehicles/ground/tank_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/ground/tank.h"

namespace tank_messages {
namespace {

constexpr int32_t kPositionVehicleType = 46;
// A change of 0.1 in one wanted value therefore adds 1 to the error.
constexpr float kControlWeight = 10.0f;
// A received drive lets go of the pilot brake only when the tank moves.
constexpr float kReleaseRpm = 0.5f;
constexpr float kReleaseThrust = 0.2f;
constexpr float kReleaseSpeed = 2.0f;

// Past the position's fields.
enum Field : int32_t {
  // These numbers serve both as the scanned item offsets and as the indices Field answers to, so
  // the two uses must stay in step.
  kRpmWanted = 160,
  kThrustLWanted = 164,
  kThrustRWanted = 168,
};

NetworkMessageFormat& BuildTank(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateTankFormat(updateClass, format);
}

void ScanTankUpdate(NetworkMessageFormat& format) { ScanTankOrCarUpdateFormat(format); }

void ScanTankPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  // The first two offsets go to the object id, so these items take 2 to 8 in array order;
  // reordering the names would shift their offsets.
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
  format.SetItemOffset("rpmWanted", kRpmWanted);
  format.SetItemOffset("thrustLWanted", kThrustLWanted);
  format.SetItemOffset("thrustRWanted", kThrustRWanted);
}

// Bit-identical values differ by nothing, whatever they hold.
float Change(float a, float b) {
  // Subtracting two equal infinities or NaNs would give NaN and spoil the whole error sum.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

}  // namespace
}  // namespace tank_messages

NetworkMessageFormat& CreateTankFormat(int32_t updateClass, NetworkMessageFormat& format) {
  CreateTankOrCarFormat(updateClass, format);
  // Other update classes keep the base format unchanged, which lets one builder serve both
  // registered types.
  if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionTank::kType, tank_messages::kPositionVehicleType);
  }
  return format;
}

void* NetworkMessageUpdatePositionTank::Field(int32_t index) {
  namespace tm = tank_messages;
  switch (index) {
    case tm::kRpmWanted: return &rpmWanted;
    case tm::kThrustLWanted: return &thrustLWanted;
    case tm::kThrustRWanted: return &thrustRWanted;
    default: return NetworkMessageUpdatePositionVehicle::Field(index);
  }
}

float NetworkMessageUpdatePositionTank::CalculateError(const NetworkMessage& previous) const {
  namespace tm = tank_messages;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionTank>(&previous);
  // A record of another type offers no drive values to compare with, so the initial error stands
  // in.
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdatePositionVehicle::CalculateError(previous) +
         tm::kControlWeight * (tm::Change(rpmWanted, before->rpmWanted) +
                               tm::Change(thrustLWanted, before->thrustLWanted) +
                               tm::Change(thrustRWanted, before->thrustRWanted));
}

void RegisterTankMessageFormats() {
  namespace tm = tank_messages;
  RegisterFormatBuilder(NetworkMessageUpdateTank::kType, &tm::BuildTank, &tm::ScanTankUpdate,
                        &NetworkMessageUpdateTank::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionTank::kType, &tm::BuildTank, &tm::ScanTankPosition,
                        &NetworkMessageUpdatePositionTank::Create);
}

// --- the tank's side -------------------------------------------------------------------------------

int32_t Tank::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateTank::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionTank::kType;
  return TankOrCar::GetNMType(updateClass);
}

int32_t Tank::TransferMsg(NetworkMessageContext& context) {
  namespace tm = tank_messages;
  if (context.MessageClass() != NMCUpdatePosition) {
    const int32_t result = TankOrCar::TransferMsg(context);
    return result > 1 ? result : kNetworkTransferOk;
  }
  // Copied before the base transfer, which can replace the transform; ReconcileTurn needs both
  // frames.
  const Matrix4 before = LandState().Transform();
  const int32_t result = TankOrCar::TransferMsg(context);
  if (result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdatePositionTank>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->rpmWanted = rpmWanted;
    message->thrustLWanted = thrustLWanted;
    message->thrustRWanted = thrustRWanted;
    return kNetworkTransferOk;
  }
  // The wanted turn is not among the values received here, so it is carried over into the new
  // frame, on a server too.
  ReconcileTurn(before, LandState().Transform());
  // The server drives its tanks from the drivers' input: a client's
  // controls are never taken.
  if (CurrentObjectNetwork().IsServer()) return kNetworkTransferOk;
  // A value that is not finite leaves the current one standing; a finite one is cut to its range,
  // so an rpm of 3.5 becomes 2.
  if (std::isfinite(message->rpmWanted)) rpmWanted = std::clamp(message->rpmWanted, 0.0f, 2.0f);
  if (std::isfinite(message->thrustLWanted)) thrustLWanted = std::clamp(message->thrustLWanted, -1.0f, 1.0f);
  if (std::isfinite(message->thrustRWanted)) thrustRWanted = std::clamp(message->thrustRWanted, -1.0f, 1.0f);
  // Tests the values as received, and a NaN fails its comparison. Magnitudes count, so reversing
  // or opposed tracks qualify: rpm 0.8, thrusts 0.5 and -0.3 at speed 2.5 release the brake, while
  // at 1.5 it stays as it was.
  if (message->rpmWanted > tm::kReleaseRpm && std::fabs(message->thrustLWanted) >= tm::kReleaseThrust &&
      std::fabs(message->thrustRWanted) >= tm::kReleaseThrust &&
      std::fabs(LandState().ModelSpeed().z) > tm::kReleaseSpeed) {
    pilotBrake = false;
  }
  return kNetworkTransferOk;
}

float Tank::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  namespace tm = tank_messages;
  float error = TankOrCar::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdatePosition) return error;
  const auto* const message = AsRecord<NetworkMessageUpdatePositionTank>(&lastSent);
  if (message == nullptr) return error;
  // If both thrusts were last sent as 1 and are now 0 with the rpm unchanged, this adds 20 to the
  // base error.
  return error + tm::kControlWeight * (std::fabs(message->rpmWanted - rpmWanted) +
                                       std::fabs(message->thrustLWanted - thrustLWanted) +
                                       std::fabs(message->thrustRWanted - thrustRWanted));
}
