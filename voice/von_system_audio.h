#pragma once
// The client's voice system on the audio interface: one playback buffer per
// remote speaker, the microphone capture that feeds the recorder, and, once
// a frame, the choice of which speakers are heard through which outputs
// (directly, placed in the world, through a radio set or a loudspeaker),
// at most 16 at a time by score. It owns the voice callback loop, which it
// starts only on a client: on the dedicated server it refuses to build a
// capture or a replayer output and no loop thread runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "platform/sync.h"
#include "voice/player_voices.h"
#include "voice/voice_audio.h"
#include "voice/von_callback_loop.h"
#include "voice/von_capture_buffer_audio.h"
#include "voice/von_recorder.h"
#include "voice/von_replayer.h"
#include "voice/von_sound_buffer_audio.h"

// What the audio side needs of the client part.
class VoNAudioClient {
 public:
  virtual ~VoNAudioClient() = default;
  // Null without a replayer for that speaker.
  virtual Ref<VoNReplayer> GetReplayer(int32_t speakerId) = 0;
  virtual Ref<VoNRecorder> GetRecorder() = 0;
  virtual void SetRecorder(const Ref<VoNRecorder>& recorder) = 0;
  // Where the recorder sends what it records.
  virtual VoNRecorderLink& RecorderLink() = 0;
  // The speaker id the recorder's packets carry.
  virtual int32_t OwnPlayerId() const = 0;
};

// The world's radio sets and loudspeakers that have a voice, as the
// playback selection offers them; none until the world installs its own.
class VoNWorldDevices {
 public:
  struct Radio {
    Ref<TransmitterVoice> voice;
    float frequency = 0.0f;
  };
  struct Loudspeaker {
    Ref<MegaphoneVoice> voice;
    int32_t id = -1;
    float range = 0.0f;
  };
  virtual ~VoNWorldDevices() = default;
  // Radios that are on and receiving.
  virtual std::vector<Radio> Radios() { return {}; }
  virtual std::vector<Loudspeaker> Loudspeakers() { return {}; }
};

// One output of the last frame's choice, highest score first.
struct VoNOutputChoice {
  int32_t speakerId = 0;
  const PlayerVoice* voice = nullptr;
  float score = 0.0f;
  bool routed = false;
  bool playing = false;
};

// The game's voice channel of a packet's mode kind (0 and 5 swap).
int32_t VoiceChannelOfModeKind(uint8_t kind);

class VoNSystemAudio {
 public:
  static constexpr size_t kMaxPlayingOutputs = 16;
  static constexpr size_t kMaxEntries = 128;
  static constexpr uint32_t kListenerStaleMs = 2000;
  static constexpr uint32_t kFadeMs = 2000;
  static constexpr float kStaleListener = -100000.0f;

  VoNSystemAudio(VoiceAudio& audio, VoNAudioClient& client, bool dedicatedServer,
                 const VoNTickSource& ticks = PerformanceTicks());
  ~VoNSystemAudio();
  VoNSystemAudio(const VoNSystemAudio&) = delete;
  VoNSystemAudio& operator=(const VoNSystemAudio&) = delete;

  void SetWorldDevices(VoNWorldDevices* devices) { devices_ = devices; }

  // Drops the capture and every playback buffer.
  void ReleaseClientAudio();
  // The error flag: true when refused or nothing to do.
  bool SetReplayerOutput(int32_t speakerId, bool present);
  bool RestartReplayerOutput(int32_t speakerId, bool pause);
  bool SetCapture(bool on, int32_t quality);
  // Null without a buffer for the speaker.
  Ref<VoNSoundBufferAudio> getSoundBuffer(int32_t speakerId) const;

  void SetPlayerPosition(int32_t speakerId, const Vector3& position, const Vector3& velocity);
  void SetListenerPosition(const Vector3& position);
  void SetPlayerObstruction(int32_t speakerId, float obstruction, float occlusion, float timeStep);
  void SetPlayerLowPass(int32_t speakerId, bool on);
  void SetPlayerVoiceParams(int32_t speakerId, float first, float second);
  // The head packet's mode kind and output flags; 0, false, false without a buffer.
  uint8_t GetPlayerVoiceMode(int32_t speakerId, bool& out2D, bool& out3D) const;
  void GetPlayerOutputState(int32_t speakerId, bool& out2D, bool& out3D) const;
  // Appends the speakers whose 3D voice was placed within `distance` of `point`.
  void CollectSpeakersNear(std::vector<int32_t>& speakers, const Vector3& point, float distance) const;
  // Main thread, once a frame.
  void UpdatePlayback();
  // What the last UpdatePlayback chose from (main thread).
  const std::vector<VoNOutputChoice>& LastChoices() const { return choices_; }

  void SetVoiceRangeSquared(float squared) { voiceRangeSquared_ = squared; }
  float VoiceRangeSquared() const { return voiceRangeSquared_; }
  int32_t EncoderBitsPerSample() const { return 16; }
  int32_t DecoderBitsPerSample() const { return 16; }
  Vector3 Listener() const;
  bool IsDedicatedServer() const { return dedicated_; }
  const VoNCallbackLoop& Loop() const { return loop_; }
  Ref<VoNCaptureBufferAudio> Capture() const;

 private:
  struct Entry {
    VoNSoundBufferAudio* buffer = nullptr;
    int32_t speakerId = 0;
    Ref<PlayerVoice> voice;
    float score = 0.0f;
    bool routed = false;
  };

  std::vector<Ref<VoNSoundBufferAudio>> Buffers() const;
  bool BuildCapture(int32_t quality);

  VoiceAudio& audio_;
  VoNAudioClient& client_;
  const bool dedicated_;
  VoNCallbackLoop loop_;
  VoNWorldDevices* devices_ = nullptr;

  mutable platform::CriticalSection buffersLock_;
  std::map<int32_t, Ref<VoNSoundBufferAudio>> buffers_;
  Ref<VoNCaptureBufferAudio> capture_;

  mutable platform::CriticalSection listenerLock_;
  Vector3 listener_;
  uint32_t listenerSetMs_ = 0;
  float voiceRangeSquared_ = 1000000.0f;
  std::vector<VoNOutputChoice> choices_;
};
