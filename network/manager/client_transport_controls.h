#pragma once
// What a client's transport session offers beyond sending: its voice
// client, its place in the server's login queue and the transport's
// message pool. A session without these (the server's own client, whose
// session never connects) offers none, and the manager's forwarding then
// answers neutrally.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.h"

struct VoiceMaskValues {
  float specEnergyWeight = 0.0f;
  float pitchScale = 0.0f;
  float whisperValue = 0.0f;
  float roboticValue = 0.0f;
};

struct PlayerVoiceState {
  bool speaking = false;
  bool secondFlag = false;
  uint8_t channel = 0;
};

class ClientTransportControls {
 public:
  virtual ~ClientTransportControls() = default;

  // Voice.
  virtual void StartVoiceCapture() = 0;
  virtual void StopVoiceCapture() = 0;
  virtual void SetVoiceChannel(int32_t channel) = 0;
  virtual void SetVoiceDistance(float distance) = 0;
  virtual void SetVoiceVolume(float volume) = 0;
  virtual void SetVoiceMask(const VoiceMaskValues& mask) = 0;
  virtual void SetVoicePosition(int32_t player, const Vector3& position, const Vector3& speed) = 0;
  virtual void VoiceReceiversByFrequency(float frequency, std::vector<int32_t>& receivers) = 0;
  virtual void VoiceReceiversByChannel(int32_t channel, std::vector<int32_t>& receivers) = 0;
  // False when the voice system keeps no record of the player.
  virtual bool VoiceState(int32_t player, PlayerVoiceState& state) = 0;
  virtual void VoicePlaybackStep(float value, int32_t first, int32_t second) = 0;
  // The voice and transfer statistics as the loading screen shows them;
  // empty without a voice client.
  virtual std::string VoiceStatistics() = 0;

  // The login queue.
  virtual int32_t LoginQueuePosition() = 0;
  virtual void ResetLoginQueuePosition() = 0;
  virtual bool SendLoginQueueControl(int32_t code) = 0;

  // The transport's shared message pool.
  virtual uint32_t TransportQuery() = 0;
};
