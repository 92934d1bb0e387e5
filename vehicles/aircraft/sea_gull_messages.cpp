/*
 * Moves a sea gull's state between machines in three messages: its creation, its wishes (speed,
 * heading, height, state) and its six wanted controls. Each format is the entity's own with the
 * gull's members added, and the scan functions tie item names to the numbers that the records'
 * Field() answers with the member's address. TransferMsg fills a record from the bird when sending
 * and, on a machine that is not the server, writes a received record back into the bird within
 * fixed limits. The error functions weigh how far two records, or the bird and the record last
 * sent, have drifted apart.
 */
#include "vehicles/aircraft/sea_gull_messages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "entities/entity.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/sea_gull.h"

namespace sea_gull_messages {
namespace {

// Passed to AddCatalogueMembersBeyond beside the gull's own type number, one for each update class
// that has gull members.
constexpr int32_t kCreateVehicleType = 44;
constexpr int32_t kUpdateVehicleType = 45;
constexpr int32_t kPositionVehicleType = 46;
// Past the entity's fields.
constexpr int32_t kPlayerField = 100;
// These start at 100 again, like the player's and the controls' numbers; the ranges don't clash
// because each record class has its own Field().
constexpr int32_t kPilotSpeedField = 100;
constexpr int32_t kPilotHeadingField = 101;
constexpr int32_t kPilotHeightField = 102;
constexpr int32_t kStateField = 103;
constexpr int32_t kFirstControl = 100;
constexpr float kWeight = 10.0f;
constexpr float kStateWeight = 100.0f;

// The order is shared by ControlsOf, the record's controls array and the indices read in
// TransferMsg; moving one name alone would put a value into the wrong control.
constexpr const char* kControlNames[NetworkMessageUpdatePositionSeagull::kControls] = {
    "rpmWanted", "mainRotorWanted", "cyclicForwardWanted", "cyclicAsideWanted", "wingDiveWanted", "thrustWanted"};

NetworkMessageFormat& BuildSeaGull(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateSeaGullFormat(updateClass, format);
}

void ScanCreation(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCCreate);
  format.SetItemOffset("player", kPlayerField);
}

void ScanUpdate(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("pilotSpeed", kPilotSpeedField);
  format.SetItemOffset("pilotHeading", kPilotHeadingField);
  format.SetItemOffset("pilotHeight", kPilotHeightField);
  format.SetItemOffset("state", kStateField);
}

// The object's id takes numbers 0 and 1, so the seven position items follow from 2 (deltaT) to 8
// (posFlags), and the controls run from 100 to 105.
void ScanPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  const char* const positionItems[] = {"deltaT", "position", "orientation", "speed", "angVelocity",
                                       "simulationLength", "posFlags"};
  for (int i = 0; i < 7; ++i) format.SetItemOffset(positionItems[i], i + 2);
  for (int i = 0; i < NetworkMessageUpdatePositionSeagull::kControls; ++i) {
    format.SetItemOffset(kControlNames[i], kFirstControl + i);
  }
}

// Bit-identical values differ by nothing; a difference that is no number
// counts as 1.
float Change(float a, float b) {
  // The bits are compared first because a NaN minus itself is NaN: without this, two records
  // holding the same NaN would count as 1 apart at each comparison.
  if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b)) return 0.0f;
  const float difference = std::fabs(a - b);
  return std::isfinite(difference) ? difference : 1.0f;
}

// The four values both error paths compare, so that a record and the live bird can be passed to
// WishesError alike. The braced initialisers depend on this member order.
struct Wishes {
  Vector3 pilotSpeed;
  float pilotHeading;
  float pilotHeight;
  int32_t state;
};

// Speeds (3, 0, 4) apart give 5, headings 0.1 apart give 1, heights 0.5 apart give 5, and a
// different state adds 100 whatever the two states are: 111 together.
float WishesError(const Wishes& a, const Wishes& b) {
  const float speed = (a.pilotSpeed - b.pilotSpeed).Size();
  return (std::isfinite(speed) ? speed : 1.0f) + kWeight * Change(a.pilotHeading, b.pilotHeading) +
         kWeight * Change(a.pilotHeight, b.pilotHeight) + (a.state != b.state ? kStateWeight : 0.0f);
}

using Controls = std::array<float, NetworkMessageUpdatePositionSeagull::kControls>;

Controls ControlsOf(const SeaGull& bird) {
  return {bird.rpmWanted,         bird.mainRotorWanted, bird.cyclicForwardWanted,
          bird.cyclicAsideWanted, bird.wingDiveWanted,  bird.thrustWanted};
}

// Both pointers must reach kControls floats. Controls 0.1 and 0.25 apart, with the rest equal,
// give 10 * 0.35 = 3.5.
float ControlsError(const float* a, const float* b) {
  float sum = 0.0f;
  for (int i = 0; i < NetworkMessageUpdatePositionSeagull::kControls; ++i) sum += Change(a[i], b[i]);
  return kWeight * sum;
}

// A received value within its range; one that is no number keeps the own.
float Received(float value, float low, float high, float own) {
  // The finite test must come first, since std::clamp would hand a NaN through. With limits 0 and
  // 1, a received 1.7 becomes 1, while an infinity leaves the own value.
  return std::isfinite(value) ? std::clamp(value, low, high) : own;
}

}  // namespace
}  // namespace sea_gull_messages

// The entity's members go in first, so the gull's follow them. The caller's format is filled in
// place and returned.
NetworkMessageFormat& CreateSeaGullFormat(int32_t updateClass, NetworkMessageFormat& format) {
  namespace sm = sea_gull_messages;
  Entity::CreateFormat(updateClass, format);
  if (updateClass == NMCCreate) {
    AddCatalogueMembersBeyond(format, NetworkMessageCreateSeagull::kType, sm::kCreateVehicleType);
  } else if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateSeagull::kType, sm::kUpdateVehicleType);
  } else if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionSeagull::kType, sm::kPositionVehicleType);
  }
  return format;
}

void* NetworkMessageCreateSeagull::Field(int32_t index) {
  // Numbers that aren't the gull's own go on to the base record, which holds the entity's fields.
  if (index == sea_gull_messages::kPlayerField) return &player;
  return NetworkMessageCreateVehicle::Field(index);
}

void* NetworkMessageUpdateSeagull::Field(int32_t index) {
  namespace sm = sea_gull_messages;
  switch (index) {
    case sm::kPilotSpeedField: return &pilotSpeed;
    case sm::kPilotHeadingField: return &pilotHeading;
    case sm::kPilotHeightField: return &pilotHeight;
    case sm::kStateField: return &state;
    default: return NetworkMessageUpdateVehicle::Field(index);
  }
}

float NetworkMessageUpdateSeagull::CalculateError(const NetworkMessage& previous) const {
  namespace sm = sea_gull_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateSeagull>(&previous);
  // A previous record of another kind has no wishes to compare with, so the error is the one for a
  // first message.
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdateVehicle::CalculateError(previous) +
         sm::WishesError({pilotSpeed, pilotHeading, pilotHeight, state},
                         {before->pilotSpeed, before->pilotHeading, before->pilotHeight, before->state});
}

void* NetworkMessageUpdatePositionSeagull::Field(int32_t index) {
  namespace sm = sea_gull_messages;
  // The range is tested before indexing: 100 gives controls[0], 105 gives controls[5], and 106
  // already goes to the base.
  if (index >= sm::kFirstControl && index < sm::kFirstControl + kControls) return &controls[index - sm::kFirstControl];
  return NetworkMessageUpdatePositionVehicle::Field(index);
}

float NetworkMessageUpdatePositionSeagull::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionSeagull>(&previous);
  if (before == nullptr) return CalculateInitialError();
  return NetworkMessageUpdatePositionVehicle::CalculateError(previous) +
         sea_gull_messages::ControlsError(controls, before->controls);
}

void RegisterSeaGullMessageFormats() {
  namespace sm = sea_gull_messages;
  // One builder serves all three types because the update class it is given picks the members; the
  // scan function and the record maker have to match the type number.
  RegisterFormatBuilder(NetworkMessageCreateSeagull::kType, &sm::BuildSeaGull, &sm::ScanCreation,
                        &NetworkMessageCreateSeagull::Create);
  RegisterFormatBuilder(NetworkMessageUpdateSeagull::kType, &sm::BuildSeaGull, &sm::ScanUpdate,
                        &NetworkMessageUpdateSeagull::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionSeagull::kType, &sm::BuildSeaGull, &sm::ScanPosition,
                        &NetworkMessageUpdatePositionSeagull::Create);
}

// --- the bird's side -------------------------------------------------------------------------------

bool SeaGullAuto::AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) {
  // On the server this is false before the base class is asked. TransferMsg checks the server
  // again when it reads a record, so both places must agree on who flies the birds.
  return !CurrentObjectNetwork().IsServer() && CameraHolder::AcceptsRemoteUpdate(message, type, updateClass);
}

// These must be the types registered in RegisterSeaGullMessageFormats, since TransferMsg expects
// records of these classes for the same update classes.
int32_t SeaGullAuto::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCCreate) return NetworkMessageCreateSeagull::kType;
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateSeagull::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionSeagull::kType;
  return CameraHolder::GetNMType(updateClass);
}

int32_t SeaGullAuto::TransferMsg(NetworkMessageContext& context) {
  using namespace sea_gull_messages;
  // The server flies its birds itself: a client's wishes are never taken.
  const bool takes = !context.IsSending() && !CurrentObjectNetwork().IsServer();
  switch (context.MessageClass()) {
    case NMCCreate: {
      auto* const message = AsRecord<NetworkMessageCreateSeagull>(context.Record());
      if (context.IsSending()) {
        const int32_t result = CameraHolder::TransferMsg(context);
        // A base result above 1 ends the transfer here, before the gull's own field is written; 0
        // and 1 let it go on. The other two cases keep the same rule.
        if (result > 1) return result;
        if (message != nullptr) message->player = playerId;
      } else if (message != nullptr && takes) {
        playerId = message->player;
      }
      return kNetworkTransferOk;
    }
    case NMCUpdateGeneric: {
      const int32_t result = CameraHolder::TransferMsg(context);
      if (result > 1) return result;
      auto* const message = AsRecord<NetworkMessageUpdateSeagull>(context.Record());
      if (message == nullptr) return result;
      if (context.IsSending()) {
        message->pilotSpeed = pilotSpeed;
        message->pilotHeading = pilotHeading;
        message->pilotHeight = pilotHeight;
        message->state = state;
        return kNetworkTransferOk;
      }
      if (!takes) return kNetworkTransferOk;
      // Taken whole or not at all: one component that is no number keeps the bird's present speed
      // in all three. The length isn't limited here.
      if (message->pilotSpeed.IsFinite()) pilotSpeed = message->pilotSpeed;
      // Heading and height are judged one by one, so a bad heading doesn't hold back a good
      // height. A received height of -3 becomes 0.
      pilotHeading = Received(message->pilotHeading, -1e4f, 1e4f, pilotHeading);
      pilotHeight = Received(message->pilotHeight, 0.0f, 1e4f, pilotHeight);
      // The state is an enumerated value, so one outside kApproach to kLanded is dropped rather
      // than clamped to a neighbouring state.
      if (message->state >= kApproach && message->state <= kLanded) state = message->state;
      return kNetworkTransferOk;
    }
    case NMCUpdatePosition: {
      const int32_t result = CameraHolder::TransferMsg(context);
      if (result > 1) return result;
      auto* const message = AsRecord<NetworkMessageUpdatePositionSeagull>(context.Record());
      if (message == nullptr) return kNetworkTransferOk;
      if (context.IsSending()) {
        const Controls own = ControlsOf(*this);
        std::copy(own.begin(), own.end(), message->controls);
        return kNetworkTransferOk;
      }
      if (!takes) return kNetworkTransferOk;
      // The indices follow kControlNames. The limits differ by control: the first runs from 0 to
      // 1, the main rotor's up to 2, and the other four from -1 to 1.
      rpmWanted = Received(message->controls[0], 0.0f, 1.0f, rpmWanted);
      mainRotorWanted = Received(message->controls[1], 0.0f, 2.0f, mainRotorWanted);
      cyclicForwardWanted = Received(message->controls[2], -1.0f, 1.0f, cyclicForwardWanted);
      cyclicAsideWanted = Received(message->controls[3], -1.0f, 1.0f, cyclicAsideWanted);
      wingDiveWanted = Received(message->controls[4], -1.0f, 1.0f, wingDiveWanted);
      thrustWanted = Received(message->controls[5], -1.0f, 1.0f, thrustWanted);
      return kNetworkTransferOk;
    }
    default: return CameraHolder::TransferMsg(context);
  }
}

float SeaGullAuto::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  using namespace sea_gull_messages;
  // The live bird is measured against the record last sent with the same weights that the records'
  // CalculateError uses between two records, so a change of weight reaches both. If that record is
  // of another kind, the entity's error stands alone.
  const float error = CameraHolder::CalculateKindError(lastSent, updateClass);
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateSeagull>(&lastSent);
    if (message == nullptr) return error;
    return error + WishesError({pilotSpeed, pilotHeading, pilotHeight, state},
                               {message->pilotSpeed, message->pilotHeading, message->pilotHeight, message->state});
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const message = AsRecord<NetworkMessageUpdatePositionSeagull>(&lastSent);
    if (message == nullptr) return error;
    const Controls own = ControlsOf(*this);
    return error + ControlsError(own.data(), message->controls);
  }
  return error;
}
