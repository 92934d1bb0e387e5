/*
 * Lays out the car's two network records, measures how far the car has moved away from the record
 * last sent, and copies values between car and record. A format names its items, the scan
 * functions give each name a number, and the Field overrides turn that number into a member's
 * address, so the three have to agree. Car::TransferMsg handles both directions on one record and
 * lets the context decide which. The error functions share their weights, so comparing two records
 * and comparing the live car with a record rank changes the same way.
 */
#include "vehicles/ground/car_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <strings.h>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/manager/remote_states_history.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/ground/car.h"
#include "vehicles/vehicle_world.h"

namespace car_messages {
namespace {

constexpr int32_t kPositionVehicleType = 46;
// A plate or one full unit of a control counts 10 and another gear 100, so a gear change outweighs
// all three controls moving one unit each (30).
constexpr float kPlateWeight = 10.0f;
constexpr float kControlWeight = 10.0f;
constexpr float kGearWeight = 100.0f;
// The pilot brake lets go of a received drive only when the car moves.
constexpr float kReleaseRpm = 0.5f;
// TransferMsg wants all three release limits met together: rpm and speed strictly above theirs,
// thrust at 0.2 or more. The speed is taken without its sign, so a reversing car counts as moving.
constexpr float kReleaseThrust = 0.2f;
constexpr float kReleaseSpeed = 2.0f;

// Past the land vehicle's fields and past the position's.
enum Field : int32_t {
  // The Field overrides test these numbers before asking the base class, so a number the base also
  // uses would hide the base's member. The entries after kRpmWantedPct run on from it: 371, 372
  // and 373.
  kPlateNumber = 360,
  kRpmWantedPct = 370,
  kThrustWanted,
  kTurnWanted,
  kGearLevel,
};

// One builder serves both registered types, because the update class it is handed selects the
// items.
NetworkMessageFormat& BuildCar(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateCarFormat(updateClass, format);
}

void ScanCarUpdate(NetworkMessageFormat& format) {
  ScanTankOrCarUpdateFormat(format);
  format.SetItemOffset("plateNumber", kPlateNumber);
}

// Numbers follow the position of each name in the list: deltaT gets 2 and posFlags 8, after the 0
// and 1 handed to the object id scan. The car's Field passes these low numbers on to the vehicle
// record, so reordering the names would bind items to the wrong members.
void ScanCarPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  // The 7 has to stay equal to the number of names in positionItems.
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
  format.SetItemOffset("rpmWantedPct", kRpmWantedPct);
  format.SetItemOffset("thrustWanted", kThrustWanted);
  format.SetItemOffset("turnWanted", kTurnWanted);
  format.SetItemOffset("gearLevel", kGearLevel);
}

// "ab 12" and "AB 12" count as one plate, so a change of case alone adds no error.
bool SameText(const RString& a, const RString& b) { return strcasecmp(a.CStr(), b.CStr()) == 0; }

// Bit-identical values differ by nothing, whatever they hold.
float Change(float a, float b) {
  // Two equal infinities or NaNs would give NaN when subtracted and spoil the whole error sum; the
  // bit test turns them into 0. Plus and minus zero differ in bits but still subtract to 0.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : std::fabs(a - b);
}

}  // namespace
}  // namespace car_messages

// The land vehicle's items are added first, which puts the car's own behind them on the wire. An
// update class other than the two tested here keeps the base items alone.
NetworkMessageFormat& CreateCarFormat(int32_t updateClass, NetworkMessageFormat& format) {
  CreateTankOrCarFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    format.AddStringItem("plateNumber", NetworkDataType::String, NetworkCompression::None,
                         NetworkMessageUpdateCar::kDefaultPlate, "", 2, car_messages::kPlateWeight);
  } else if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionCar::kType, car_messages::kPositionVehicleType);
  }
  return format;
}

// Numbers other than the plate's go on to the land vehicle's record, so the base members stay
// reachable through the same call.
void* NetworkMessageUpdateCar::Field(int32_t index) {
  return index == car_messages::kPlateNumber ? &plateNumber : NetworkMessageUpdateTankOrCar::Field(index);
}

// A previous message that cannot be read as this type has no plate to compare, so the record is
// rated as if nothing had been sent before.
float NetworkMessageUpdateCar::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateCar>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateTankOrCar::CalculateError(previous);
  if (!car_messages::SameText(plateNumber, before->plateNumber)) error += car_messages::kPlateWeight;
  return error;
}

// The address is untyped: the first three members are floats and gearLevel is a 32-bit integer, so
// the format item behind each number must have the matching type.
void* NetworkMessageUpdatePositionCar::Field(int32_t index) {
  namespace cm = car_messages;
  switch (index) {
    case cm::kRpmWantedPct: return &rpmWantedPct;
    case cm::kThrustWanted: return &thrustWanted;
    case cm::kTurnWanted: return &turnWanted;
    case cm::kGearLevel: return &gearLevel;
    default: return NetworkMessageUpdatePositionVehicle::Field(index);
  }
}

// Thrust going from 0.5 to 0.8 and steering from 0 to -0.2 add 10 x (0.3 + 0.2) = 5 to the
// position's error; a new gear in the same update makes it 105.
float NetworkMessageUpdatePositionCar::CalculateError(const NetworkMessage& previous) const {
  namespace cm = car_messages;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionCar>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdatePositionVehicle::CalculateError(previous);
  error += cm::kControlWeight * (cm::Change(rpmWantedPct, before->rpmWantedPct) +
                                 cm::Change(thrustWanted, before->thrustWanted) +
                                 cm::Change(turnWanted, before->turnWanted));
  if (gearLevel != before->gearLevel) error += cm::kGearWeight;
  return error;
}

// Each type number is tied to its builder, its scan and the function that creates its record. A
// type and a scan that do not belong together would number items the record's Field does not know.
void RegisterCarMessageFormats() {
  namespace cm = car_messages;
  RegisterFormatBuilder(NetworkMessageUpdateCar::kType, &cm::BuildCar, &cm::ScanCarUpdate,
                        &NetworkMessageUpdateCar::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionCar::kType, &cm::BuildCar, &cm::ScanCarPosition,
                        &NetworkMessageUpdatePositionCar::Create);
}

// --- the car's side --------------------------------------------------------------------------------

int32_t Car::GetNMType(int32_t updateClass) const {
  // The two classes the car extends get its own types; the rest keep the type the land vehicle
  // gives.
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateCar::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionCar::kType;
  return TankOrCar::GetNMType(updateClass);
}

bool Car::DrivenByThisMachinesPlayer() const {
  const Entity* const player = CurrentVehicleWorld().PlayerEntity();
  // The null test matters on a machine without a player: an empty driver's seat is null as well,
  // and the two would compare equal.
  return player != nullptr && player == GetDriverBrain();
}

// Sent as a share so the receiver can scale it by its own type's top rpm: 3000 of 6000 travels as
// 0.5. A type without a top rpm gives 0 instead of dividing by it.
float Car::RpmWantedShare() const {
  const float top = Type().rpmMax;
  return top > 0.0f ? rpmWanted / top : 0.0f;
}

int32_t Car::TransferMsg(NetworkMessageContext& context) {
  namespace cm = car_messages;
  // Leaves before the base class runs, so neither the body's position nor the controls of the car
  // this player drives are transferred here, in either direction.
  if (context.MessageClass() == NMCUpdatePosition && DrivenByThisMachinesPlayer()) return kNetworkTransferOk;
  const int32_t result = TankOrCar::TransferMsg(context);
  // A base result above 1 ends the transfer before the car's own members are read or written.
  if (result > 1) return result;
  if (context.MessageClass() == NMCUpdateGeneric) {
    auto* const message = AsRecord<NetworkMessageUpdateCar>(context.Record());
    if (message == nullptr) return result;
    if (context.IsSending()) {
      message->plateNumber = plateNumber;
    } else {
      plateNumber = PlateText(message->plateNumber.CStr());
    }
    return result;
  }
  if (context.MessageClass() != NMCUpdatePosition) return result;
  auto* const message = AsRecord<NetworkMessageUpdatePositionCar>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->rpmWantedPct = RpmWantedShare();
    message->thrustWanted = thrustWanted;
    message->turnWanted = turnWanted;
    // The gear being shifted to is sent, not the one still engaged, so the receiver can begin the
    // same shift. A car without a transmission sends 0.
    message->gearLevel = transmission != nullptr ? transmission->TargetGear() : 0;
    return result;
  }
  // The server drives its cars from the drivers' input: a client's
  // controls, its gear above all, are never taken.
  if (CurrentObjectNetwork().IsServer()) return result;
  const float top = Type().rpmMax;
  // A value that is not finite is skipped and the last good one stays. Thrust and steering are
  // also clamped to their ranges; the rpm is only scaled, so a share of 0.5 at a top of 6000
  // becomes 3000.
  if (std::isfinite(message->rpmWantedPct)) rpmWanted = message->rpmWantedPct * top;
  if (std::isfinite(message->thrustWanted)) thrustWanted = std::clamp(message->thrustWanted, 0.0f, 1.0f);
  if (std::isfinite(message->turnWanted)) turnWanted = std::clamp(message->turnWanted, -1.0f, 1.0f);
  // This can release the brake but does not set it; a car that fails one of the tests keeps the
  // brake state it had.
  if (rpmWanted > cm::kReleaseRpm && thrustWanted >= cm::kReleaseThrust &&
      std::fabs(CarState().ModelSpeed().z) > cm::kReleaseSpeed) {
    pilotBrake = false;
  }
  const int32_t gear = message->gearLevel;
  // The range test keeps a received number from naming a gear the box lacks. Updates repeat the
  // gear, and the last test stops each repeat from commanding the same shift again.
  if (transmission != nullptr && gear >= 0 && gear < ManualTransmission::kGearCount &&
      gear != transmission->TargetGear()) {
    transmission->Command(ManualTransmission::kEngage, gear);
  }
  // The owner's controls are kept beside its state of the same time (a
  // car this machine's player drives never takes this update).
  RemoteStatesHistory* const history = GetRemoteStatesHistory();
  // The kind is tested before the cast below, and an update without a time is not recorded.
  if (history != nullptr && history->IsKindOf(RemoteStatesHistory::Kind::CarData) &&
      message->time != NetworkMessageUpdatePositionVehicle::kNoTime) {
    // The owner's gear as it sent it: this copy's box may still be shifting.
    const int32_t direction = transmission == nullptr                                     ? 1
                              : gear == ManualTransmission::kReverse                      ? -1
                              : gear >= 1 && gear <= ManualTransmission::kMaxForwardGears ? 1
                                                                                          : 0;
    // The direction is -1 in reverse, 1 in a forward gear, 0 for other gear numbers, and 1 for a
    // car without a transmission. Thrust and steering are the members just updated, hence already
    // within range.
    RecordOwnerControls(static_cast<CarDataHistory&>(*history), message->simulationLength,
                        OwnerControlsOfUpdate(thrustWanted, turnWanted, direction,
                                              DriveForceCeiling(), brakeForceMax));
  }
  return result;
}

// Compares the live car with the record last sent, while the records' CalculateError compares two
// records. A message that does not match the class leaves just the land vehicle's error.
float Car::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  namespace cm = car_messages;
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateCar>(&lastSent);
    if (message == nullptr) return TankOrCar::CalculateKindError(lastSent, updateClass);
    float error = TankOrCarGeneralError(lastSent, *message);
    if (!cm::SameText(plateNumber, message->plateNumber)) error += cm::kPlateWeight;
    return error;
  }
  float error = TankOrCar::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdatePosition) return error;
  const auto* const message = AsRecord<NetworkMessageUpdatePositionCar>(&lastSent);
  if (message == nullptr) return error;
  // With 0.6 sent as the rpm share and 0.5 now, and the other two controls unchanged, the error
  // grows by 10 x 0.1 = 1.
  error += cm::kControlWeight * (std::fabs(message->rpmWantedPct - RpmWantedShare()) +
                                 std::fabs(message->thrustWanted - thrustWanted) +
                                 std::fabs(message->turnWanted - turnWanted));
  // The same fallback of 0 as when sending; another value here would charge a car without a
  // transmission 100 on each comparison.
  const int32_t gear = transmission != nullptr ? transmission->TargetGear() : 0;
  if (message->gearLevel != gear) error += cm::kGearWeight;
  return error;
}
