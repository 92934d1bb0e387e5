// The player character on the wire: its message types, formats, error, and
// the transfer of its position update and backtracking state.

#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "entities/entity_network.h"
#include "game/characters/network/man_messages.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_messages.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"

namespace vorn_player_network_impl {
namespace {

// The landscape widened by 1,000 m, or generous bounds without one.
bool PlayerInsideWorld(const Vector3& position) {
  // Finiteness goes first because a NaN fails every comparison: a NaN height would slip past the
  // "> 100000" test below, which rejects only on true.
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
  float sizeX = 0.0f;
  float sizeZ = 0.0f;
  constexpr float kMargin = 1000.0f;
  // Height has a bound of its own, since the landscape's size gives just x and z.
  if (std::fabs(position.y) > 100000.0f) return false;
  if (CurrentEntityWorld().GetLandscapeSize(sizeX, sizeZ)) {
    // With a landscape 10,000 m wide, x may run from -1,000 to 11,000, both ends included; z is
    // held to its own side the same way.
    return position.x >= -kMargin && position.x <= sizeX + kMargin && position.z >= -kMargin &&
           position.z <= sizeZ + kMargin;
  }
  return std::fabs(position.x) <= 1.0e6f && std::fabs(position.z) <= 1.0e6f;
}

// Shared by AcceptsRemoteUpdate and the receiving side of TransferMsg, so both judge a place by
// one rule. The heading has to be finite but is not held to one turn.
bool PlayerPlacementSound(const Vector3& position, float heading) {
  return std::isfinite(heading) && PlayerInsideWorld(position);
}

// Radians from -pi to pi: a direction of x 0, z 1 gives 0, and x 1, z 0 gives pi/2. The vertical
// component is ignored, so pitch does not travel.
float HeadingOf(const Matrix3& orientation) {
  const Vector3 direction = orientation.Direction();
  return std::atan2(direction.x, direction.z);
}

// One line per class of refused update, so that a flood says it once.
void ReportRefusedPlayerUpdate(int32_t updateClass, const char* why) {
  static bool reported[5] = {};
  // A class outside 0 to 4 shares slot 0, which keeps the index inside the array. The flags are
  // static, so one report covers all player characters of the process.
  const int32_t slot = updateClass >= 0 && updateClass < 5 ? updateClass : 0;
  if (reported[slot]) return;
  reported[slot] = true;
  LstF("Player character update of class %d refused: %s", updateClass, why);
}

// Starts from identity and turns about the vertical axis alone, so a character placed from a
// message stands upright whatever tilt it had.
Matrix4 PlacementOf(const Vector3& position, float heading) {
  Matrix4 transform = kIdentityMatrix4;
  transform.orientation.SetRotationY(heading);
  transform.position = position;
  return transform;
}

}  // namespace
}  // namespace vorn_player_network_impl

// The default calls EntityAIFull by name, so an override in a class between it and this one is not
// consulted.
int32_t VornPlayer::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateVornPlayer::kType;
    case NMCUpdateGeneric: return NetworkMessageUpdateVornPlayer::kType;
    case NMCUpdatePosition: return NetworkMessageUpdatePositionVornPlayer::kType;
    case NMCUpdateBacktracking: return NetworkMessageBacktrackingStateVornPlayer::kPlayerType;
    default: return EntityAIFull::GetNMType(updateClass);
  }
}

NetworkMessageFormat& VornPlayer::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateVornPlayerFormat(updateClass, format);
}

// Serves both directions: a sending context fills the record from the current visual state, a
// receiving one tests the record and then moves the character.
int32_t VornPlayer::TransferMsg(NetworkMessageContext& context) {
  namespace vn = vorn_player_network_impl;
  const int32_t updateClass = context.MessageClass();
  // The general update is the character's: the moves it plays go with it.
  if (updateClass != NMCUpdatePosition && updateClass != NMCUpdateBacktracking)
    return HumanTemp::TransferMsg(context);
  // The base part runs first, and any result but OK ends the transfer before the record is filled
  // or the character moved.
  if (const int32_t base = TransferBase(context); base != kNetworkTransferOk) return base;
  const ManVisualState& state = ManState();
  // The model offset is taken off before sending. CalculateKindError takes it off as well, so the
  // last sent position and the current one compare like for like.
  const Vector3 position = state.Position() - BacktrackingModelOffset();
  const float heading = vn::HeadingOf(state.Orientation());

  if (updateClass == NMCUpdatePosition) {
    auto* const message = AsRecord<NetworkMessageUpdatePositionVornPlayer>(context.Record());
    if (message == nullptr) return Person::TransferMsg(context);
    if (context.IsSending()) {
      message->objectCreator = GetNetworkId().creator;
      message->objectId = GetNetworkId().id;
      message->position = position;
      message->orientation = heading;
      return kNetworkTransferOk;
    }
    // Tested before either placement below, so a refused message leaves the character and its
    // agent where they stood.
    if (!vn::PlayerPlacementSound(message->position, message->orientation)) return kNetworkTransferRefused;
    const Matrix4 placed = vn::PlacementOf(message->position, message->orientation);
    // Character and agent get the same matrix; moving one alone would leave the two in different
    // places. The agent may be absent.
    ApplyAgentTransform(placed);
    if (gamelib::AnimPhysAgent* const agent = Agent()) agent->SetTransform(placed);
    return kNetworkTransferOk;
  }

  // Looked up as the character's backtracking record, the same type AcceptsRemoteUpdate looks for.
  auto* const message = AsRecord<NetworkMessageBacktrackingStateMan>(context.Record());
  if (message == nullptr) return Person::TransferMsg(context);
  if (context.IsSending()) {
    message->objectCreator = GetNetworkId().creator;
    message->objectId = GetNetworkId().id;
    // The sender's simulation step counter, which the receiver stores as the recorded state's
    // step.
    message->inputTimestamp = SimulationStepCounter();
    message->position = position;
    message->orientation = heading;
    return kNetworkTransferOk;
  }
  if (!vn::PlayerPlacementSound(message->position, message->orientation)) return kNetworkTransferRefused;
  // The history is made when the first backtracking state arrives, so a character that receives
  // none has none from here.
  if (!history_) history_ = PredictionHistory::Create(historyOwner_);
  PredictedState received;
  received.step = message->inputTimestamp;
  received.position = message->position;
  received.orientation.SetRotationY(message->orientation);
  history_->Ring().Push(received);
  // The place is read back from the ring instead of taken from the message: what the ring holds as
  // newest after the push decides where the character stands.
  const PredictedState& newest = history_->Ring().Newest();
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation = newest.orientation;
  placed.position = newest.position;
  ApplyAgentTransform(placed);
  if (gamelib::AnimPhysAgent* const agent = Agent()) agent->SetTransform(placed);
  return kNetworkTransferOk;
}

float VornPlayer::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  namespace vn = vorn_player_network_impl;
  if (updateClass != NMCUpdatePosition) return HumanTemp::CalculateKindError(lastSent, updateClass);
  const float error = Person::CalculateKindError(lastSent, updateClass);
  const auto* const message = AsRecord<const NetworkMessageUpdatePositionVornPlayer>(&lastSent);
  // A character with a parent in the hierarchy, or with the bit of value 4 in its network flags,
  // reports Person's error alone; its own movement adds nothing.
  if (message == nullptr || HierParent() != nullptr || (NetworkObject::flags & 4) != 0) return error;
  const ManVisualState& state = ManState();
  const Vector3 current = state.Position() - BacktrackingModelOffset();
  return error + message->position.Distance(current) +
         std::fabs(message->orientation - vn::HeadingOf(state.Orientation()));
}

// Runs on the receiving machine. A server turns down both placement classes without looking at the
// message, a client tests the place, and other classes follow HumanTemp's rule.
bool VornPlayer::AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) {
  namespace vn = vorn_player_network_impl;
  if (updateClass == NMCUpdatePosition || updateClass == NMCUpdateBacktracking) {
    // The server steps the player's character from the player's input:
    // no client speaks for its place.
    if (CurrentObjectNetwork().IsServer()) {
      vn::ReportRefusedPlayerUpdate(updateClass, "the server steps every player character");
      return false;
    }
    // Starts false so that a message of neither record type is refused too.
    bool sound = false;
    if (const auto* const position = AsRecord<NetworkMessageUpdatePositionVornPlayer>(&message)) {
      sound = vn::PlayerPlacementSound(position->position, position->orientation);
    } else if (const auto* const state = AsRecord<NetworkMessageBacktrackingStateMan>(&message)) {
      sound = vn::PlayerPlacementSound(state->position, state->orientation);
    }
    if (!sound) vn::ReportRefusedPlayerUpdate(updateClass, "a place that is no number or outside the world");
    return sound;
  }
  return HumanTemp::AcceptsRemoteUpdate(message, type, updateClass);
}

Matrix3 VornPlayer::HistoryOwner::VisualOrientation() const { return player_.ManState().Orientation(); }
// The visual position as it is, without the model offset that TransferMsg subtracts before
// sending.
Vector3 VornPlayer::HistoryOwner::VisualPosition() const { return player_.ManState().Position(); }
