#include "entities/transmitter_state.h"

namespace transmitter_state {
namespace {

constexpr float kChannelFrequencies[8] = {87.8f, 89.5f, 91.3f, 91.9f, 94.6f, 96.6f, 99.7f, 102.5f};

}  // namespace
}  // namespace transmitter_state

float TransmitterChannelFrequency(int32_t index) {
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
