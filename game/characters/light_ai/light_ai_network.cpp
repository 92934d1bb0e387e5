// A light AI character on the network: the server's own object, sent as
// its creation with the graph state (222), the graph's inputs (223) and a
// cheap position with heading (224). A client's copy of one never comes
// back into the server's.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_instance.h"
#include "core/diagnostics.h"
#include "entities/entity_messages.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "objects/object_network.h"

namespace light_ai_network {
namespace {

// The fields the update carries zero for a character without agent.
void ClearAgentItems(NetworkMessageUpdateLightAI& message) {
  message.speed = 0.0f;
  message.dir = 0.0f;
  message.dstYaw = 0.0f;
  message.turnSpeed = 0.0f;
  message.lookAtEnabled = false;
  message.lookYawDiff = 0.0f;
  message.hitDelta = 0.0f;
  // Zero rather than the -1 a fresh record starts with; the same goes for the stance and the
  // behaviour action, and the alert level becomes 0 instead of 1.
  message.attackNameCrc = 0;
  message.stanceNameCrc = 0;
  message.randomValue = 0;
  message.jump = false;
  message.lookAround = false;
  message.graze = false;
  message.dead = false;
  message.alertLevel = 0;
  message.alertInLevel = 0.0f;
  message.behaviourAction = 0;
}

// 0 when the two are the same bits, so that two equal headings that are
// not numbers weigh nothing.
float HeadingChange(float sent, float current) {
  if (std::memcmp(&sent, &current, sizeof sent) == 0) return 0.0f;
  return std::fabs(sent - current);
}

// The record, then zeros up to where the last record written ended (the
// rest is zero already); that end becomes the record's.
bool CopyLightAIGraphRecord(std::span<const uint8_t> record, ManVisualState& state, size_t& writtenEnd) {
  // Refused before anything is written, so the old pose, its format and writtenEnd all stay as
  // they were.
  if (record.size() > state.packedPose.size()) return false;
  if (!record.empty()) std::memcpy(state.packedPose.data(), record.data(), record.size());
  // If the last record ended at 40 and this one has 25 bytes, bytes 25 to 39 are cleared and
  // writtenEnd becomes 25. The minimum keeps the clearing inside the buffer.
  const size_t end = std::min(writtenEnd, state.packedPose.size());
  if (end > record.size()) std::memset(state.packedPose.data() + record.size(), 0, end - record.size());
  writtenEnd = record.size();
  state.poseFormat = ManVisualState::kPoseToDecode;
  return true;
}

}  // namespace
}  // namespace light_ai_network

int32_t LightAI::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateLightAI::kType;
    case NMCUpdateGeneric: return NetworkMessageUpdateLightAI::kType;
    case NMCUpdatePosition: return NetworkMessageUpdatePositionLightAI::kType;
    default: return Man::GetNMType(updateClass);
  }
}

// The angle is measured from +z towards +x: facing (0,0,1) gives 0 and (1,0,0) gives half pi. Only
// the horizontal direction counts, so pitch and roll are not sent.
float LightAI::NetworkHeading() const {
  const Vector3 forward = ManState().Orientation().Direction();
  return std::atan2(forward.x, forward.z);
}

// Takes the reference point's offset off the position; TransferPosition adds it back on receipt,
// so the two must use the same offset.
Vector3 LightAI::NetworkReferencePosition() const {
  const ManVisualState& state = ManState();
  return state.Position() - GetReferencePointOffset(state.Orientation());
}

void LightAI::TakeGraphRecord(std::span<const uint8_t> record, ManVisualState& state) {
  // A record too long for the state's buffer stays out of it; the pose
  // then keeps what it had.
  light_ai_network::CopyLightAIGraphRecord(record, state, packedPoseEnd_);
  // An empty record still clears the old bytes above, but does not ask for an update to be sent.
  if (!record.empty()) MarkNetworkDirty(NMCUpdateGeneric);
}

int32_t LightAI::TransferMsg(NetworkMessageContext& context) {
  // Every light AI character is the server's: what a client says of its
  // copy is never applied back.
  if (!context.IsSending() && CurrentObjectNetwork().IsServer()) return kNetworkTransferRefused;
  // These two classes never reach Man::TransferMsg; each has its own path that starts from the
  // base its format was built on.
  switch (context.MessageClass()) {
    case NMCUpdateGeneric: return TransferUpdate(context);
    case NMCUpdatePosition: return TransferPosition(context);
    default: break;
  }
  const int32_t result = Man::TransferMsg(context);
  // A result above 1 ends the transfer at once. Past this point only the creation of a character
  // with an agent template continues.
  if (result > 1 || context.MessageClass() != NMCCreate || !HasAgentTemplate()) return result;
  auto* const message = AsRecord<NetworkMessageCreateLightAI>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    if (animGraphInstance) {
      zrn::AnimBlockWriter saved;
      animGraphInstance->SaveState(saved);
      const int32_t size = static_cast<int32_t>(std::min<size_t>(saved.Size(), NetworkMessageCreateLightAI::kMaxAnimSystemBytes));
      message->animSystem.Resize(size);
      if (size > 0) std::memcpy(message->animSystem.Data(), saved.Data(), static_cast<size_t>(size));
    }
  } else {
    LoadReceivedGraphState(message->animSystem);
  }
  // Runs in both directions and after the graph state, so a receiving controller finds the graph
  // already loaded.
  if (controller_ != nullptr) controller_->TransferMsg(context);
  return kNetworkTransferOk;
}

void LightAI::LoadReceivedGraphState(const NetworkRawData& bytes) {
  // Without a graph or without bytes, the character keeps the state it has.
  if (!animGraphInstance || bytes.Size() <= 0) return;
  if (bytes.Size() > NetworkMessageCreateLightAI::kMaxAnimSystemBytes) {
    LstF("LightAI %s: a graph state of %d bytes is beyond %d and not loaded", GetDebugName(), bytes.Size(),
         NetworkMessageCreateLightAI::kMaxAnimSystemBytes);
    return;
  }
  zrn::AnimBlockReader reader(bytes.Data(), static_cast<size_t>(bytes.Size()));
  if (!animGraphInstance->LoadState(reader)) return;
  zrn::AnimBlockWriter record;
  // Writes the pose again from the graph just loaded, so that the packed pose agrees with it. The
  // bytes are copied directly instead of through TakeGraphRecord, so nothing is marked for
  // sending, and packedPoseEnd_ still follows the last record written.
  animGraphInstance->WritePoseCommands(record);
  light_ai_network::CopyLightAIGraphRecord(std::span<const uint8_t>(record.Data(), record.Size()), ManState(),
                                           packedPoseEnd_);
}

int32_t LightAI::TransferUpdate(NetworkMessageContext& context) {
  // Calls EntityAI directly, past Man, because CreateLightAIFormat builds this class on EntityAI's
  // format.
  const int32_t result = EntityAI::TransferMsg(context);
  if (result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateLightAI>(context.Record());
  if (message == nullptr) return result;
  // Remembers the sleep flags that went out; MarkNetworkDirty compares against them to drop
  // needless updates.
  if (context.IsSending()) sentSwitch_ = LightAISentSwitch{message->simulationIsDisabled, message->simulationCanBeDisabled};
  if (HasAgentTemplate()) {
    if (controller_ != nullptr) controller_->TransferMsg(context);
  } else if (context.IsSending()) {
    light_ai_network::ClearAgentItems(*message);
  }
  return kNetworkTransferOk;
}

int32_t LightAI::TransferPosition(NetworkMessageContext& context) {
  const int32_t result = TransferBase(context);
  if (result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdatePositionLightAI>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    message->orientation = NetworkHeading();
    message->position = NetworkReferencePosition();
    return kNetworkTransferOk;
  }
  // Checked before any member changes, so a NaN or an infinity leaves the character where it is.
  if (!message->position.IsFinite() || !std::isfinite(message->orientation)) return kNetworkTransferBadRecord;
  // Must be read before Move below, or the offset would be measured from the new place.
  const Vector3 current = NetworkReferencePosition();
  LightAIRemoteState& remote = remoteState_.emplace();
  remote.position = message->position;
  remote.heading = message->orientation;
  remote.offset = message->position - current;
  Vector3 pull = remote.offset;
  // Each axis is limited on its own: an offset of (3,-0.5,0) becomes (1,-0.5,0), which changes its
  // direction as well as its length. The full offset stays in remote.offset.
  pull.x = std::clamp(pull.x, -1.0f, 1.0f);
  pull.y = std::clamp(pull.y, -1.0f, 1.0f);
  pull.z = std::clamp(pull.z, -1.0f, 1.0f);
  remote.speedDifference = pull;
  // The copy goes where its owner says it is, turned to its heading.
  Matrix4 placed = kIdentityMatrix4;
  // The inverse of NetworkHeading: sine on x and cosine on z turn 0 back into (0,0,1). The
  // character is placed upright.
  placed.SetDirectionAndUpAt(Vector3(std::sin(remote.heading), 0.0f, std::cos(remote.heading)),
                             Vector3(0.0f, 1.0f, 0.0f));
  // The orientation has to be set first, because the reference offset depends on it.
  placed.position = remote.position + GetReferencePointOffset(placed.orientation);
  Move(placed);
  return kNetworkTransferOk;
}

void LightAI::MarkNetworkDirty(int32_t updateClass) {
  // An update is dropped only when a sleeping character's last sent flags already say so.
  // sentSwitch_ is empty until the first send, so nothing is dropped before that, and other update
  // classes always pass.
  if (updateClass == NMCUpdateGeneric && IsAsleep() && sentSwitch_ && sentSwitch_->disabled &&
      sentSwitch_->switchable == SimulationSwitchable()) {
    return;
  }
  Man::MarkNetworkDirty(updateClass);
}

float LightAI::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateLightAI>(&lastSent);
    if (message == nullptr) return EntityAI::CalculateKindError(lastSent, updateClass);
    // Each sleep flag that differs from the last one sent adds 10, so both together add 20.
    float base = message->simulationIsDisabled == IsAsleep() ? 0.0f : 10.0f;
    if (message->simulationCanBeDisabled != SimulationSwitchable()) base += 10.0f;
    // Asleep and said so: nothing to send.
    if (IsAsleep() && base == 0.0f) return 0.0f;
    // The controller's error weighs a hundredfold: 0.5 adds 50, more than both sleep flags
    // together.
    if (HasAgentTemplate() && controller_ != nullptr) base += 100.0f * controller_->CalculateError(lastSent);
    return EntityAI::CalculateKindError(lastSent, updateClass) + base;
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const message = AsRecord<NetworkMessageUpdatePositionLightAI>(&lastSent);
    float error = NetworkObject::CalculateKindError(lastSent, updateClass);
    // Only a local character compares position and heading; otherwise, or with this flag set, the
    // base error stands alone.
    if (message == nullptr || !IsLocal() || (flags & 0x10) != 0) return error;
    error += message->position.Distance(NetworkReferencePosition());
    return error + light_ai_network::HeadingChange(message->orientation, NetworkHeading());
  }
  // For the remaining classes a sleeping character reports no change.
  return IsAsleep() ? 0.0f : Man::CalculateKindError(lastSent, updateClass);
}
