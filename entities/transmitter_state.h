#pragma once
// The radio state of a transmitter (a worn walkie-talkie or a transmitter
// standing in the world): switched on or off, broadcasting and receiving
// or not, tuned to one of eight fixed channels. The channel index is not
// wrapped; only the frequency it gives wraps.

#include <cstdint>

class DeviceListener;
class Entity;

// The frequency of the channel: the low three bits of the index pick one
// of 87.8, 89.5, 91.3, 91.9, 94.6, 96.6, 99.7 and 102.5 (so -1 gives
// 102.5 and 8 gives 87.8).
float TransmitterChannelFrequency(int32_t index);

class TransmitterState {
 public:
  // The range a type reads ("range"), 1000 when its class has none.
  static constexpr float kDefaultRange = 1000.0f;

  explicit TransmitterState(float range) : range_(range) {}

  bool IsOn() const { return on_; }
  // Marks the state changed when the value differs.
  void SetOn(bool on);
  int32_t Channel() const { return channel_; }
  // Any index; the frequency follows it and the state is marked changed.
  void SetChannel(int32_t channel);
  // The same without marking the state changed: a script's tuning is
  // left for the world's own transmitter handling to notice.
  void TuneTo(int32_t channel);
  float Frequency() const { return frequency_; }
  bool BroadcastEnabled() const { return broadcast_; }
  bool ReceiveEnabled() const { return receive_; }
  void EnableBroadcast(bool enable) { broadcast_ = enable; }
  void EnableReceive(bool enable) { receive_ = enable; }
  // Set by every change the world's transmitter handling looks at, which
  // clears it.
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  void ClearChanged() { changed_ = false; }
  float Range() const { return range_; }
  // Client side: the local camera is near the transmitter.
  bool ListenerNear() const { return listenerNear_; }

  // The client step of a switched-on transmitter owned by the entity: the
  // camera comes near within 5 m and stays near up to 6 m; near, the voice
  // follows the transmitter (the sound listener itself when the player
  // carries it) or is made. A change of nearness marks the state changed,
  // and a changed state goes to the World's transmitter update.
  void Simulate(Entity& owner, DeviceListener& listener);
  // Lets the voice go, when one was made.
  void ReleaseVoice(Entity& owner, DeviceListener& listener);

 private:
  float range_;
  bool on_ = false;
  bool changed_ = false;
  bool listenerNear_ = false;
  bool voiced_ = false;
  bool broadcast_ = true;
  bool receive_ = true;
  int32_t channel_ = 0;
  float frequency_ = TransmitterChannelFrequency(0);
};
