#include "tools/headless_client/headless_speech.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "network/manager/client_session.h"
#include "network/manager/network_client.h"
#include "voice/codecs/codec_factory.h"
#include "voice/von_packet_layout.h"
#include "voice/von_sound_buffer.h"
#include "voice/wire/voice_wire.h"

std::vector<int16_t> SpeechLikeSignal(int32_t sampleRate, size_t samples) {
  constexpr double kPi = 3.14159265358979323846;
  const double rate = sampleRate;
  std::vector<int16_t> signal(samples);
  double phase = 0.0;
  for (size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch glides up and down between 110 and 190 Hz.
    const double pitch = 150.0 + 40.0 * std::sin(2.0 * kPi * 0.7 * t);
    phase += 2.0 * kPi * pitch / rate;
    double value = 0.0;
    for (int harmonic = 1; harmonic <= 10 && harmonic * pitch < rate * 0.45; ++harmonic)
      value += std::sin(harmonic * phase) / harmonic;
    // Syllables: the positive half of a 2.5 Hz wave, with a floor of 0 in
    // the other half, so that the loudness rises and falls to silence.
    const double syllable = std::max(0.0, std::sin(2.0 * kPi * 2.5 * t));
    signal[i] = static_cast<int16_t>(std::clamp(value * syllable * 7000.0, -32767.0, 32767.0));
  }
  return signal;
}

// The captured samples not yet packed, as the recorder's ring.
class HeadlessSpeech::CaptureFeed final : public VoNSoundBuffer {
 public:
  CaptureFeed() : VoNSoundBuffer(true) { SetStopped(false); }
  bool Create(uint32_t) override { return true; }
  void Pause() override { SetStopped(true); }
  void Resume() override { SetStopped(false); }
  void Close() override {}
  void ReleaseSamples(uint32_t count) override {
    pending.erase(pending.begin(), pending.begin() + std::min<size_t>(count, pending.size()));
  }
  VoNSampleRegion Lock(uint32_t, uint32_t count) override {
    VoNSampleRegion region;
    region.first = {reinterpret_cast<uint8_t*>(pending.data()),
                    static_cast<uint32_t>(std::min<size_t>(count, pending.size()))};
    return region;
  }
  bool IsPlaying() const override { return true; }
  void Attach() override {}
  void Detach() override {}
  void Suspend() override {}
  void Unsuspend() override {}

  std::vector<int16_t> pending;

 private:
  ~CaptureFeed() override = default;
};

// Keeps every sample a speaker's replayer commits: the output is always
// playing, so nothing is held back.
class HeadlessSpeech::HeardRing final : public VoNSoundBuffer {
 public:
  HeardRing() : VoNSoundBuffer(false) { SetStopped(false); }
  bool Create(uint32_t) override { return true; }
  void Pause() override {}
  void Resume() override {}
  void Close() override {}
  VoNSampleRegion Lock(uint32_t, uint32_t count) override {
    scratch_.assign(count, 0);
    VoNSampleRegion region;
    region.first = {reinterpret_cast<uint8_t*>(scratch_.data()), count};
    return region;
  }
  void Commit(uint32_t count, const VoNSampleRegion&) override {
    heard.insert(heard.end(), scratch_.begin(), scratch_.begin() + std::min<size_t>(count, scratch_.size()));
  }
  bool IsPlaying() const override { return true; }
  void Attach() override {}
  void Detach() override {}
  void Suspend() override {}
  void Unsuspend() override {}

  std::vector<int16_t> heard;

 private:
  ~HeardRing() override = default;
  std::vector<int16_t> scratch_;
};

HeadlessSpeech::HeadlessSpeech(HeadlessClient& client, HeadlessSpeechOptions options)
    : client_(client), options_(options) {}

HeadlessSpeech::~HeadlessSpeech() {
  // The client's own voice hears for itself again.
  if (voiceClient_ != nullptr) voiceClient_->SetReceiver(&client_.Voice());
}

bool HeadlessSpeech::Start() {
  if (voiceClient_ != nullptr) return true;
  if (client_.Voice().Client() == nullptr && !client_.StartVoice()) return false;
  NetworkClient* const network = client_.Client();
  ClientSession* const session = network != nullptr ? network->Session() : nullptr;
  if (session == nullptr || client_.Voice().Client() == nullptr) return false;
  voiceClient_ = client_.Voice().Client();
  playerId_ = session->PlayerId();
  voiceClient_->SetReceiver(this);
  voiceClient_->SetTransmit(true);
  voiceClient_->SetVoiceActivation(options_.voiceActivation);
  link_ = std::make_unique<VoiceClientRecorderLink>(*voiceClient_);

  VoNCodecInfo info;
  std::strncpy(info.name, "Speex", sizeof info.name - 1);
  info.family = kVoNFamilyVocoder;
  info.sampleRate = options_.sampleRate;
  const Ref<VoNCodec> encoder = CreateEncoder(info);
  if (!encoder) return false;
  recorder_ = new VoNRecorder(*link_, playerId_, encoder, 0.03f, options_.quality);
  recorder_->SetRecording(true);
  recorder_->SendAnnouncement();
  capture_ = new CaptureFeed;
  return true;
}

void HeadlessSpeech::OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) {
  replayers_.OnCodecAnnounce(speaker, descriptor);
  client_.Voice().OnCodecAnnounce(speaker, descriptor);
}

void HeadlessSpeech::OnLeave(uint32_t speaker) {
  replayers_.OnLeave(speaker);
  client_.Voice().OnLeave(speaker);
}

void HeadlessSpeech::OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) {
  replayers_.OnVoicePacket(endpoint, packet);
  client_.Voice().OnVoicePacket(endpoint, packet);
}

void HeadlessSpeech::SpeakTo(const std::vector<int32_t>& players) {
  if (voiceClient_ == nullptr) return;
  std::vector<voice_wire::Recipient> recipients;
  for (const int32_t player : players)
    recipients.push_back({static_cast<uint32_t>(player), von_packet::kOutput2DBit});
  voiceClient_->SetRecipients(recipients);
}

void HeadlessSpeech::Speak(std::span<const int16_t> samples) {
  if (!recorder_) return;
  const size_t chunk = std::max<uint32_t>(options_.captureSamples, 1);
  for (size_t at = 0; at < samples.size(); at += chunk) {
    const std::span<const int16_t> part = samples.subspan(at, std::min(chunk, samples.size() - at));
    capture_->pending.insert(capture_->pending.end(), part.begin(), part.end());
    const uint32_t consumed =
        recorder_->ProcessCapture(*capture_, 0, 0, static_cast<uint32_t>(capture_->pending.size()));
    capture_->ReleaseSamples(consumed);
  }
}

void HeadlessSpeech::StopSpeaking() {
  if (!recorder_) return;
  capture_->Pause();
  recorder_->ProcessCapture(*capture_, 0, 0, 0);
  capture_->Resume();
}

uint64_t HeadlessSpeech::SpokenSamples() const { return recorder_ ? recorder_->RunningSamples() - 3 : 0; }

size_t HeadlessSpeech::Hear(int32_t speaker) {
  const Ref<VoNReplayer> replayer = replayers_.Get(speaker);
  if (!replayer) return 0;
  Ref<HeardRing>& ring = heard_[speaker];
  if (!ring) ring = new HeardRing;
  const size_t before = ring->heard.size();
  const uint32_t frame = std::max<uint32_t>(replayer->DecoderFrameSamples(), 1);
  // Only while packets are queued: an empty queue would be bridged with
  // silence that was never spoken.
  while (replayer->QueuedPackets() > 0) {
    if (replayer->Fill(*ring, 0, frame, 8 * frame) == 0) break;
  }
  return ring->heard.size() - before;
}

const std::vector<int16_t>& HeadlessSpeech::Heard(int32_t speaker) const {
  static const std::vector<int16_t> kNothing;
  const auto found = heard_.find(speaker);
  return found != heard_.end() ? found->second->heard : kNothing;
}

int32_t HeadlessSpeech::HeardRate(int32_t speaker) const {
  const Ref<VoNReplayer> replayer = replayers_.Get(speaker);
  return replayer ? replayer->SampleRate() : 0;
}
