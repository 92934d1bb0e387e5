/*
 * Describes the two-wheeler's network updates and moves their values between vehicle and record.
 * The generic update adds the plate and the two wishes to the land vehicle's fields, and the
 * position update uses the inherited format with its own field numbering. Builders name the items,
 * scanners tie each name to a number, and Field turns that number into a member's address, so all
 * three have to agree. TransferMsg then copies between record and vehicle, and the error functions
 * weigh how far the two have drifted apart.
 */
#include "vehicles/motorcycle/motorcycle_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <strings.h>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/ground/car.h"
#include "vehicles/motorcycle/motorcycle.h"

namespace motorcycle_messages {
namespace {

constexpr int32_t kPositionVehicleType = 46;
constexpr float kPlateWeight = 10.0f;
constexpr float kWishWeight = 10.0f;

// Past the land vehicle's fields.
enum Field : int32_t {
  // The next two follow as 381 and 382. The numbers must stay clear of those the land vehicle's
  // Field answers, because this class's switch is tried first.
  kPlateNumber = 380,
  kThrustWanted,
  kTurnWanted,
};

NetworkMessageFormat& BuildMotorcycle(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateMotorcycleFormat(updateClass, format);
}

void ScanMotorcycleUpdate(NetworkMessageFormat& format) {
  // The inherited items are numbered first; the three calls below add only this class's own.
  ScanTankOrCarUpdateFormat(format);
  format.SetItemOffset("plateNumber", kPlateNumber);
  format.SetItemOffset("thrustWanted", kThrustWanted);
  format.SetItemOffset("turnWanted", kTurnWanted);
}

void ScanMotorcyclePosition(NetworkMessageFormat& format) {
  // The object id takes numbers 0 and 1, so the seven items below run from 2 for deltaT to 8 for
  // posFlags. Reordering the array renumbers them.
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
}

// Ignores case, so a plate that changes only from "ab" to "AB" adds no error.
bool SameText(const RString& a, const RString& b) { return strcasecmp(a.CStr(), b.CStr()) == 0; }

// Bit-identical values differ by nothing, whatever they hold.
float Change(float a, float b) {
  // Without the bit test two equal infinities or NaNs would subtract to NaN and spoil the whole
  // error sum. Zeros of opposite sign fail the test but still differ by 0.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

// A received 1.7 becomes 1, while a NaN or an infinity keeps the current value instead of
// resetting it.
float Received(float value, float current) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : current; }

}  // namespace
}  // namespace motorcycle_messages

NetworkMessageFormat& CreateMotorcycleFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace mm = motorcycle_messages;
  CreateTankOrCarFormat(updateClass, format);
  // Both message types are built through here, so the class decides: a position format gets
  // nothing beyond the inherited items.
  if (updateClass == NMCUpdateGeneric) {
    format.AddStringItem("plateNumber", NetworkDataType::String, NetworkCompression::None,
                         NetworkMessageUpdateMotorcycle::kDefaultPlate, "", 2, mm::kPlateWeight);
    for (const char* name : {"thrustWanted", "turnWanted"}) {
      format.AddItem(name, NetworkDataType::Float, NetworkCompression::SignedUnitByte, "", 3, mm::kWishWeight);
    }
  }
  return format;
}

void* NetworkMessageUpdateMotorcycle::Field(int32_t index) {
  namespace mm = motorcycle_messages;
  switch (index) {
    case mm::kPlateNumber: return &plateNumber;
    case mm::kThrustWanted: return &thrustWanted;
    case mm::kTurnWanted: return &turnWanted;
    // Numbers this class does not own go on to the land vehicle's record.
    default: return NetworkMessageUpdateTankOrCar::Field(index);
  }
}

float NetworkMessageUpdateMotorcycle::CalculateError(const NetworkMessage& previous) const {
  namespace mm = motorcycle_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateMotorcycle>(&previous);
  // A previous record of another kind has no fields to compare, so the error is that of a first
  // update.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateTankOrCar::CalculateError(previous);
  if (!mm::SameText(plateNumber, before->plateNumber)) error += mm::kPlateWeight;
  // With a new plate and thrustWanted going from 0 to 0.5, this adds 10 + 10 * 0.5 = 15 to the
  // inherited error.
  return error + mm::kWishWeight * (mm::Change(thrustWanted, before->thrustWanted) +
                                    mm::Change(turnWanted, before->turnWanted));
}

void RegisterMotorcycleMessageFormats() {
  namespace mm = motorcycle_messages;
  // The two types share a builder but need separate scanners, since their fields are numbered
  // differently.
  RegisterFormatBuilder(NetworkMessageUpdateMotorcycle::kType, &mm::BuildMotorcycle, &mm::ScanMotorcycleUpdate,
                        &NetworkMessageUpdateMotorcycle::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionMotorcycle::kType, &mm::BuildMotorcycle,
                        &mm::ScanMotorcyclePosition, &NetworkMessageUpdatePositionMotorcycle::Create);
}

// --- the two-wheeler's side ------------------------------------------------------------------------

int32_t Motorcycle::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateMotorcycle::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionMotorcycle::kType;
  return TankOrCar::GetNMType(updateClass);
}

int32_t Motorcycle::TransferMsg(NetworkMessageContext& context) {
  namespace mm = motorcycle_messages;
  if (context.MessageClass() == NMCUpdatePosition) {
    // Copied before the base call, which may overwrite the frame on receipt; TurretsUpdate needs
    // the old one to see how far the bike has turned.
    const Matrix4 before = LandState().Transform();
    const int32_t result = TankOrCar::TransferMsg(context);
    // Results above 1 are passed on as failures, and the frame change is then not applied to the
    // steering. Lower ones all end as kNetworkTransferOk.
    if (result > 1) return result;
    if (!context.IsSending()) TurretsUpdate(before, LandState().Transform());
    return kNetworkTransferOk;
  }
  // The inherited fields are transferred for every class handled here before the class is tested,
  // so only the three extra fields depend on the checks below.
  const int32_t result = TankOrCar::TransferMsg(context);
  if (result > 1) return result;
  if (context.MessageClass() != NMCUpdateGeneric) return kNetworkTransferOk;
  auto* const message = AsRecord<NetworkMessageUpdateMotorcycle>(context.Record());
  // A record of another kind is no failure: its inherited part has already been transferred.
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->plateNumber = plateNumber;
    message->thrustWanted = thrustWanted;
    message->turnWanted = turnWanted;
    return kNetworkTransferOk;
  }
  // The server rides its bikes from the riders' input: a client's wishes
  // are never taken.
  if (CurrentObjectNetwork().IsServer()) return kNetworkTransferOk;
  // Goes through the same PlateText as SetPlateText, so a received plate obeys the same rules as
  // one set locally.
  plateNumber = Car::PlateText(message->plateNumber.CStr());
  thrustWanted = mm::Received(message->thrustWanted, thrustWanted);
  turnWanted = mm::Received(message->turnWanted, turnWanted);
  return kNetworkTransferOk;
}

float Motorcycle::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  namespace mm = motorcycle_messages;
  // Measures the last sent record against the vehicle's present values, with the same weights as
  // the record's CalculateError; a weight changed in only one of them would make the two disagree.
  float error = TankOrCar::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateMotorcycle>(&lastSent);
  if (message == nullptr) return error;
  if (!mm::SameText(plateNumber, message->plateNumber)) error += mm::kPlateWeight;
  return error + mm::kWishWeight * (std::fabs(message->thrustWanted - thrustWanted) +
                                    std::fabs(message->turnWanted - turnWanted));
}
