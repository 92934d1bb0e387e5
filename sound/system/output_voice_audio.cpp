/*
 * Wraps the output device's raw voices in the submix and source objects the voice system works
 * with, and fills in the requests, 3D settings and capture format they need. Each wrapper
 * registers the address of its voice pointer in a shared registry when built and takes it out when
 * destroyed. Either side may therefore go first: a holder's end destroys its own voice, while
 * DetachVoices destroys the registered ones and leaves a do-nothing voice in each holder. Without
 * an output device the creation calls return null.
 */
#include "sound/system/output_voice_audio.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "sound/capture/wave_in_capture.h"
#include "sound/effects/effect_chain.h"
#include "sound/panning/listener_3d.h"
#include "sound/system/output_sound_system.h"
#include "voice/streams/wave_format.h"

namespace Sound {

namespace {

// Scales the curve's 0 to 1 distances: the 0.1 point lies at 7.5 and the 0.5 point at 37.5, where
// the volume is down to 0.01.
constexpr float kVoiceCurveDistance = 75.0f;

// The voice distance curve as the 3D placement reads it.
const EmitterDistanceCurve& VoiceCurve() {
  static const EmitterCurvePoint points[] = {
      {0.0f, 1.0f}, {0.1f, 0.25f}, {0.5f, 0.01f}, {0.8f, 0.001f}, {1.0f, 0.0f}};
  // The 5 is the number of points above and has to change with them.
  static const EmitterDistanceCurve curve{5, points};
  return curve;
}

class QuantiserEffect final : public CustomEffect<float> {
 public:
  std::shared_ptr<EffectProcessorBase> CreateProcessor() override {
    return std::make_shared<Discretizer256Processor>();
  }
};

class NoiseEffect final : public CustomEffect<GaussianNoisePars> {
 public:
  std::shared_ptr<EffectProcessorBase> CreateProcessor() override {
    return std::make_shared<GaussianNoiseProcessor>(pars_);
  }
};

// What a voice of a device that has gone answers: nothing is done.
class DetachedVoice final : public OutputVoice {
 public:
  bool SetVolume(float, uint32_t) override { return false; }
  bool SetEffectChain(std::span<const EffectDescriptor>) override { return false; }
  bool SetFilterParameters(const OutputFilter&, uint32_t) override { return false; }
  // Callers compare this answer with 0 to detect success, so a detached voice has to give a
  // failure code.
  uint32_t SetOutputMatrix(OutputVoice*, uint32_t, uint32_t, const float*, uint32_t) override {
    return kOutputCallFailed;
  }
  void DestroyVoice() override {}
};

}  // namespace

// The device's voices the voice system holds: when the device goes first,
// each is destroyed and its holder is left with a detached one.
class OutputVoiceAudioDevice::Registry {
 public:
  // Keeps the address of the holder's pointer, not of the voice, so that DetachAll can swap the
  // voice in place. The holder must therefore stay at one address until Remove.
  void Add(std::unique_ptr<OutputVoice>* voice) {
    const std::lock_guard guard(lock_);
    voices_.push_back(voice);
  }
  // Destroys the holder's voice unless the device took it already.
  void Remove(std::unique_ptr<OutputVoice>* voice) {
    const std::lock_guard guard(lock_);
    // After DetachAll the list is empty and this erases nothing; Destroy then acts on the
    // DetachedVoice, whose calls do nothing.
    std::erase(voices_, voice);
    Destroy(*voice);
  }
  void DetachAll() {
    const std::lock_guard guard(lock_);
    // Runs under the lock so that no holder can be removed, and its pointer freed, midway through
    // the loop.
    for (std::unique_ptr<OutputVoice>* voice : voices_) Destroy(*voice);
    voices_.clear();
  }

 private:
  static void Destroy(std::unique_ptr<OutputVoice>& voice) {
    voice->SetEffectChain({});
    voice->DestroyVoice();
    // The pointer is refilled rather than reset, because the wrappers use it without a null check.
    voice = std::make_unique<DetachedVoice>();
  }

  std::mutex lock_;
  std::vector<std::unique_ptr<OutputVoice>*> voices_;
};

namespace {

using Registry = OutputVoiceAudioDevice::Registry;

class DeviceSubmix final : public VoiceSubmix {
 public:
  DeviceSubmix(std::unique_ptr<OutputVoice> voice, uint32_t channels,
               std::shared_ptr<Registry> registry)
      : voice_(std::move(voice)), channels_(channels), registry_(std::move(registry)) {
    registry_->Add(&voice_);
  }
  // Runs before the members are destroyed, so the voice's effect chain is cleared while chain_,
  // quantiser_ and noise_ still exist.
  ~DeviceSubmix() override { registry_->Remove(&voice_); }

  // The radio's quantiser and noise, both enabled.
  void AddRadioEffects() {
    quantiser_ = new QuantiserEffect();
    noise_ = new NoiseEffect();
    quantiser_->Parameters() = 1.0f;
    noise_->Parameters().quality = 1.0f;
    // The order of adding fixes the effect numbers: 0 is the quantiser and 1 the noise, as
    // SetEffectParameter expects and EnableEffect looks up in the chain.
    chain_.AddEnabled(quantiser_.Get(), true);
    chain_.AddEnabled(noise_.Get(), true);
    chain_.ApplyTo(voice_.get(), channels_);
  }

  bool SetVolume(float volume) override { return voice_->SetVolume(volume, 0); }
  bool SetOutputMatrix(std::span<const float> coefficients) override {
    // The destination count is derived from the number of coefficients: 12 of them for a 2-channel
    // submix give 6 destinations. The max keeps a channel count of 0 from dividing by zero.
    return voice_->SetOutputMatrix(
               nullptr, channels_,
               static_cast<uint32_t>(coefficients.size()) / std::max(channels_, 1u),
               coefficients.data(), 0) == 0;
  }
  bool SetFilter(const VoiceFilter& filter) override {
    OutputFilter out;
    out.type = filter.type == VoiceFilterType::kBandPass ? OutputFilterType::kBandPass
                                                         : OutputFilterType::kLowPass;
    out.frequency = filter.frequency;
    out.oneOverQ = filter.oneOverQ;
    return voice_->SetFilterParameters(out, 0);
  }
  bool SetEffectParameter(uint32_t effect, float value) override {
    // Both pointers are null on a submix without the radio effects, so either number gives false
    // there.
    if (effect == 0 && !quantiser_.IsNull()) {
      quantiser_->Parameters() = value;
      quantiser_->MarkParametersChanged();
    } else if (effect == 1 && !noise_.IsNull()) {
      noise_->Parameters().quality = value;
      noise_->MarkParametersChanged();
    } else {
      return false;
    }
    chain_.ApplyChanges(voice_.get(), 0);
    return true;
  }
  bool EnableEffect(uint32_t effect) override {
    CustomEffectNoPars* const found = chain_.Get(static_cast<int32_t>(effect));
    if (found == nullptr) return false;
    found->SetEnabled(true);
    chain_.ApplyChanges(voice_.get(), 0);
    return true;
  }
  uint32_t InputChannels() const override { return channels_; }

  OutputVoice* Voice() const { return voice_.get(); }

 private:
  std::unique_ptr<OutputVoice> voice_;
  uint32_t channels_;
  std::shared_ptr<Registry> registry_;
  EffectChain chain_;
  Ref<QuantiserEffect> quantiser_;
  Ref<NoiseEffect> noise_;
};

class DeviceSource final : public VoiceSourceVoice {
 public:
  DeviceSource(std::unique_ptr<OutputVoice> voice, uint32_t id, std::shared_ptr<Registry> registry)
      : voice_(std::move(voice)), id_(id), registry_(std::move(registry)) {
    registry_->Add(&voice_);
  }
  ~DeviceSource() override { registry_->Remove(&voice_); }

  bool Submit(std::span<const uint8_t> block) override {
    OutputBuffer buffer;
    buffer.audioBytes = static_cast<uint32_t>(block.size());
    buffer.data = block.data();
    return voice_->SubmitSourceBuffer(buffer) == 0;
  }
  bool Start() override { return voice_->Start(0) == 0; }
  // Unlike Start, this hands back the voice's own code, not a success flag.
  uint32_t Stop() override { return voice_->Stop(0); }
  uint32_t Id() const override { return id_; }
  void FlushBuffers() override { voice_->FlushSourceBuffers(); }
  uint32_t QueuedBuffers() const override { return voice_->QueuedBuffers(); }
  uint64_t SamplesPlayed() const override { return voice_->SamplesPlayed(); }
  bool SetOutputVoices(std::span<VoiceSubmix* const> submixes) override {
    // Null submixes are left out, so the list can be shorter than the span, or empty.
    std::vector<OutputVoice*> voices;
    voices.reserve(submixes.size());
    for (VoiceSubmix* const submix : submixes)
      if (OutputVoice* const voice = OutputVoiceAudioDevice::VoiceOf(submix))
        voices.push_back(voice);
    return voice_->SetOutputVoiceList(voices, 0);
  }

 private:
  std::unique_ptr<OutputVoice> voice_;
  uint32_t id_;
  std::shared_ptr<Registry> registry_;
};

}  // namespace

OutputVoiceAudioDevice::OutputVoiceAudioDevice(OutputSoundSystem& system)
    : system_(system), registry_(std::make_shared<Registry>()) {}

OutputVoiceAudioDevice::~OutputVoiceAudioDevice() = default;

void OutputVoiceAudioDevice::DetachVoices() {
  registry_->DetachAll();
}

OutputVoice* OutputVoiceAudioDevice::VoiceOf(VoiceSubmix* submix) {
  // Every submix the voice system holds came from this device.
  return submix != nullptr ? static_cast<DeviceSubmix*>(submix)->Voice() : nullptr;
}

std::unique_ptr<VoiceSourceVoice> OutputVoiceAudioDevice::CreateSourceVoice(
    const VoNSampleFormat& format, uint32_t& error) {
  // With no device, error keeps the value the caller gave it, so a null result does not by itself
  // mean that a code was written.
  OutputDevice* const device = system_.GetOutputDevice();
  if (device == nullptr) return nullptr;
  SourceVoiceRequest request;
  request.format.formatTag = WaveFormat::kTagPcm;
  // Odd values are adjusted rather than refused: 0 channels become 1, a negative rate becomes 0,
  // and 12 bits per sample become 16.
  request.format.channels = static_cast<uint16_t>(std::max(format.channels, 1));
  request.format.samplesPerSec = static_cast<uint32_t>(std::max(format.sampleRate, 0));
  request.format.bitsPerSample = static_cast<uint16_t>(format.bitsPerSample <= 8 ? 8 : 16);
  // Mono 16-bit at 8000 Hz gives 16 / 8 * 1 = 2 bytes a frame and 16000 bytes a second.
  request.format.blockAlign =
      static_cast<uint16_t>(request.format.bitsPerSample / 8 * request.format.channels);
  request.format.avgBytesPerSec = request.format.samplesPerSec * request.format.blockAlign;
  request.maxFrequencyRatio = 2.0f;
  std::unique_ptr<OutputVoice> voice = device->CreateSourceVoice(request, error);
  if (voice == nullptr) return nullptr;
  return std::make_unique<DeviceSource>(std::move(voice), nextSourceId_++, registry_);
}

std::unique_ptr<VoiceSubmix> OutputVoiceAudioDevice::CreateSubmix(uint32_t channels,
                                                                  int32_t sampleRate,
                                                                  VoiceSubmixKind kind) {
  OutputDevice* const device = system_.GetOutputDevice();
  // Here bad values are refused, before the casts below: a negative rate would otherwise turn into
  // a huge unsigned one.
  if (device == nullptr || channels == 0 || channels > static_cast<uint32_t>(kMaxSpeakers) ||
      sampleRate <= 0)
    return nullptr;
  SubmixVoiceRequest request;
  request.channels = channels;
  request.sampleRate = static_cast<uint32_t>(sampleRate);
  request.flags = kind == VoiceSubmixKind::kPlain ? 0 : SourceVoiceRequest::kUseFilter;
  request.send = system_.OutputVoices().mastering.get();
  uint32_t error = 0;
  std::unique_ptr<OutputVoice> voice = device->CreateSubmixVoice(request, error);
  if (voice == nullptr) return nullptr;
  auto submix = std::make_unique<DeviceSubmix>(std::move(voice), channels, registry_);
  // The effects are added once the wrapper exists, because it holds the chain and the effect
  // references for as long as it holds the voice.
  if (kind == VoiceSubmixKind::kTransmitter) submix->AddRadioEffects();
  return submix;
}

bool OutputVoiceAudioDevice::Calculate3D(const Vector3& position, const Vector3& velocity,
                                         std::span<float> coefficients) {
  // The span's size decides the destination count: a span of 6 asks for 6 coefficients, one per
  // output channel for the single source channel. A size outside 1 to kMaxSpeakers gives false and
  // leaves the span untouched.
  const int32_t destinations = static_cast<int32_t>(coefficients.size());
  if (destinations < 1 || destinations > kMaxSpeakers) return false;
  Emitter3D emitter;
  emitter.front = Vector3(0.0f, 0.0f, 1.0f);
  emitter.top = Vector3(0.0f, 1.0f, 0.0f);
  emitter.position = position;
  emitter.velocity = velocity;
  emitter.volumeCurve = &VoiceCurve();
  emitter.channelCount = 1;
  static const float kAzimuth = 0.0f;
  emitter.channelAzimuths = &kAzimuth;
  emitter.curveDistanceScaler = kVoiceCurveDistance;
  emitter.dopplerScaler = 1.0f;
  Calc3DSettings settings;
  settings.sourceChannels = 1;
  settings.destinationChannels = destinations;
  settings.speakerLayout = system_.OutputSpeakerLayout();
  settings.flags = Calc3DSettings::kMatrix;
  Calc3DOutput output;
  output.matrix = coefficients.data();
  system_.ListenerView().Calculate(emitter, settings, output);
  return true;
}

uint32_t OutputVoiceAudioDevice::OutputChannels() const {
  // Stays 0 until the mastering voice's details are filled in.
  return system_.OutputVoices().masteringDetails.inputChannels;
}

std::unique_ptr<VoiceCaptureDevice> OutputVoiceAudioDevice::OpenCapture(int32_t sampleRate,
                                                                        uint32_t samples) {
  OutputDevice* const device = system_.GetOutputDevice();
  if (device == nullptr || sampleRate <= 0) return nullptr;
  auto capture = std::make_unique<WaveInCapture>(device->CreateCaptureDevice());
  WaveFormat format;
  format.formatTag = WaveFormat::kTagPcm;
  format.channels = 1;
  format.samplesPerSec = static_cast<uint32_t>(sampleRate);
  format.avgBytesPerSec = 2 * format.samplesPerSec;
  format.blockAlign = 2;
  format.bitsPerSample = 16;
  // The sample count is capped at INT32_MAX so that the signed cast cannot turn negative. When
  // Open fails, the capture object is destroyed on return.
  if (!capture->Open(format, static_cast<int32_t>(std::min<uint32_t>(samples, INT32_MAX))))
    return nullptr;
  return capture;
}

}  // namespace Sound
