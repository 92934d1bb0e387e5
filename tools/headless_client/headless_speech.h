#pragma once
// A headless client's voice mode: on the client's voice client it speaks a
// signal through the recorder and speex to the recipients it is given, and
// hears what the server relays: each speaker's packets are ordered and
// decoded by the speaker's replayer into the samples heard. What the client's voice records for tests still
// reaches it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "tools/headless_client/headless_client.h"
#include "voice/client/voice_client.h"
#include "voice/client/voice_receiver.h"
#include "voice/voice_client_recorder_link.h"
#include "voice/von_client_replayers.h"
#include "voice/von_recorder.h"

// Speech-like audio: harmonics of a gliding pitch, spoken in syllables of
// about a fifth of a second with short pauses between them.
std::vector<int16_t> SpeechLikeSignal(int32_t sampleRate, size_t samples);

struct HeadlessSpeechOptions {
  // The speex encoder's rate and quality.
  int32_t sampleRate = 8000;
  int32_t quality = 3;
  // When on, only what the detector calls speech is sent.
  bool voiceActivation = false;
  // Samples handed to the recorder at a time, as a capture period would.
  uint32_t captureSamples = 200;
};

class HeadlessSpeech final : public VoiceReceiver {
 public:
  explicit HeadlessSpeech(HeadlessClient& client, HeadlessSpeechOptions options = {});
  ~HeadlessSpeech() override;
  HeadlessSpeech(const HeadlessSpeech&) = delete;
  HeadlessSpeech& operator=(const HeadlessSpeech&) = delete;

  // Starts the client's voice and announces the codec; false before the
  // client's login.
  bool Start();
  int32_t PlayerId() const { return playerId_; }

  // Speaking: to these players, heard directly.
  void SpeakTo(const std::vector<int32_t>& players);
  // Records the samples, sending each packet as it is finished.
  void Speak(std::span<const int16_t> samples);
  // Sends the open packet, as capture being paused does.
  void StopSpeaking();
  uint64_t SpokenSamples() const;

  // Hearing: decodes what is queued of the speaker; returns the samples
  // decoded now.
  size_t Hear(int32_t speaker);
  const std::vector<int16_t>& Heard(int32_t speaker) const;
  bool HasReplayerFor(int32_t speaker) const { return static_cast<bool>(replayers_.Get(speaker)); }
  // The sample rate of the speaker's decoder, 0 without one.
  int32_t HeardRate(int32_t speaker) const;
  VoNClientReplayers& Replayers() { return replayers_; }

  void OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) override;
  void OnLeave(uint32_t speaker) override;
  void OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) override;

 private:
  class CaptureFeed;
  class HeardRing;

  HeadlessClient& client_;
  const HeadlessSpeechOptions options_;
  int32_t playerId_ = 0;
  VoiceClient* voiceClient_ = nullptr;
  std::unique_ptr<VoiceClientRecorderLink> link_;
  Ref<VoNRecorder> recorder_;
  Ref<CaptureFeed> capture_;
  VoNClientReplayers replayers_;
  std::map<int32_t, Ref<HeardRing>> heard_;
};
