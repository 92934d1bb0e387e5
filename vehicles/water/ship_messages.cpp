/*
 * Lays out the boat's generic and position updates and moves their values between a message record
 * and the live boat. CreateShipFormat appends the boat's items to the land vehicle's format, the
 * scan functions tie item names to field numbers, and Field turns a number into the address of a
 * record member. TransferMsg runs the land vehicle's transfer first and then copies the boat's own
 * values, checking each one on receipt.
 */
#include "vehicles/water/ship_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "vehicles/water/ship.h"

namespace ship_messages {
namespace {

constexpr int32_t kPositionVehicleType = 46;
constexpr float kSinkWeight = 10.0f;

// Past the land vehicle's fields and the car's.
enum Field : int32_t {
  // The numbers run on from 380, so kSink is 384. Field passes every other number to the land
  // vehicle, so that one's numbers must stay out of this range.
  kThrustLWanted = 380,
  kThrustRWanted,
  kStopPosition,
  kStopState,
  kSink,
};

NetworkMessageFormat& BuildShip(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateShipFormat(updateClass, format);
}

void ScanShipUpdate(NetworkMessageFormat& format) {
  ScanTankOrCarUpdateFormat(format);
  format.SetItemOffset("thrustLWanted", kThrustLWanted);
  format.SetItemOffset("thrustRWanted", kThrustRWanted);
  format.SetItemOffset("stopPosition", kStopPosition);
  format.SetItemOffset("stopState", kStopState);
  format.SetItemOffset("sink", kSink);
}

void ScanShipPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  // The object id takes 0 and 1, so these items get 2 to 8 by their place in the array; reordering
  // the names renumbers them.
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
}

// Bit-identical values differ by nothing, whatever they hold.
float Change(float a, float b) {
  // The bits are compared first because subtracting two equal infinities, or a NaN from itself,
  // gives NaN and would spoil the whole error sum.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

// A received wanted thrust within what a driver can ask; a value that is
// no number keeps the boat's own.
float ReceivedThrust(float received, float own) {
  // std::clamp lets a NaN through, so finiteness is tested first: 1.7 becomes 1, while infinity
  // keeps the own value.
  return std::isfinite(received) ? std::clamp(received, -1.0f, 1.0f) : own;
}

}  // namespace
}  // namespace ship_messages

NetworkMessageFormat& CreateShipFormat(int32_t updateClass, NetworkMessageFormat& format) {
  CreateTankOrCarFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateShip::kType, NetworkMessageUpdateTankOrCar::kType);
  } else if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionShip::kType, ship_messages::kPositionVehicleType);
  }
  return format;
}

void* NetworkMessageUpdateShip::Field(int32_t index) {
  namespace sm = ship_messages;
  switch (index) {
    case sm::kThrustLWanted: return &thrustLWanted;
    case sm::kThrustRWanted: return &thrustRWanted;
    case sm::kStopPosition: return &stopPosition;
    case sm::kStopState: return &stopState;
    case sm::kSink: return &sink;
    default: return NetworkMessageUpdateTankOrCar::Field(index);
  }
}

float NetworkMessageUpdateShip::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateShip>(&previous);
  if (before == nullptr) return CalculateInitialError();
  // A wreck that sank from 1.0 to 1.25 since the previous record adds 2.5 to the error.
  return NetworkMessageUpdateTankOrCar::CalculateError(previous) +
         ship_messages::kSinkWeight * ship_messages::Change(sink, before->sink);
}

void RegisterShipMessageFormats() {
  namespace sm = ship_messages;
  RegisterFormatBuilder(NetworkMessageUpdateShip::kType, &sm::BuildShip, &sm::ScanShipUpdate,
                        &NetworkMessageUpdateShip::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionShip::kType, &sm::BuildShip, &sm::ScanShipPosition,
                        &NetworkMessageUpdatePositionShip::Create);
}

// --- the boat's side -------------------------------------------------------------------------------

int32_t ShipWithAI::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateShip::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionShip::kType;
  return TankOrCar::GetNMType(updateClass);
}

int32_t ShipWithAI::TransferMsg(NetworkMessageContext& context) {
  using namespace ship_messages;
  if (context.MessageClass() == NMCUpdatePosition) {
    // Copied before the transfer overwrites it: turnSpeedWanted is measured from the hull's
    // heading, so a received turn of the hull has to be taken out of it.
    const Matrix3 before = ShipState().Orientation();
    const int32_t result = TankOrCar::TransferMsg(context);
    // A result above 1 ends the transfer here and goes to the caller unchanged, before any of the
    // boat's own state is touched.
    if (result > 1) return result;
    if (!context.IsSending()) ReconcileTurn(before, ShipState().Orientation());
    return kNetworkTransferOk;
  }
  const int32_t result = TankOrCar::TransferMsg(context);
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateShip>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->thrustLWanted = thrustLWanted;
    message->thrustRWanted = thrustRWanted;
    message->stopPosition = stopPosition;
    message->stopState = stopState;
    message->sink = sink;
    return kNetworkTransferOk;
  }
  // Each value is judged on its own, so one bad field leaves only its own member unchanged and the
  // others still arrive.
  thrustLWanted = ReceivedThrust(message->thrustLWanted, thrustLWanted);
  thrustRWanted = ReceivedThrust(message->thrustRWanted, thrustRWanted);
  if (message->stopPosition.IsFinite()) stopPosition = message->stopPosition;
  if (message->stopState >= kStopNone && message->stopState <= kStopStop) stopState = message->stopState;
  if (std::isfinite(message->sink)) sink = std::clamp(message->sink, 0.0f, kMaxSink);
  return kNetworkTransferOk;
}
