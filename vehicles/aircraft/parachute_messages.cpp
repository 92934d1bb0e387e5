/*
 * Adds one value, backRotorWanted, to the crewed vehicle's generic update and carries it between
 * the parachute and the network. Registration ties the type number to the functions that build and
 * scan the format and create the record; TransferMsg then fills that record when sending and reads
 * it when receiving. The error functions weigh how far the value has moved since an earlier
 * message. Other update classes are left to the transport code.
 */
#include "vehicles/aircraft/parachute_messages.h"

#include <bit>
#include <cmath>

#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/parachute.h"

namespace parachute_messages {
namespace {

// Tells the catalogue which format's members are already in place, so that just those beyond it
// are added.
constexpr int32_t kTransportType = 60;
// Past the crewed vehicle's fields.
constexpr int32_t kBackRotorWantedField = 420;

NetworkMessageFormat& BuildParachute(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateParachuteFormat(updateClass, format);
}

void ScanParachuteUpdate(NetworkMessageFormat& format) {
  ScanTransportUpdateFormat(format);
  // The number given here must be the one Field answers to, or the item would not find its value
  // in the record.
  format.SetItemOffset("backRotorWanted", kBackRotorWantedField);
}

// Bit-identical values differ by nothing, whatever they hold; a value
// that is no number differs by the weight's worth.
float Change(float a, float b) {
  // Comparing bits first makes a NaN equal to the same NaN and an infinity equal to itself;
  // subtracting them would give a NaN and count as a change of 1 every time.
  if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b)) return 0.0f;
  const float difference = std::fabs(a - b);
  return std::isfinite(difference) ? difference : 1.0f;
}

}  // namespace
}  // namespace parachute_messages

NetworkMessageFormat& CreateParachuteFormat(int32_t updateClass, NetworkMessageFormat& format) {
  // The transport's members go in first: the wire order depends on it.
  CreateTransportFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateParachute::kType, parachute_messages::kTransportType);
  }
  return format;
}

void* NetworkMessageUpdateParachute::Field(int32_t index) {
  if (index == parachute_messages::kBackRotorWantedField) return &backRotorWanted;
  return NetworkMessageUpdateTransport::Field(index);
}

float NetworkMessageUpdateParachute::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateParachute>(&previous);
  // An earlier message of another kind cannot be compared, so it counts as if nothing had been
  // sent.
  if (before == nullptr) return CalculateInitialError();
  // A change of 0.5 adds 0.5 * 10 = 5 to the transport's error.
  return NetworkMessageUpdateTransport::CalculateError(previous) +
         kTailWeight * parachute_messages::Change(backRotorWanted, before->backRotorWanted);
}

void RegisterParachuteMessageFormats() {
  namespace pm = parachute_messages;
  RegisterFormatBuilder(NetworkMessageUpdateParachute::kType, &pm::BuildParachute, &pm::ScanParachuteUpdate,
                        &NetworkMessageUpdateParachute::Create);
}

// --- the parachute's side --------------------------------------------------------------------------

int32_t ParachuteAuto::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateParachute::kType;
  return Transport::GetNMType(updateClass);
}

int32_t ParachuteAuto::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = Transport::TransferMsg(context);
  // A transport result above 1 is passed on untouched, and the tail value is then neither written
  // nor read.
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateParachute>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->backRotorWanted = backRotorWanted;
    return kNetworkTransferOk;
  }
  // The server steps its parachutes itself; a client copy takes the wish
  // within its range.
  if (!CurrentObjectNetwork().IsServer() && std::isfinite(message->backRotorWanted)) {
    // An infinite or NaN value was turned away by the test above, so the range is all that is left
    // to enforce: 3 becomes 1.
    backRotorWanted = std::fmin(std::fmax(message->backRotorWanted, -1.0f), 1.0f);
  }
  return kNetworkTransferOk;
}

// The same measure as the record's CalculateError, but between the live parachute and the last
// message sent. Both use kTailWeight, so the two errors stay on one scale.
float ParachuteAuto::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  const float error = Transport::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateParachute>(&lastSent);
  if (message == nullptr) return error;
  return error + NetworkMessageUpdateParachute::kTailWeight *
                     parachute_messages::Change(backRotorWanted, message->backRotorWanted);
}
