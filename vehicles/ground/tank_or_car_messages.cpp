/*
 * Moves the land vehicle's generic update between the vehicle and its network record, and weighs
 * how much has changed. Registration hands over a builder that lays out the items, a scanner that
 * ties each item name to a field number, and a factory for the record; Field then turns a number
 * into a member's address. TransferMsg copies vehicle to record or back, by direction. A new item
 * has to be added to the enum, the binding table, Field, both error sums and both directions of
 * the transfer.
 */
#include "vehicles/ground/tank_or_car_messages.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "entities/entity_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_visual_state.h"

namespace tank_or_car_messages {
namespace {

constexpr int32_t kTransportType = 60;

constexpr float kFlagWeight = 100.0f;
// A changed alternator adds 10 when the vehicle is weighed against its last sent record, but 100
// when two records are compared in CalculateError.
constexpr float kAlternatorWeightAgainstVehicle = 10.0f;
constexpr float kFluidWeight = 0.1f;
constexpr float kCapacityWeight = 10.0f;

// Past the crewed vehicle's fields.
enum Field : int32_t {
  // The numbers run on by one from here, so kWaterDrown is 341 and kElectricCapacity 347. They
  // must not overlap the base record's numbers, because Field tests these first and would hide the
  // base's member.
  kPilotBrake = 340,
  kWaterDrown,
  kAlternatorOn,
  kBrakeFluid,
  kOil,
  kCoolant,
  kElectricPower,
  kElectricCapacity,
};

struct ItemBinding {
  const char* name;
  int32_t field;
};

constexpr ItemBinding kBindings[] = {
    {"pilotBrake", kPilotBrake},
    {"waterDrown", kWaterDrown},
    {"alternatorOn", kAlternatorOn},
    {"brakeFluid", kBrakeFluid},
    {"oil", kOil},
    {"coolant", kCoolant},
    {"electricPower", kElectricPower},
    {"electricCapacity", kElectricCapacity},
};

NetworkMessageFormat& BuildTankOrCar(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateTankOrCarFormat(updateClass, format);
}

void ScanTankOrCarUpdate(NetworkMessageFormat& format) {
  ScanTransportUpdateFormat(format);
  // The offset given here is the number that Field switches on, not a byte distance inside the
  // record.
  for (const ItemBinding& binding : kBindings) format.SetItemOffset(binding.name, binding.field);
}

// Two floats that are bit for bit the same differ by nothing, whatever
// they hold.
float FluidDifference(float a, float b) {
  // Infinity minus infinity, or any sum with a NaN, is NaN and would swallow the whole error.
  // Comparing the bytes first lets two equal infinities or identical NaNs count as no change.
  if (std::memcmp(&a, &b, sizeof(float)) == 0) return 0.0f;
  return std::fabs(a - b);
}

}  // namespace
}  // namespace tank_or_car_messages

NetworkMessageFormat& CreateTankOrCarFormat(int32_t updateClass, NetworkMessageFormat& format) {
  CreateTransportFormat(updateClass, format);
  // Other update classes keep just what CreateTransportFormat laid out. The own members come after
  // that call, since the order of the items is the order on the wire.
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateTankOrCar::kType,
                              tank_or_car_messages::kTransportType);
  }
  return format;
}

// The untyped address leaves the type to the caller: the first three members are bool, the other
// five float. Numbers not known here go on to the base record.
void* NetworkMessageUpdateTankOrCar::Field(int32_t index) {
  namespace tm = tank_or_car_messages;
  switch (index) {
    case tm::kPilotBrake:
      return &pilotBrake;
    case tm::kWaterDrown:
      return &waterDrown;
    case tm::kAlternatorOn:
      return &alternatorOn;
    case tm::kBrakeFluid:
      return &brakeFluid;
    case tm::kOil:
      return &oil;
    case tm::kCoolant:
      return &coolant;
    case tm::kElectricPower:
      return &electricPower;
    case tm::kElectricCapacity:
      return &electricCapacity;
    default:
      return NetworkMessageUpdateTransport::Field(index);
  }
}

float NetworkMessageUpdateTankOrCar::CalculateError(const NetworkMessage& previous) const {
  namespace tm = tank_or_car_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateTankOrCar>(&previous);
  // A record of another kind has no matching members to compare, so the error is the one for a
  // first update.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateTransport::CalculateError(previous);
  for (const bool differs : {pilotBrake != before->pilotBrake, waterDrown != before->waterDrown,
                             alternatorOn != before->alternatorOn}) {
    if (differs) error += tm::kFlagWeight;
  }
  for (const auto& [mine, theirs] :
       {std::pair{brakeFluid, before->brakeFluid}, std::pair{oil, before->oil},
        std::pair{coolant, before->coolant}, std::pair{electricPower, before->electricPower}}) {
    error += tm::kFluidWeight * tm::FluidDifference(mine, theirs);
  }
  // As an example, a changed pilot brake, 5 units less oil and a capacity 2 higher add 100 + 0.5 +
  // 20 = 120.5 to the base's error.
  error += tm::kCapacityWeight * std::fabs(electricCapacity - before->electricCapacity);
  return error;
}

void ScanTankOrCarUpdateFormat(NetworkMessageFormat& format) { tank_or_car_messages::ScanTankOrCarUpdate(format); }

void RegisterTankOrCarMessageFormats() {
  namespace tm = tank_or_car_messages;
  RegisterFormatBuilder(NetworkMessageUpdateTankOrCar::kType, &tm::BuildTankOrCar,
                        &tm::ScanTankOrCarUpdate, &NetworkMessageUpdateTankOrCar::Create);
}

int32_t TankOrCar::GetNMType(int32_t updateClass) const {
  return updateClass == NMCUpdateGeneric ? NetworkMessageUpdateTankOrCar::kType
                                         : Transport::GetNMType(updateClass);
}

int32_t TankOrCar::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Transport::TransferMsg(context);
  // The transport part is transferred first in either direction. A base result above 1 goes back
  // unchanged, and neither the record nor the vehicle's own items are touched.
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateTankOrCar>(context.Record());
  if (message == nullptr) return result;
  TankOrCarVisualState& state = LandState();
  // Sending fills the record and returns here, so everything below is the receiving side.
  if (context.IsSending()) {
    message->pilotBrake = pilotBrake;
    message->waterDrown = waterDrown;
    message->alternatorOn = alternatorOn;
    message->brakeFluid = state.brakeFluid;
    message->oil = state.oil;
    message->coolant = state.coolant;
    message->electricPower = state.electricPower;
    message->electricCapacity = state.electricCapacity;
    return kNetworkTransferOk;
  }
  pilotBrake = message->pilotBrake;
  waterDrown = message->waterDrown;
  alternatorOn = message->alternatorOn;
  // A value that is no number keeps the vehicle's own, as the fuel does.
  for (const auto& [mine, received] :
       {std::pair{&state.brakeFluid, message->brakeFluid}, std::pair{&state.oil, message->oil},
        std::pair{&state.coolant, message->coolant},
        std::pair{&state.electricPower, message->electricPower},
        std::pair{&state.electricCapacity, message->electricCapacity}}) {
    // Infinities are dropped as well. Each value is tested alone, so one bad fluid does not hold
    // back the others; the flags above are taken as they come.
    if (std::isfinite(received)) *mine = received;
  }
  return kNetworkTransferOk;
}

float TankOrCar::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  if (updateClass != NMCUpdateGeneric) return Transport::CalculateKindError(lastSent, updateClass);
  const auto* const message = AsRecord<NetworkMessageUpdateTankOrCar>(&lastSent);
  // Without a land vehicle record to compare with, the transport's own estimate stands in.
  if (message == nullptr) return Transport::CalculateKindError(lastSent, updateClass);
  // Both arguments are the same record, once as the general message for the transport's part and
  // once typed for the members added here.
  return TankOrCarGeneralError(lastSent, *message);
}

float TankOrCar::TankOrCarGeneralError(const NetworkMessage& lastSent,
                                       const NetworkMessageUpdateTankOrCar& message) const {
  namespace tm = tank_or_car_messages;
  float error = TransportGeneralError(lastSent, message);
  const TankOrCarVisualState& state = LandState();
  if (pilotBrake != message.pilotBrake) error += tm::kFlagWeight;
  if (waterDrown != message.waterDrown) error += tm::kFlagWeight;
  for (const auto& [mine, sent] :
       {std::pair{state.brakeFluid, message.brakeFluid}, std::pair{state.oil, message.oil},
        std::pair{state.coolant, message.coolant},
        std::pair{state.electricPower, message.electricPower}}) {
    error += tm::kFluidWeight * std::fabs(mine - sent);
  }
  error += tm::kCapacityWeight * std::fabs(state.electricCapacity - message.electricCapacity);
  if (alternatorOn != message.alternatorOn) error += tm::kAlternatorWeightAgainstVehicle;
  return error;
}
