/*
 * Keeps a transmitter's switch, channel and nearness, and drives its voice through the listener.
 * Setters only record the new state and, except for TuneTo, mark it changed; Simulate later passes
 * a changed state on. Nearness is worked out first, because it decides both whether the voice is
 * touched and whether the state has changed.
 */
#include "entities/transmitter_state.h"

#include <optional>

#include "entities/device_listener.h"
#include "entities/entity.h"

namespace transmitter_state {
namespace {

constexpr float kChannelFrequencies[8] = {87.8f, 89.5f, 91.3f, 91.9f, 94.6f, 96.6f, 99.7f, 102.5f};
// Squared: the camera comes near within 5 m and stays near up to 6 m.
constexpr float kComeNearSquared = 25.0f;
// The gap between the limits stops flicker at the edge: at 5.5 m the square is 30.25, so a near
// camera stays near and a far one does not come near.
constexpr float kStayNearSquared = 36.0f;

}  // namespace
}  // namespace transmitter_state

float TransmitterChannelFrequency(int32_t index) {
  // The unsigned mask keeps every index, negative ones too, inside the table, which must therefore
  // keep its eight entries.
  return transmitter_state::kChannelFrequencies[static_cast<uint32_t>(index) & 7u];
}

void TransmitterState::SetOn(bool on) {
  if (on == on_) return;
  on_ = on;
  changed_ = true;
}

void TransmitterState::SetChannel(int32_t channel) {
  TuneTo(channel);
  changed_ = true;
}

void TransmitterState::TuneTo(int32_t channel) {
  channel_ = channel;
  frequency_ = TransmitterChannelFrequency(channel);
}

void TransmitterState::Simulate(Entity& owner, DeviceListener& listener) {
  namespace here = transmitter_state;
  if (on_) {
    const Entity& root = DeviceRoot(owner);
    const Vector3 position = root.CurrentState().Position();
    bool near = false;
    if (const std::optional<Vector3> camera = listener.CameraPosition())
      near = (*camera - position).SquaredSize() <= (listenerNear_ ? here::kStayNearSquared : here::kComeNearSquared);
    if (near) {
      if (voiced_) {
        Vector3 at = position;
        if (&root == listener.PlayerEntity()) {
          if (const std::optional<Vector3> ears = listener.SoundListenerPosition()) at = *ears;
        }
        listener.MoveTransmitterVoice(owner, at);
      } else {
        // When no voice could be made the flag stays false, and the next near step tries again.
        voiced_ = listener.MakeTransmitterVoice(owner, position, range_);
      }
    }
    // A transmitter that is off keeps its nearness.
    if (near != listenerNear_) {
      listenerNear_ = near;
      changed_ = true;
    }
  }
  // Outside the switched-on branch, so that switching off is passed on too. The mark is not
  // cleared here; until ClearChanged is called, each step passes the state on again.
  if (changed_) listener.UpdateTransmitter(owner, *this);
}

void TransmitterState::ReleaseVoice(Entity& owner, DeviceListener& listener) {
  if (!voiced_) return;
  voiced_ = false;
  listener.ReleaseTransmitterVoice(owner);
}
